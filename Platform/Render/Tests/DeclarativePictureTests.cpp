#include "Platform/Render/Tests/PictureTesting.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/UI/Testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace platform::render {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using testing::near;
using testing::picture;

const ui::Color kRed(1, 0, 0);
const ui::Color kGreen(0, 1, 0);
const ui::Color kBlue(0, 0, 1);
const ui::Color kWhite(1, 1, 1);

d::Element box(ui::Color color, double width, double height) {
    return d::rectangle().fill(color).frame({.width = width, .height = height});
}

struct Sample {
    double x, y;
    ui::Color color;
};

struct LayoutCase {
    const char* name;
    std::function<d::Element()> tree;
    std::vector<Sample> samples;
};

// Each tree is drawn in a 100 x 100 canvas, centred; samples are in points.
TEST(DeclarativePictureTest, LayoutPlacesChildrenWhereTheirContainersSay) {
    ui::testing::ApplicationScope scope;
    const LayoutCase cases[] = {
        {"a vertical stack puts its children under each other with its spacing",
         [] { return d::vstack({.spacing = 10.0}, box(kRed, 50, 20), box(kBlue, 50, 20)); },
         {{50, 30, kRed}, {50, 50, kWhite}, {50, 70, kBlue}, {20, 50, kWhite}}},
        {"a horizontal stack aligns its children at the top when told",
         [] { return d::hstack({.alignment = d::Alignment::top, .spacing = 0.0}, box(kRed, 20, 40), box(kBlue, 20, 10)); },
         {{40, 35, kRed}, {60, 35, kBlue}, {60, 45, kWhite}, {40, 65, kRed}}},
        {"padding insets the content within its background",
         [] { return box(kGreen, 20, 20).padding(10).background(kRed); },
         {{50, 50, kGreen}, {32, 50, kRed}, {50, 68, kRed}, {28, 50, kWhite}}},
        {"a fixed frame is centred in a larger one",
         [] { return box(kBlue, 20, 20).frame({.width = 60, .height = 60}).background(kRed); },
         {{50, 50, kBlue}, {42, 42, kBlue}, {25, 25, kRed}, {75, 75, kRed}, {10, 10, kWhite}}},
        {"a frame's alignment puts the content in its corner",
         [] { return box(kBlue, 20, 20).frame({.width = 60, .height = 60, .alignment = d::Alignment::bottomTrailing}).background(kRed); },
         {{70, 70, kBlue}, {30, 30, kRed}}},
        {"a spacer pushes the stack's children to its ends",
         [] { return d::hstack({.spacing = 0.0}, box(kRed, 20, 20), d::spacer(), box(kBlue, 20, 20)); },
         {{5, 50, kRed}, {95, 50, kBlue}, {50, 50, kWhite}}},
        {"a maximum width of infinity takes the whole width",
         [] { return d::rectangle().fill(kRed).frame({.height = 20}).frame({.maxWidth = d::FrameSpec::infinity}); },
         {{1, 50, kRed}, {99, 50, kRed}, {50, 30, kWhite}}},
        {"a minimum height grows a smaller content",
         [] { return box(kRed, 20, 10).frame({.minHeight = 40}).background(kBlue); },
         {{50, 50, kRed}, {50, 35, kBlue}, {50, 25, kWhite}}},
        {"a clip shape leaves a rounded corner transparent",
         [] { return box(kRed, 60, 60).clipShape(d::roundedRectangle(20)); },
         {{21, 21, kWhite}, {50, 21, kRed}, {50, 50, kRed}}},
        {"a circle fills the largest round in its frame",
         [] { return d::circle().fill(kBlue).frame({.width = 80, .height = 40}); },
         {{50, 50, kBlue}, {25, 50, kWhite}, {50, 31, kBlue}}},
        {"a higher z-index draws above later siblings",
         [] { return d::zstack(d::Alignment::center, box(kRed, 40, 40).zIndex(1), box(kBlue, 60, 60)); },
         {{50, 50, kRed}, {25, 25, kBlue}}},
        {"an overlay sits at its alignment over the content",
         [] { return box(kRed, 60, 60).overlay(box(kBlue, 10, 10), d::Alignment::bottomTrailing); },
         {{75, 75, kBlue}, {65, 65, kRed}}},
        {"opacity lets the background through",
         [] { return box(kRed, 40, 40).opacity(0.5); },
         {{50, 50, ui::Color(1, 0.5, 0.5)}}},
        {"an offset moves the drawing, not the layout",
         [] { return d::vstack({.spacing = 0.0}, box(kRed, 20, 20).offset(30, 0), box(kBlue, 20, 20)); },
         {{75, 45, kRed}, {45, 45, kWhite}, {50, 55, kBlue}}},
        {"a scroll view shows its content from the top and clips it",
         [] {
             return d::vstack({.spacing = 0.0},
                              d::scrollView({}, d::vstack({.spacing = 0.0}, box(kRed, 100, 30), box(kBlue, 100, 200)))
                                  .frame({.height = 50}),
                              box(kGreen, 100, 50));
         },
         {{50, 10, kRed}, {50, 40, kBlue}, {50, 60, kGreen}, {50, 95, kGreen}}},
        {"a stroked shape leaves its inside unfilled",
         [] { return d::rectangle().stroke({.color = kBlue, .lineWidth = 4}).frame({.width = 60, .height = 60}); },
         {{21, 50, kBlue}, {50, 50, kWhite}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = picture(c.tree(), {100, 100});
        ASSERT_TRUE(shown.valid());
        EXPECT_EQ(shown.width(), 200);
        for (const auto& sample : c.samples) {
            EXPECT_TRUE(near(shown.at(sample.x, sample.y), sample.color)) << "at " << sample.x << "," << sample.y;
        }
    }
}

}  // namespace
}  // namespace platform::render
