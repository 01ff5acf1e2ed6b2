// What a presenter installs to show the profile menu as a side drawer: a new drawer presentation controller
// for each presentation, a sliding animator for presenting and one for dismissing. Controllers hold their
// transitioning delegate weakly, so the presenter keeps it (a new one for each menu it shows).
//
// Ownership: the menu's controller and its presenter are held weakly; the delegate's operations work on the
// controllers the platform passes in. Thread safety: main thread only.
#pragma once

#include "Platform/UI/Transitioning.h"
#include "Wendrith/Export.h"

#include <memory>

namespace wendrith {

class WENDRITH_EXPORT OfflineDrawerTransitioningDelegate : public platform::ui::TransitioningDelegate {
public:
    OfflineDrawerTransitioningDelegate(std::shared_ptr<platform::ui::ViewController> presented,
                                       std::shared_ptr<platform::ui::ViewController> presenting);

    // Null once the controller is gone.
    std::shared_ptr<platform::ui::ViewController> presented() const { return presented_.lock(); }
    std::shared_ptr<platform::ui::ViewController> presenting() const { return presenting_.lock(); }

    // A new OfflineDrawerModalPresentationController for `presented` and `presenting`; `source` is not used.
    std::shared_ptr<platform::ui::PresentationController> presentationController(
        std::shared_ptr<platform::ui::ViewController> presented,
        std::shared_ptr<platform::ui::ViewController> presenting,
        std::shared_ptr<platform::ui::ViewController> source) override;
    // A new animator that opens the drawer.
    std::shared_ptr<platform::ui::AnimatedTransitioning> animationControllerForPresented(
        std::shared_ptr<platform::ui::ViewController> presented,
        std::shared_ptr<platform::ui::ViewController> presenting,
        std::shared_ptr<platform::ui::ViewController> source) override;
    // A new animator that closes the drawer.
    std::shared_ptr<platform::ui::AnimatedTransitioning> animationControllerForDismissed(
        std::shared_ptr<platform::ui::ViewController> dismissed) override;

private:
    std::weak_ptr<platform::ui::ViewController> presented_, presenting_;
};

}  // namespace wendrith
