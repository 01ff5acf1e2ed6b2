/*
 * Checks layer animations, moves in the layer tree, accessibility posts and font registration. An
 * ApplicationScope provides the application that the first three work in, and a Driver advances
 * its time, so an hour of animation needs no waiting. Animations are added to a layer directly or
 * arise from animate() on a view, and in both cases the layer can remove them. Completions of view
 * animations pass through the main queue and show up only after a drain.
 */
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/AccessibilityCenter.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/FontRegistry.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/View.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LayerAnimationTest : public ::testing::Test {
protected:
    // Only x changes, from -5 to 15. The tests read which animations the layer holds, not
    // positions along the way.
    static BasicAnimation position(Seconds duration, double repeatCount, bool autoreverses = false) {
        return BasicAnimation{"position", AnimatedValue(Point{-5, 1.5}), AnimatedValue(Point{15, 1.5}), duration,
                              repeatCount, autoreverses};
    }

    // Keeps the layer's own order, which the ElementsAre checks depend on.
    std::vector<std::string> keyPaths() const {
        std::vector<std::string> paths;
        for (const auto& animation : layer->animations()) paths.push_back(animation.keyPath);
        return paths;
    }

    // The driver is built from the scope, so the scope must be declared first; the layer is
    // destroyed before both.
    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<GradientLayer> layer = std::make_shared<GradientLayer>();
};

TEST_F(LayerAnimationTest, RepeatingAnimationLastsUntilRemoved) {
    layer->addAnimation(position(Seconds{1.5}, BasicAnimation::repeatForever));
    // An hour is 2400 rounds of 1.5 s, so an animation with any modest finite count would have
    // left by now.
    driver.advance(Seconds{3600});
    ASSERT_EQ(layer->animations().size(), 1u);
    EXPECT_EQ(layer->animations()[0].to, AnimatedValue(Point{15, 1.5}));

    layer->removeAllAnimations();
    EXPECT_THAT(layer->animations(), IsEmpty());
}

TEST_F(LayerAnimationTest, FiniteAnimationsLeaveWhenTheClockPassesTheirActiveDuration) {
    struct Case {
        double repeatCount;
        bool autoreverses;
        Seconds lasts;
    };
    // The active time is duration times repeat count, doubled by autoreverse: 1 s x 2 x 2 gives 4
    // s. A count of 0 still plays once and lasts 1 s.
    for (const Case& c : {Case{0, false, Seconds{1}}, Case{3, false, Seconds{3}}, Case{2, true, Seconds{4}}}) {
        layer->addAnimation(position(Seconds{1}, c.repeatCount, c.autoreverses));
        driver.advance(c.lasts - Seconds{0.01});
        EXPECT_EQ(layer->animations().size(), 1u) << c.repeatCount;
        // This step lands on the end itself, where the animation must already be gone. The layer
        // is then empty again for the next case.
        driver.advance(Seconds{0.01});
        EXPECT_THAT(layer->animations(), IsEmpty()) << c.repeatCount;
    }
}

TEST_F(LayerAnimationTest, KeyedAnimationReplacesTheOneUnderItsKeyAndRemovesByKey) {
    layer->addAnimation(position(Seconds{1}, BasicAnimation::repeatForever), "sweep");
    layer->addAnimation(BasicAnimation{"opacity", {}, AnimatedValue(0.0), Seconds{1}, BasicAnimation::repeatForever},
                        "fade");
    // Reusing "sweep" drops the position animation, although the key path differs. The replacement
    // goes to the end, after "fade", and doesn't take over the old first place.
    layer->addAnimation(BasicAnimation{"bounds", {}, {}, Seconds{1}, BasicAnimation::repeatForever}, "sweep");
    EXPECT_THAT(keyPaths(), ElementsAre("opacity", "bounds"));
    EXPECT_THAT(layer->animationKeys(), ElementsAre("fade", "sweep"));

    layer->removeAnimation("fade");
    EXPECT_THAT(keyPaths(), ElementsAre("bounds"));
}

