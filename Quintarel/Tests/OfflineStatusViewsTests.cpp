/*
 * Pins down what three status views build: a card, a progress ring and a full-screen message. Each
 * test shows a component through the fixture's driver, then compares a text dump of the tree or
 * reads modifiers off the elements it finds. The dumps are compared exactly, so a changed colour,
 * spacing or nesting needs a matching change in the expected text.
 */
#include "Quintarel/Classes/Presentation/Views/Status/CircularProgressBarView.h"
#include "Quintarel/Classes/Presentation/Views/Status/FullScreenStatusView.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletCardView.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Quintarel/Tests/OfflineViewsTestPlatform.h"

namespace quintarel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

using OfflineStatusViews = testing::OfflineViewsTest;

TEST_F(OfflineStatusViews, ACardWithoutHeaderIsOnlyItsWhiteRoundedContent) {
    show(dcl::component<PackletCardView>([] { return dcl::text("Body").padding(ui::Edges::all, 8); }));
    EXPECT_EQ(driver->dump(),
              "PackletCardView > VStack(leading, 0)\n"
              "  Text \"Body\" pad(8) frame(maxW inf, leading) bg #FFFFFF clip(rr8c)\n");

    // With two builders the first is the header, which gets none of the content's white
    // background, clipping or full-width frame.
    show(dcl::component<PackletCardView>([] { return dcl::text("Header"); }, [] { return dcl::text("Body"); }));
    EXPECT_EQ(driver->dump(),
              "PackletCardView > VStack(leading, 0)\n"
              "  Text \"Header\"\n"
              "  Text \"Body\" frame(maxW inf, leading) bg #FFFFFF clip(rr8c)\n");
}

TEST_F(OfflineStatusViews, TheRingsArcRunsFromTheTopUpToItsProgressAndNeverPastAFullCircle) {
    struct Case {
        float progress;
        double arcEnd;
        bool arcDrawn;
    };
    // Progress is capped above but not below: 1.5 ends the arc at 1.0, while -0.2 stays -0.2. An
    // end at or before the start at 0 leaves no arc to draw.
    const Case cases[] = {{0.5f, 0.5, true}, {1.5f, 1.0, true}, {1.0f, 1.0, true}, {0.0f, 0.0, false}, {-0.2f, -0.2, false}};
    const ui::Color track(0.1, 0.2, 0.3, 1), arc(0.4, 0.5, 0.6, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        show(dcl::component<CircularProgressBarView>(c.progress, 3.0f, track, arc));
        const auto circles = driver->findAll(dcl::ElementKind::shape);
        // The indexes below rely on exactly two shapes, the track first and the arc second.
        ASSERT_EQ(circles.size(), 2u);
        const dcl::Element& trackCircle = circles[0].element();
        EXPECT_EQ(trackCircle.modifier<dcl::Stroke>()->style.color, track);
        EXPECT_EQ(trackCircle.modifier<dcl::Stroke>()->style.cap, dcl::LineCap::butt);
        EXPECT_EQ(trackCircle.modifier<dcl::Opacity>()->value, 0.3);
        EXPECT_EQ(trackCircle.modifier<dcl::Trim>(), nullptr);
        const dcl::Element& arcCircle = circles[1].element();
        const auto* trim = arcCircle.modifier<dcl::Trim>();
        EXPECT_EQ(trim->from, 0);
        // The progress is a float, and -0.2f widened to double is not exactly -0.2, hence the
        // tolerance.
        EXPECT_NEAR(trim->to, c.arcEnd, 1e-6);
        EXPECT_EQ(trim->to > trim->from, c.arcDrawn);
        EXPECT_EQ(arcCircle.modifier<dcl::Stroke>()->style.color, arc);
        EXPECT_EQ(arcCircle.modifier<dcl::Stroke>()->style.cap, dcl::LineCap::round);
        EXPECT_EQ(arcCircle.modifier<dcl::Stroke>()->style.lineWidth, 3);
        // A circle's path starts at its right-hand side, so a quarter turn back puts the start at
        // the top.
        EXPECT_EQ(arcCircle.modifier<dcl::Rotation>()->degrees, -90);
        const auto* animation = arcCircle.modifier<dcl::Animation>();
        EXPECT_EQ(animation->spec.curve, dcl::AnimationSpec::Curve::linear);
        // The animation follows the raw progress, not the capped one: for 1.5 it holds 1.5
        // although the arc ends at 1.0.
        EXPECT_EQ(animation->value, dcl::AnyValue(c.progress));
    }
}

TEST_F(OfflineStatusViews, AFullScreenStateKeepsItsImageSpaceWhenTheAssetIsMissing) {
    show(dcl::component<FullScreenStatusView>("downloading", "Downloading records...", "Hang tight!"));
    EXPECT_EQ(driver->dump(),
              "FullScreenStatusView > VStack pad(t100) pad(b100) frame(maxW inf, maxH inf) bg #F3F2F2\n"
              "  Image \"downloading\" resizable frame(w160, h160) pad(b16)\n"
              "  Text \"Downloading records...\" 18 bold #080707 pad(h) lineSpacing 5 align center pad(b4)\n"
              "  Text \"Hang tight!\" 16 #3E3E3C pad(h) lineSpacing 5 align center\n");

    show(dcl::component<FullScreenStatusView>("no-such-asset", "Title", "Description"));
    const auto images = driver->findAll(dcl::ElementKind::image);
    ASSERT_EQ(images.size(), 1u);
    // The unknown name gives an empty image, yet the element and its 160 by 160 frame remain, so
    // the texts keep their place.
    EXPECT_EQ(images[0].element().spec<dcl::ImageSpec>().image.kind(), ui::ImageKind::empty);
    const auto* frame = images[0].element().modifier<dcl::Frame>();
    EXPECT_EQ(frame->spec.width, 160);
    EXPECT_EQ(frame->spec.height, 160);
    EXPECT_EQ(driver->text(driver->root()), "Title Description");
}

}  // namespace
}  // namespace quintarel
