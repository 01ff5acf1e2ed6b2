/*
 * Checks animation records, layout constraints and the order of subviews. The animation tests run
 * a block whose changes reach the views at once and are also kept in a record, then move a manual
 * clock; completions go through the main queue, so they need a drain, which the driver's settle
 * includes. The constraint tests compare readable descriptions built from the views' identifiers
 * and check which view holds each active constraint. Each test has an ApplicationScope of its own.
 */
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/View.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The identifier is what names a view in a constraint's debug description, as in "title.top >=
// badge.bottom - 4".
std::shared_ptr<View> namedView(const std::string& identifier) {
    auto view = make<View>();
    view->accessibility().identifier = identifier;
    return view;
}

class AnimationTest : public ::testing::Test {
protected:
    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<View> view = namedView("box");
};

TEST_F(AnimationTest, BlockChangesModelValuesAtOnceAndCompletesWhenTheClockPassesItsEnd) {
    // Moves the clock off zero, so that a start time of 5 s in the record can only have come from
    // the clock.
    scope.clock().advance(std::chrono::seconds(5));  // the record keeps the start time
    std::vector<bool> completions;
    animate(
        Seconds{0.2}, Seconds{0.1}, AnimationOptions::curveEaseOut,
        [&] {
            // The order of these two changes is the order of the record's changes: alpha first,
            // then frame.
            view->setAlpha(0.5);
            view->setFrame({{0, 0}, {10, 20}});
        },
        [&](bool finished) { completions.push_back(finished); });

    EXPECT_EQ(view->alpha(), 0.5);
    const auto& record = scope.app().animations().records().at(0);
    // The start is the moment of the call; the 0.1 s delay is not added to it.
    EXPECT_EQ(record.startedAt, Seconds{5});
    ASSERT_EQ(record.changes.size(), 2u);
    EXPECT_EQ(record.changes[0].property, "alpha");
    EXPECT_EQ(record.changes[0].from, AnimatedValue{1.0});
    EXPECT_EQ(record.changes[0].to, AnimatedValue{0.5});
    EXPECT_EQ(record.changes[1].to, AnimatedValue(Rect{{0, 0}, {10, 20}}));

    dispatch::MainQueue::drain();
    // The end comes after delay plus duration, 0.1 + 0.2 = 0.3 s, so 0.29 s is just too early.
    driver.advance(Seconds{0.29});
    EXPECT_THAT(completions, IsEmpty());
    EXPECT_EQ(record.state, AnimationRecord::State::running);
    // Moves the clock itself rather than going through the driver, to reach 0.3 s without draining
    // the queue.
    scope.clock().advance(std::chrono::milliseconds(10));
    EXPECT_THAT(completions, IsEmpty());  // posted, not run before a drain
    dispatch::MainQueue::drain();
    EXPECT_THAT(completions, ElementsAre(true));
    EXPECT_EQ(record.state, AnimationRecord::State::finished);
}

TEST_F(AnimationTest, RepeatingAnimationNeverCompletesAndUnrecordedChangesStayOut) {
    bool completed = false;
    animate(
        Seconds{1}, Seconds{0}, AnimationOptions::repeat | AnimationOptions::autoreverse,
        [&] {
            view->setAlpha(0.2);
            // The centre still changes, but it is kept out of the record, which therefore holds
            // just the alpha.
            performWithoutAnimation([&] { view->setCenter({50, 50}); });
        },
        [&](bool) { completed = true; });
    // Returns although the animation is still running: one that repeats has no end time to wait
    // for.
    driver.settle();
    driver.advance(Seconds{100});

    EXPECT_FALSE(completed);
    EXPECT_EQ(scope.app().animations().running().size(), 1u);
    EXPECT_EQ(scope.app().animations().nextEnd(), std::nullopt);
    EXPECT_EQ(scope.app().animations().records().at(0).changes.size(), 1u);
    EXPECT_EQ(view->center(), (Point{50, 50}));
}

TEST_F(AnimationTest, SettleRunsCompletionsThatStartFurtherAnimations) {
    std::vector<std::string> order;
    animate(
        Seconds{0.3}, [&] { view->setAlpha(0); },
        [&](bool) {
            order.push_back("first");
            // Started from within a completion, so settle has to look for new work after each one
            // instead of stopping at the animations it found at first.
            animateSpring(
                Seconds{0.5}, Seconds{0}, Spring{0.8, 0}, AnimationOptions::none, [&] { view->setAlpha(1); },
                [&](bool) { order.push_back("second"); });
        });
    driver.settle();
    EXPECT_THAT(order, ElementsAre("first", "second"));
    EXPECT_EQ(scope.app().animations().records().at(1).spring, (Spring{0.8, 0}));
    EXPECT_TRUE(scope.app().animations().running().empty());
}