TEST_F(LayerAnimationTest, RemovingAViewsLayerAnimationsInterruptsItsRepeatingViewAnimation) {
    auto view = make<View>();
    auto other = make<View>();
    std::vector<std::string> completions;
    animate(
        Seconds{1}, Seconds{0}, AnimationOptions::repeat | AnimationOptions::autoreverse, [&] { view->setAlpha(0.1); },
        [&](bool finished) { completions.push_back(finished ? "view finished" : "view interrupted"); });
    // The control: an animation on another view must keep running and must not report a completion
    // when the first view's layer is cleared.
    animate(
        Seconds{1}, Seconds{0}, AnimationOptions::repeat, [&] { other->setAlpha(0.1); },
        [&](bool) { completions.push_back("other"); });

    view->layer().removeAllAnimations();
    EXPECT_THAT(completions, IsEmpty());  // posted to the main queue
    dispatch::MainQueue::drain();

    EXPECT_THAT(completions, ElementsAre("view interrupted"));
    // Records stay listed after their animation ends, in the order of the animate() calls, so 0 is
    // `view` and 1 is `other`.
    const auto& records = scope.app().animations().records();
    EXPECT_EQ(records.at(0).state, AnimationRecord::State::interrupted);
    EXPECT_EQ(records.at(1).state, AnimationRecord::State::running);
    EXPECT_EQ(view->alpha(), 0.1);  // the model value stays
}

TEST(GradientLayerTest, DefaultsToAVerticalEvenGradientAndOwnsItsSublayers) {
    testing::ApplicationScope scope;
    auto host = std::make_shared<Layer>();
    auto gradient = std::make_shared<GradientLayer>();
    // In unit coordinates this runs from the middle of the top edge to the middle of the bottom
    // edge.
    EXPECT_EQ(gradient->startPoint, (UnitPoint{0.5, 0}));
    EXPECT_EQ(gradient->endPoint, (UnitPoint{0.5, 1}));
    EXPECT_EQ(gradient->locations, std::nullopt);

    host->addSublayer(gradient);
    EXPECT_EQ(gradient->superlayer(), host);
    ASSERT_EQ(host->sublayers().size(), 1u);

    auto other = std::make_shared<Layer>();
    other->addSublayer(gradient);  // moves it
    EXPECT_THAT(host->sublayers(), IsEmpty());
    // The local pointer keeps the gradient alive once no parent holds it, so its superlayer can
    // still be read below.
    gradient->removeFromSuperlayer();
    EXPECT_THAT(other->sublayers(), IsEmpty());
    EXPECT_EQ(gradient->superlayer(), nullptr);
}

TEST(AccessibilityCenterTest, RecordsWhatIsPostedInOrder) {
    testing::ApplicationScope scope;
    auto& center = scope.app().accessibility();
    auto view = make<View>();
    center.post(AccessibilityNotification::announcement, std::string("Saved"));
    center.post(AccessibilityNotification::layoutChanged, std::weak_ptr<View>(view));
    center.post(AccessibilityNotification::announcement, std::string("Deleted"));

    // announcements() picks out the announcement texts, while posted() keeps all three entries, so
    // the layout change sits at index 1.
    EXPECT_THAT(center.announcements(), ElementsAre("Saved", "Deleted"));
    ASSERT_EQ(center.posted().size(), 3u);
    EXPECT_EQ(std::get<std::weak_ptr<View>>(center.posted()[1].argument).lock(), view);
    EXPECT_FALSE(center.isVoiceOverRunning());
}

TEST(FontRegistryTest, KnowsOnlyRegisteredFontsByTheirExactNames) {
    const std::filesystem::path freeMono = std::filesystem::path(PROJECT_FREEFONT_DIR) / "FreeMono.otf";
    // These checks have to precede the registration below, since the registry is reached through
    // static calls and nothing here takes a font out again.
    EXPECT_FALSE(FontRegistry::hasFont("FreeMono"));  // installed on the machine, not registered
    EXPECT_EQ(Font::named("FreeMono", 12), std::nullopt);

    const std::filesystem::path notAFont = std::filesystem::temp_directory_path() / "LayerTests-not-a-font.otf";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // registerFile() reads it.
    std::ofstream(notAFont) << "not a font";
    EXPECT_FALSE(FontRegistry::registerFile(notAFont.string()));
    EXPECT_FALSE(FontRegistry::registerFile("/nonexistent/Font.otf"));
    std::filesystem::remove(notAFont);

    ASSERT_TRUE(FontRegistry::registerFile(freeMono.string()));
    // Registering the same file again counts as success, so callers needn't track what they have
    // registered.
    EXPECT_TRUE(FontRegistry::registerFile(freeMono.string()));
    for (const char* known : {"FreeMono"}) EXPECT_TRUE(FontRegistry::hasFont(known)) << known;
    // Tries other letter case, an added space, a shortened name, a longer one and an empty one:
    // neither a prefix nor a near match is enough.
    for (const char* unknown : {"freemono", "Free Mono", "FreeMon", "FreeMonoBold", ""}) {
        EXPECT_FALSE(FontRegistry::hasFont(unknown)) << unknown;
    }
    const auto font = Font::named("FreeMono", 14);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->family(), "FreeMono");
    EXPECT_EQ(font->pointSize(), 14);
}

}  // namespace
}  // namespace platform::ui
