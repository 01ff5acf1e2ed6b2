/*
 * Keeps one view attached to a controller's navigation bar and drives its alpha from the
 * controller's forwarded events. Layout attaches the view, while appearing and disappearing change
 * only its alpha, so a faded-out view stays in the bar until the destructor detaches it. Each
 * event locks the weak controller afresh, and fades handed to a transition coordinator go through
 * fadeTo(), which checks again that the item is alive.
 */
#include "Jorvale/Refresh/TopRightBarButtonItem.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TransitionCoordinator.h"

namespace jorvale {

namespace ui = platform::ui;

std::shared_ptr<TopRightBarButtonItem> TopRightBarButtonItem::make(std::shared_ptr<ui::View> itemView,
                                                                   std::weak_ptr<ui::ViewController> viewController) {
    // The private constructor is out of reach for std::make_shared. The item must be owned by a
    // shared_ptr, because fadeTo() relies on weak_from_this().
    return std::shared_ptr<TopRightBarButtonItem>(
        new TopRightBarButtonItem(std::move(itemView), std::move(viewController)));
}

TopRightBarButtonItem::TopRightBarButtonItem(std::shared_ptr<ui::View> itemView,
                                             std::weak_ptr<ui::ViewController> viewController)
    : itemView_(std::move(itemView)), viewController_(std::move(viewController)) {
    itemView_->setAlpha(0);
}

TopRightBarButtonItem::~TopRightBarButtonItem() { itemView_->removeFromSuperview(); }

void TopRightBarButtonItem::onViewWillLayoutSubviews() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto controller = viewController_.lock();
    auto navigation = controller ? controller->navigationController() : nullptr;
    // Layout runs repeatedly; the superview check stops later passes from adding a second set of
    // constraints.
    if (!navigation || itemView_->superview()) return;
    ui::NavigationBar& bar = navigation->navigationBar();
    bar.addSubview(itemView_);
    itemView_->layer().setMasksToBounds(true);
    itemView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    inPlaceConstraint_ = itemView_->trailingAnchor().constraint(bar.trailingAnchor(), sidePadding);
    ui::LayoutConstraint::activate(
        {inPlaceConstraint_, itemView_->bottomAnchor().constraint(bar.bottomAnchor(), bottomPadding)});
}

void TopRightBarButtonItem::onViewWillAppear(bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto controller = viewController_.lock();
    auto coordinator = controller ? controller->transitionCoordinator() : nullptr;
    if (coordinator && animated) {
        coordinator->animateAlongside([fade = fadeTo(1)](const ui::TransitionCoordinatorContext&) { fade(); });
        return;
    }
    // Reached without animation, without a coordinator, and also when the controller is gone.
    itemView_->setAlpha(1);
}

void TopRightBarButtonItem::onViewWillDisappear(bool animated) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto controller = viewController_.lock();
    if (!controller || controller->presentedViewController()) return;
    auto coordinator = controller->transitionCoordinator();
    if (!coordinator || !animated) {
        itemView_->setAlpha(0);
        return;
    }
    coordinator->animateAlongside(
        [fade = fadeTo(0)](const ui::TransitionCoordinatorContext&) { fade(); },
        [fadeBack = fadeTo(1), controller](const ui::TransitionCoordinatorContext& context) {
            // The strong capture keeps the controller alive for this comparison. A cancelled
            // transition whose "from" side is another controller does not fade the view back in.
            if (context.isCancelled() && context.viewController(ui::TransitionKey::from) == controller) fadeBack();
        });
}

std::function<void()> TopRightBarButtonItem::fadeTo(double alpha) const {
    // A weak capture lets the item be released while a transition still holds this work, which
    // then does nothing.
    return [weak = weak_from_this(), alpha] {
        if (auto self = weak.lock()) self->itemView_->setAlpha(alpha);
    };
}

}  // namespace jorvale
