#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

TEST(DismissalCoordinator, ThePresenterHasOneOnlyWhileTheDismissalRuns) {
    testing::ApplicationScope scope;
    testing::Driver driver(scope);
    auto root = make<ViewController>();
    scope.window()->setRootViewController(root);
    auto presented = make<ViewController>();
    root->present(presented, true);
    driver.settle();
    EXPECT_EQ(root->transitionCoordinator(), nullptr);
    presented->dismiss(true);
    auto coordinator = root->transitionCoordinator();
    ASSERT_TRUE(coordinator);
    bool ranAlongside = false, cancelled = true;
    std::shared_ptr<ViewController> from;
    EXPECT_TRUE(coordinator->animateAlongside([&](const TransitionCoordinatorContext&) { ranAlongside = true; },
                                              [&](const TransitionCoordinatorContext& context) {
                                                  cancelled = context.isCancelled();
                                                  from = context.viewController(TransitionKey::from);
                                              }));
    EXPECT_TRUE(ranAlongside);
    EXPECT_EQ(from, nullptr);
    driver.settle();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(from, presented);
    EXPECT_EQ(root->transitionCoordinator(), nullptr);
}

}  // namespace
}  // namespace platform::ui
