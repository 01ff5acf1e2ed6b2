#include "Platform/UI/AccessibilityElement.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char* stateName(GestureState state) {
    switch (state) {
        case GestureState::possible: return "possible";
        case GestureState::began: return "began";
        case GestureState::changed: return "changed";
        case GestureState::ended: return "ended";
        case GestureState::cancelled: return "cancelled";
        case GestureState::failed: return "failed";
    }
    return "";
}

// Answers as told and records what it was asked.
class ScriptedDelegate : public GestureRecognizerDelegate {
public:
    bool begins = true, receives = true;
    std::vector<std::string> asked;

    bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
        asked.push_back("shouldBegin");
        return begins;
    }
    bool shouldReceive(GestureRecognizer&, const Touch& touch) override {
        asked.push_back("shouldReceive");
        touchedView = touch.view.lock();
        return receives;
    }
    std::shared_ptr<View> touchedView;
};

// A card in the window with a label inside; the card carries the recognisers.
class GestureTest : public ::testing::Test {
public:  // the case table's steps reach the fixture
    void SetUp() override {
        card->setFrame({{20, 100}, {300, 200}});
        label->setFrame({{10, 10}, {100, 20}});
        card->addSubview(label);
        scope.window()->addSubview(card);
    }

    template <class R>
    std::shared_ptr<R> attach(std::string actionName) {
        auto recognizer = std::make_shared<R>();
        recognizer->addTarget([this](GestureRecognizer& r) { events.push_back(stateName(r.state())); },
                              std::move(actionName));
        card->addGestureRecognizer(recognizer);
        return recognizer;
    }

    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<View> card = make<View>();
    std::shared_ptr<View> label = make<View>();
    std::vector<std::string> events;
};

TEST_F(GestureTest, EachGestureReportsItsStatesInOrder) {
    struct Case {
        const char* name;
        std::function<void(GestureTest&)> perform;
        std::vector<std::string> states;
    };
    const std::vector<Case> cases = {
        {"tap", [](GestureTest& t) { t.attach<TapGestureRecognizer>("onTap"); t.driver.tap(*t.label); }, {"ended"}},
        {"swipe",
         [](GestureTest& t) {
             t.attach<SwipeGestureRecognizer>("onSwipe")->direction = SwipeGestureRecognizer::left;
             t.driver.swipe(*t.card, SwipeGestureRecognizer::right);  // not its direction
             t.driver.swipe(*t.card, SwipeGestureRecognizer::left);
         },
         {"ended"}},
        {"long press",
         [](GestureTest& t) {
             t.attach<LongPressGestureRecognizer>("onPress");
             t.driver.longPress(*t.card, {5, 5}).move({40, 5}).move({80, 5}).end();
         },
         {"began", "changed", "changed", "ended"}},
        {"pan", [](GestureTest& t) {
             t.attach<PanGestureRecognizer>("onPan");
             t.driver.pan(*t.card, {5, 5}).move({0, 10}, {0, 100}).move({0, 30}, {0, 200}).cancel();
         },
         {"began", "changed", "cancelled"}},
        {"pan that never moves", [](GestureTest& t) {
             t.attach<PanGestureRecognizer>("onPan");
             t.driver.pan(*t.card, {5, 5}).end();
         },
         {}},
    };
    for (const auto& c : cases) {
        events.clear();
        for (const auto& recognizer : std::vector(card->gestureRecognizers())) card->removeGestureRecognizer(*recognizer);
        c.perform(*this);
        EXPECT_EQ(events, c.states) << c.name;
    }
}

TEST_F(GestureTest, ADisabledRecogniserIgnoresTheUserAndAViewWithoutOneCannotBeTapped) {
    auto tap = attach<TapGestureRecognizer>("onTap");
    tap->setEnabled(false);
    driver.tap(*card);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(tap->state(), GestureState::possible);

    auto bare = make<View>();
    bare->setFrame({{0, 400}, {10, 10}});
    scope.window()->addSubview(bare);
    EXPECT_THROW(driver.tap(*bare), std::logic_error);
    card->setHidden(true);
    EXPECT_THROW(driver.tap(*label), std::logic_error);
}