// Where each activated constraint is installed, or why it cannot be.
TEST(LayoutConstraintTest, ActivationInstallsOnTheClosestCommonAncestor) {
    testing::ApplicationScope scope;
    // The tree is root with card and badge, and title inside card; stranger belongs to no tree.
    auto root = namedView("root"), card = namedView("card"), title = namedView("title"), badge = namedView("badge");
    root->addSubview(card);
    card->addSubview(title);
    root->addSubview(badge);
    auto stranger = namedView("stranger");

    struct Case {
        std::shared_ptr<LayoutConstraint> constraint;
        // Title and card meet at card itself, title and badge only at root, and a constraint on
        // one view alone stays on that view.
        std::shared_ptr<View> installedOn;  // null: activation throws
        const char* description;
    };
    const Case cases[] = {
        {title->leadingAnchor().constraint(card->leadingAnchor(), 16), card, "title.leading == superview.leading + 16"},
        {title->topAnchor().constraintGreaterThanOrEqual(badge->bottomAnchor(), -4), root,
         "title.top >= badge.bottom - 4"},
        {title->widthAnchor().constraint(card->widthAnchor(), 0.5), card, "title.width == superview.width * 0.5"},
        {badge->heightAnchor().constraint(24), badge, "badge.height == 24"},
        {title->centerXAnchor().constraint(stranger->centerXAnchor()), nullptr, "title.centerX == stranger.centerX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Checked before activation: the description does not depend on the constraint being
        // installed. The other view is called "superview" when it is the first one's parent, and
        // by its identifier otherwise.
        EXPECT_EQ(c.constraint->debugDescription(), c.description);
        if (!c.installedOn) {
            EXPECT_THROW(c.constraint->setActive(true), std::logic_error);
            // The failed activation leaves the constraint inactive.
            EXPECT_FALSE(c.constraint->isActive());
            continue;
        }
        c.constraint->setActive(true);
        EXPECT_THAT(c.installedOn->constraints(), ::testing::Contains(c.constraint));
    }
    // These are the first three cases; the badge's height does not involve title, and the one with
    // stranger was never installed.
    EXPECT_EQ(constraintsInvolving(*title).size(), 3u);
    // Takes the constraint off card again, leaving only the width constraint there.
    cases[0].constraint->setActive(false);
    EXPECT_THAT(card->constraints(), ElementsAre(cases[2].constraint));
}

TEST(LayoutConstraintTest, VisualFormatPinsOneViewToItsSuperview) {
    testing::ApplicationScope scope;
    auto container = namedView("container"), toast = namedView("toast"), loose = namedView("loose");
    container->addSubview(toast);
    const std::map<std::string, double> metrics{{"margin", 8}};
    const std::map<std::string, std::shared_ptr<View>> views{{"toast", toast}, {"loose", loose}};

    struct Made {
        const char* format;
        std::vector<std::string> descriptions;
    };
    // A gap may be a number or a named metric, here margin = 8, and a missing gap means 0. The far
    // edge is written from the superview to the view, which keeps its constant positive.
    for (const auto& made :
         {Made{"H:|-16-[toast]-margin-|",
               {"toast.leading == superview.leading + 16", "superview.trailing == toast.trailing + 8"}},
          Made{"V:|[toast]-0.5-|", {"toast.top == superview.top", "superview.bottom == toast.bottom + 0.5"}}}) {
        SCOPED_TRACE(made.format);
        std::vector<std::string> descriptions;
        for (const auto& constraint : LayoutConstraint::withVisualFormat(made.format, metrics, views)) {
            // The constraints come back inactive; activating them is up to the caller.
            EXPECT_FALSE(constraint->isActive());
            descriptions.push_back(constraint->debugDescription());
        }
        EXPECT_EQ(descriptions, made.descriptions);
    }
    // In turn: no superview edges, a bare dash without a length, an unknown axis, an unknown
    // metric, an unknown view, and two views in one format.
    for (const char* unsupported : {"H:[toast]", "H:|-[toast]-|", "X:|[toast]|", "H:|-gap-[toast]|", "H:|[other]|",
                                    "H:|-8-[toast]-8-[toast]-|"}) {
        SCOPED_TRACE(unsupported);
        EXPECT_THROW(LayoutConstraint::withVisualFormat(unsupported, metrics, views), std::invalid_argument);
    }
    // This format is well formed, but the view has no parent to be pinned to.
    // std::invalid_argument is itself a std::logic_error, so it is the message that tells this
    // failure from those above.
    EXPECT_THAT([&] { LayoutConstraint::withVisualFormat("H:|[loose]|", metrics, views); },
                ::testing::ThrowsMessage<std::logic_error>(::testing::HasSubstr("no superview")));
}

TEST(ViewTreeTest, BringingASubviewToFrontMovesItLastAndKeepsTheOthersInOrder) {
    testing::ApplicationScope scope;
    auto parent = namedView("parent");
    auto first = namedView("first"), second = namedView("second"), third = namedView("third");
    for (const auto& child : {first, second, third}) parent->addSubview(child);
    parent->bringSubviewToFront(*first);
    EXPECT_THAT(parent->subviews(), ElementsAre(second, third, first));
    // Repeating the call changes nothing, and the view is neither listed twice nor detached from
    // its parent.
    parent->bringSubviewToFront(*first);  // already in front
    EXPECT_THAT(parent->subviews(), ElementsAre(second, third, first));
    EXPECT_EQ(first->superview(), parent);
}

}  // namespace
}  // namespace platform::ui
