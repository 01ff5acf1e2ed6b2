// How a home card's view controller shows, pulses and hides its stencil and reports the card's height.
// A conformer supplies stencilImageView() (one instance, kept for its life); the other members have
// defaults for conformers that are view controllers:
//
//   showStencilImageView()          removes every MobileHomeStencilImageView directly in the view (its
//                                   own or another), sets the preferred content size to the view's width
//                                   by mobileHomeCardDefaultHeight (244.667), and attaches the stencil 58
//                                   below the view's top, 16 in from either side, 174.67 high, un-hidden
//                                   with its alpha unchanged;
//   showStencilImageView(h, top)    the same with height h and top offset `top`; the preferred height is
//                                   244.667 + top - 58 + h - 174.67;
//   startStencilImageViewAnimation() the stencil pulses from alpha 0.01 to 0.1 and back, 1 s each way;
//   hideStencilImageView()          hides the stencil, removes its layer's animations and detaches it.
//
// Thread safety: the four defaults may be called from any thread. On the main thread
// (dispatch::MainQueue::isMainThread()) they work before returning; elsewhere they queue the work on the
// main queue, keeping the controller and the arguments alive until it runs, and return at once.
#pragma once

#include "Jorvale/Export.h"

#include <memory>

namespace jorvale {

class MobileHomeStencilImageView;

class JORVALE_EXPORT StencilImageViewDisplayable {
public:
    virtual ~StencilImageViewDisplayable() = default;

    virtual std::shared_ptr<MobileHomeStencilImageView> stencilImageView() const = 0;
    // The defaults REQUIRE that the conformer is a platform::ui::ViewController (else std::logic_error).
    virtual void showStencilImageView();
    virtual void showStencilImageView(double heightConstant, double topConstraint);
    virtual void startStencilImageViewAnimation();
    virtual void hideStencilImageView();
};

}  // namespace jorvale
