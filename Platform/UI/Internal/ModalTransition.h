// One presentation or dismissal of ViewController, from the call to its end: the presentation
// controller's hooks, the transition coordinator, the appearance callbacks, the animator or interaction
// controller a transitioning delegate supplies, and the completion.
//
// The end comes on the next main-queue turn (unanimated), when the clock passes 0.35 s (animated without
// an animator), or when the animator or interaction controller completes the transition context. It runs
// the did-end hook and the appearance callbacks, then the coordinator's completions; the caller's
// completion is posted to the main queue, exactly once, whether the transition completed or was undone.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Dispatch/OnceCallback.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class AnimatedTransitioning;
class InteractiveTransitioning;
class PresentationController;
class TransitionCoordinator;
class ViewController;
}  // namespace platform::ui

namespace platform::ui::internal {

class ModalTransition : public std::enable_shared_from_this<ModalTransition> {
public:
    ModalTransition(const ModalTransition&) = delete;
    ModalTransition& operator=(const ModalTransition&) = delete;
    // A transition dropped before its end (its pending end discarded, as when the animations are cleared)
    // takes its coordinator back from the controllers, which would otherwise keep each other alive through
    // it; nothing else of the end runs.
    ~ModalTransition();

    // Presents `presented` over `host`. REQUIRES: host's view is in a window and host presents nothing.
    static void present(std::shared_ptr<ViewController> host, std::shared_ptr<ViewController> presented,
                        std::shared_ptr<ViewController> source, bool animated, std::function<void()> completion);
    // Dismisses `target` with whatever it presents in turn. REQUIRES: target is presented and not dismissing.
    static void dismiss(std::shared_ptr<ViewController> target, bool animated, std::function<void()> completion);
    // The user's swipe-down of a presented sheet: an animated dismissal, with the adaptive delegate told
    // will-dismiss now and did-dismiss when the dismissal has completed. False, with nothing done, when
    // the presentation is not user-dismissible, is still moving, or the delegate refuses.
    static bool dismissByUser(ViewController& presented);
    // Posts `completion` to the main queue; nothing for an empty one.
    static void postCompletion(std::function<void()> completion);

private:
    ModalTransition(bool presenting, std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                    bool animated, std::function<void()> completion);

    // The controller presented or dismissed.
    const std::shared_ptr<ViewController>& moved() const { return presenting_ ? to_ : from_; }
    void start(std::shared_ptr<AnimatedTransitioning> animator, std::shared_ptr<InteractiveTransitioning> interaction);
    void beginAppearance();
    void handOver(AnimatedTransitioning& animator, InteractiveTransitioning* interaction);
    void end(bool completed);
    void endPresentation(bool completed);
    void endDismissal(bool completed);
    // Removes the controller's views and container and drops its presentation links.
    static void unlink(ViewController& controller);

    const bool presenting_;
    std::shared_ptr<ViewController> from_, to_;
    std::shared_ptr<PresentationController> presentation_;
    std::vector<std::shared_ptr<ViewController>> leaving_;  // dismissal: the target and what it presents, top first
    std::shared_ptr<TransitionCoordinator> coordinator_;
    const bool animated_;
    bool ended_ = false;
    dispatch::OnceCallback<void()> completion_;
};

}  // namespace platform::ui::internal