TEST_F(GestureTest, DisablingDuringTheGestureCancelsItOnceAndTheRestOfTheGestureIsIgnored) {
    auto press = attach<LongPressGestureRecognizer>("onPress");
    bool cancelFromTarget = true;
    press->addTarget([&](GestureRecognizer& r) {  // a target that cancels the gesture it is told about
        if (r.state() == GestureState::began && cancelFromTarget) {
            r.setEnabled(false);
            r.setEnabled(true);
        }
    });
    auto gesture = driver.longPress(*card, {5, 5});
    gesture.move({30, 5}).end();
    EXPECT_THAT(events, ElementsAre("began", "cancelled"));  // the began targets finish first
    EXPECT_EQ(press->state(), GestureState::cancelled);

    events.clear();
    cancelFromTarget = false;
    auto next = driver.longPress(*card, {5, 5});  // re-enabled: the next gesture starts afresh
    press->setEnabled(false);
    next.end();
    EXPECT_THAT(events, ElementsAre("began", "cancelled"));
}

TEST_F(GestureTest, TheDelegateSeesTheTouchedViewAndCanRefuseTheTouchOrTheBeginning) {
    auto pan = attach<PanGestureRecognizer>("onPan");
    auto delegate = std::make_shared<ScriptedDelegate>();
    pan->delegate = delegate;

    delegate->receives = false;
    driver.pan(*label, {1, 1}).move({0, 5}, {}).end();
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(pan->state(), GestureState::possible);
    EXPECT_EQ(delegate->touchedView, label);  // the label was touched; its ancestor's recogniser asked

    delegate->receives = true;
    delegate->begins = false;
    delegate->asked.clear();
    driver.pan(*label, {1, 1}).move({0, 5}, {}).end();
    EXPECT_THAT(delegate->asked, ElementsAre("shouldReceive", "shouldBegin"));
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(pan->state(), GestureState::failed);
}

TEST_F(GestureTest, PanReportsTranslationFromItsResetPointVelocityAndLocations) {
    auto pan = attach<PanGestureRecognizer>("onPan");
    std::vector<Point> translations;
    pan->addTarget([&](GestureRecognizer&) {
        translations.push_back(pan->translation(card.get()));
        if (pan->state() == GestureState::began) pan->setTranslation({}, card.get());  // as a sheet that ignores a drag
    });
    driver.pan(*label, {10, 10}).move({0, 20}, {0, 300}).move({5, 50}, {10, 400});
    EXPECT_THAT(translations, ElementsAre(Point{0, 20}, Point{5, 30}));
    EXPECT_EQ(pan->velocity(nullptr), (Point{10, 400}));
    EXPECT_EQ(pan->location(nullptr), (Point{20 + 10 + 15, 100 + 10 + 60}));  // window coordinates
    EXPECT_EQ(pan->location(card.get()), (Point{25, 70}));
    EXPECT_EQ(pan->location(label.get()), (Point{15, 60}));
}

// A sheet controller that answers the three-finger scroll; its view holds a focusable element.
class ScrollingController : public ViewController {
public:
    std::vector<AccessibilityScrollDirection> scrolls;
    bool accessibilityScroll(AccessibilityScrollDirection direction) override {
        scrolls.push_back(direction);
        return direction == AccessibilityScrollDirection::down;
    }
};

class EscapingView : public View {
public:
    int escapes = 0;
    bool accessibilityPerformEscape() override {
        ++escapes;
        return true;
    }
};

TEST_F(GestureTest, ScreenReaderActionsReachTheViewAndTheFocusedElementsController) {
    auto overlay = make<EscapingView>();
    scope.window()->addSubview(overlay);
    EXPECT_TRUE(driver.escape(*overlay));
    EXPECT_FALSE(driver.activate(*overlay));  // not overridden: nothing done
    EXPECT_EQ(overlay->escapes, 1);

    EXPECT_FALSE(driver.accessibilityScroll(AccessibilityScrollDirection::down));  // nothing focused
    auto controller = make<ScrollingController>();
    scope.window()->setRootViewController(controller);
    auto cell = make<View>();
    controller->view()->addSubview(cell);
    auto element = std::make_shared<AccessibilityElement>(cell);
    scope.app().accessibility().setFocusedElement(element);
    EXPECT_TRUE(driver.accessibilityScroll(AccessibilityScrollDirection::down));
    EXPECT_FALSE(driver.accessibilityScroll(AccessibilityScrollDirection::left));
    EXPECT_THAT(controller->scrolls,
                ElementsAre(AccessibilityScrollDirection::down, AccessibilityScrollDirection::left));

    element.reset();  // focus is held weakly
    EXPECT_EQ(scope.app().accessibility().focusedElement(), nullptr);
}

}  // namespace
}  // namespace platform::ui
