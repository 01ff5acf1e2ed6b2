// The pending-change strip: its look and the constraints that place its icon and text.
#include "Nolvaren/Classes/Presentation/Views/NolvarenStatusView.h"

#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"
#include "Ravensel/Extensions/Palette.h"

#include <gtest/gtest.h>

namespace nolvaren {
namespace {

namespace ui = platform::ui;

// Reads the strip's properties and constraints without showing it in a window, so the constraints
// are checked as declared and not as resulting frames.
TEST(NolvarenStatusViewTest, IsAWhiteClippingBarWithATemplateIconAndOneLineOfText) {
    auto strip = ui::make<NolvarenStatusView>();
    strip->messageView()->setText("Last updated Today at 9:41 AM");

    EXPECT_EQ(strip->backgroundColor(), ui::Color::white());
    EXPECT_EQ(strip->layer().cornerRadius(), 10);
    EXPECT_TRUE(strip->layer().masksToBounds());
    ASSERT_TRUE(strip->iconView()->image());
    EXPECT_NE(strip->iconView()->image()->kind(), ui::ImageKind::empty);
    // A template image is drawn in the view's tint colour, so the gray checked next depends on
    // this mode.
    EXPECT_EQ(strip->iconView()->image()->renderingMode(), ui::RenderingMode::alwaysTemplate);
    EXPECT_EQ(strip->iconView()->tintColor(), ui::Color::gray());
    EXPECT_EQ(strip->messageView()->font(), ui::Font::system(14, ui::FontWeight::regular));
    EXPECT_EQ(strip->messageView()->textColor(), ravensel::UIColorPalette::gray13());
    EXPECT_EQ(strip->messageView()->textAlignment, ui::TextAlignment::left);

    // Collects the icon's own constraints first and then the strip's. Those held by other views,
    // such as the stack view, are not part of the list.
    std::vector<std::string> constraints;
    for (const auto* view : {static_cast<ui::View*>(strip->iconView().get()), static_cast<ui::View*>(strip.get())}) {
        for (const auto& constraint : view->constraints()) constraints.push_back(constraint->debugDescription());
    }
    // An exact match in order: the icon's 20 by 20 size, then what the strip holds. Adding,
    // dropping or reordering a constraint on either view fails here.
    EXPECT_EQ(constraints, (std::vector<std::string>{
                               "ImageView.width == 20",
                               "ImageView.height == 20",
                               "ImageView.leading == NolvarenStatusView.leading + 18",
                               "StackView.centerY == superview.centerY",
                               "NolvarenStatusView.height == 44",
                           }));
}

}  // namespace
}  // namespace nolvaren
