// How a UI-kit view controller embeds declarative content full-size as a child and takes it out again.
// Defaults for conformers that are view controllers:
//
//   setupAndShowHostingViewController(child)   adds the child controller, turns off its view's
//       autoresizing-mask translation, adds its view and pins it to the receiver's view top, left, right
//       and bottom (physical edges, constant 0, so also in right-to-left layouts), then tells the child it
//       moved to the receiver;
//   removeAndHideHostingViewController(child)  tells the child it will move to no parent, removes its
//       view, then removes it from the receiver.
// A null child changes nothing. The receiver owns the child from the first call to the second.
//
// Thread safety: main thread only.
#pragma once

#include "Jorvale/Export.h"

#include <memory>

namespace platform::declarative {
class HostingController;
}

namespace jorvale {

class JORVALE_EXPORT UIHostingViewControllerConfigurable {
public:
    virtual ~UIHostingViewControllerConfigurable() = default;

    // The default setup REQUIRES that the conformer is a platform::ui::ViewController (else
    // std::logic_error).
    virtual void removeAndHideHostingViewController(
        const std::shared_ptr<platform::declarative::HostingController>& childHostingVC);
    virtual void setupAndShowHostingViewController(
        const std::shared_ptr<platform::declarative::HostingController>& childHostingVC);
};

}  // namespace jorvale
