/*
 * Provides the default show, pulse and hide operations for a conformer that is also a view
 * controller. Each goes through onMainThread(), which finds the controller, keeps it alive and
 * runs the work at once or later. Both show overloads end in showStencil(), which clears old
 * stencils, sets the card's size and then attaches the conformer's stencil. The stencil is asked
 * for inside that work, so stencilImageView() is called on the main thread.
 */
#include "Jorvale/Stencil/StencilImageViewDisplayable.h"

#include "Jorvale/EmptyState/PreferredContentSize.h"
#include "Jorvale/Extensions/MainThread.h"
#include "Jorvale/Stencil/MobileHomeStencilImageView.h"
#include "Jorvale/Stencil/StencilPulse.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ViewController.h"

#include <functional>
#include <stdexcept>

namespace jorvale {

namespace ui = platform::ui;

namespace {

constexpr double kDefaultStencilHeight = 174.67, kDefaultStencilTop = 58, kStencilInset = 16;

// Runs `work` on the main thread with the conformer as a view controller, keeping it alive until then.
void onMainThread(StencilImageViewDisplayable& displayable,
                  std::function<void(ui::ViewController&, StencilImageViewDisplayable&)> work) {
    // The displayable interface does not derive from ViewController, so this casts across to
    // another base of the same object. A failed cast throws on the calling thread, before any work
    // is queued.
    auto* controller = dynamic_cast<ui::ViewController*>(&displayable);
    if (!controller) throw std::logic_error("the default stencil operations need a view controller");
    // Owning the controller keeps the whole conformer alive, and that is what keeps the plain
    // reference to displayable valid until queued work runs.
    runOnMainThread([keep = controller->shared_from_this(), &displayable, work = std::move(work)] {
        work(*keep, displayable);
    });
}

void removeStencils(ui::View& view) {
    // Iterates over a separate list, because removeFromSuperview() changes the view's children
    // during the loop.
    const auto subviews = view.subviews();
    for (const auto& subview : subviews) {
        if (dynamic_cast<MobileHomeStencilImageView*>(subview.get())) subview->removeFromSuperview();
    }
}

void attachStencil(ui::View& view, const std::shared_ptr<MobileHomeStencilImageView>& stencil, double height,
                   double top) {
    view.addSubview(stencil);
    stencil->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Offsets run towards the trailing edge, hence the negative trailing inset: in a view 375 wide
    // the stencil spans 16 to 359, a width of 343.
    ui::LayoutConstraint::activate({stencil->topAnchor().constraint(view.topAnchor(), top),
                                    stencil->trailingAnchor().constraint(view.trailingAnchor(), -kStencilInset),
                                    stencil->leadingAnchor().constraint(view.leadingAnchor(), kStencilInset),
                                    stencil->heightAnchor().constraint(height)});
    // A stencil is hidden when made and again by hideStencilImageView(), so attaching alone would
    // not show it.
    stencil->setHidden(false);
}

void showStencil(ui::ViewController& controller, StencilImageViewDisplayable& displayable, double cardHeight,
                 double height, double top) {
    auto view = controller.view();
    removeStencils(*view);
    controller.setPreferredContentSize({view->frame().size.width, cardHeight});
    attachStencil(*view, displayable.stencilImageView(), height, top);
}

}  // namespace

void StencilImageViewDisplayable::showStencilImageView() {
    onMainThread(*this, [](auto& controller, auto& displayable) {
        showStencil(controller, displayable, PreferredContentSizeConstants::mobileHomeCardDefaultHeight,
                    kDefaultStencilHeight, kDefaultStencilTop);
    });
}

// For example, height 200 at top 60 gives a card height of 244.667 + 2 + 25.33 = 271.997. The
// numbers are captured by value, since the work may run after this call has returned.
void StencilImageViewDisplayable::showStencilImageView(double heightConstant, double topConstraint) {
    // The default card height moved by how far the top offset and the stencil height differ from theirs.
    const double cardHeight = PreferredContentSizeConstants::mobileHomeCardDefaultHeight + topConstraint -
                              kDefaultStencilTop + heightConstant - kDefaultStencilHeight;
    onMainThread(*this, [cardHeight, heightConstant, topConstraint](auto& controller, auto& displayable) {
        showStencil(controller, displayable, cardHeight, heightConstant, topConstraint);
    });
}

// Neither attaches nor un-hides the stencil, so a show call has to come first for the pulse to be
// seen.
void StencilImageViewDisplayable::startStencilImageViewAnimation() {
    onMainThread(*this, [](auto&, auto& displayable) { startStencilPulse(displayable.stencilImageView()); });
}

// The conformer keeps its stencil instance, so a later show call can attach the same view again.
void StencilImageViewDisplayable::hideStencilImageView() {
    onMainThread(*this, [](auto&, auto& displayable) {
        auto stencil = displayable.stencilImageView();
        stencil->setHidden(true);
        stencil->layer().removeAllAnimations();
        stencil->removeFromSuperview();
    });
}

}  // namespace jorvale
