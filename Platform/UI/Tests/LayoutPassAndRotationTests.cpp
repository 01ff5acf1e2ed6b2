/*
 * Checks how layout requests, animated transforms and window size changes travel through the view
 * tree. Layout requests collect until the main queue is drained, and one pass then visits a parent
 * and its child. The rotation test presents a controller through a delegate that hands out a
 * recording presentation controller, then resizes the window and reads what was recorded. The
 * application scope comes first in each test, so it outlives the views made after it.
 */
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/TransitionCoordinator.h"
#include "Platform/UI/Transitioning.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
namespace {

// Records its layout passes into a shared log.
class LoggingView : public View {
public:
    LoggingView(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void layoutSubviews() override { log_.push_back(name_); }

private:
    std::string name_;
    // Held by reference: the vector must be declared before the views that write to it, as the
    // layout test does.
    std::vector<std::string>& log_;
};

TEST(LayoutPass, RequestsShareOnePostedPassThatRunsTheSubtree) {
    testing::ApplicationScope scope;
    std::vector<std::string> log;
    auto parent = make<LoggingView>("parent", log);
    parent->addSubview(make<LoggingView>("child", log));
    parent->setNeedsLayout();
    // A second request before the drain must not add a pass: two passes would log four names
    // instead of "parent", "child".
    parent->setNeedsLayout();
    EXPECT_TRUE(log.empty());
    dispatch::MainQueue::drain();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    parent->setNeedsLayout();
    parent->layoutIfNeeded();  // the pass runs now; the posted one finds nothing left to do
    dispatch::MainQueue::drain();
    // Two names from the drained pass and two from layoutIfNeeded; a posted pass that ran again
    // would make it six.
    EXPECT_EQ(log.size(), 4u);
}

TEST(LayoutPass, TransformChangesAreRecordedInAnimations) {
    testing::ApplicationScope scope;
    auto view = make<View>();
    animate(Seconds{0.1}, [&] { view->setTransform(AffineTransform::scale(1.2, 1.2)); });
    const auto& changes = scope.app().animations().records().back().changes;
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].property, "transform");
    EXPECT_EQ(std::get<AffineTransform>(changes[0].to), AffineTransform::scale(1.2, 1.2));
    // No clock has moved yet, so the view holds the target value from the start and the record
    // carries the motion.
    EXPECT_EQ(view->transform(), AffineTransform::scale(1.2, 1.2));
}

// Hears of the window's size change and runs an alongside block.
class RotationAwarePresentation : public PresentationController {
public:
    using PresentationController::PresentationController;
    void viewWillTransition(Size size, TransitionCoordinator& coordinator) override {
        told = size;
        // The width is read inside the block, so it records the container's size at that moment,
        // not at the time of the call.
        coordinator.animateAlongside(
            [this](const TransitionCoordinatorContext&) { containerWidth = containerView()->frame().size.width; },
            [this](const TransitionCoordinatorContext&) { completed = true; });
    }
    Size told;
    double containerWidth = 0;
    bool completed = false;
};

class RotationDelegate : public TransitioningDelegate {
public:
    std::shared_ptr<PresentationController> presentationController(std::shared_ptr<ViewController> presented,
                                                                   std::shared_ptr<ViewController> presenting,
                                                                   std::shared_ptr<ViewController>) override {
        made = std::make_shared<RotationAwarePresentation>(presented, presenting);
        return made;
    }
    // Kept so that the test can read the recorded values after the size change.
    std::shared_ptr<RotationAwarePresentation> made;
};

TEST(Rotation, PresentationsHearOfTheNewSizeWithTheirContainersResized) {
    testing::ApplicationScope scope;
    testing::Driver driver(scope);
    auto root = make<ViewController>();
    scope.window()->setRootViewController(root);
    auto presented = make<ViewController>();
    // The controller does not keep its transitioning delegate alive, so this local pointer has to.
    auto delegate = std::make_shared<RotationDelegate>();
    presented->setModalPresentationStyle(ModalPresentationStyle::custom);
    presented->setTransitioningDelegate(delegate);
    root->present(presented, false);
    driver.settle();
    // Nothing is settled after this call: the alongside block and its completion have both run by
    // the time it returns.
    scope.window()->transitionToSize({844, 390});
    EXPECT_EQ(delegate->made->told, (Size{844, 390}));
    EXPECT_EQ(delegate->made->containerWidth, 844);
    EXPECT_TRUE(delegate->made->completed);
    EXPECT_EQ(scope.app().mainScreen().bounds.size, (Size{844, 390}));
    EXPECT_EQ(root->view()->frame().size, (Size{844, 390}));
}

}  // namespace
}  // namespace platform::ui
