/*
 * Builds a scrollable row of entries from the data source, shares the bar's width among the
 * visible ones and routes taps to the delegate or the More sheet. A reload clears the old entries
 * and bubble, chains the new entries side by side, sets their widths and marks the More entry. The
 * slot count feeds both the width constraints and the frames set during layout; it depends on the
 * size class, the number of actions and whether scrolling is enabled, so the widths need updating
 * when these change.
 */
#include "Yarrowel/ActionBar/NativeActionBarView.h"

#include "Drellick/Presentation/DrellickTransitioningDelegate.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ScrollView.h"
#include "Yarrowel/ActionBar/ActionBubble.h"
#include "Yarrowel/MoreActions/MoreActionsViewController.h"
#include "Yarrowel/Utilities/PinSubviewToEdges.h"

#include <algorithm>

namespace yarrowel {

namespace ui = platform::ui;

NativeActionBarView::NativeActionBarView(ui::Rect frame, const YarrowelConfiguration& configuration)
    : View(frame),
      scrollContainer_(ui::make<ui::ScrollView>()),
      containerView_(ui::make<ui::View>()),
      bottomBorder_(ui::make<ui::View>()),
      appearance_(configuration.appearance()),
      imageProvider_(configuration.imageProvider()),
      moreActionsPresenterProvider_(configuration.presenterProvider()) {
    scrollContainer_->showsHorizontalScrollIndicator = false;
    bottomBorder_->tag = 111;
}

void NativeActionBarView::didInit() {
    View::didInit();
    setUpViews();
    accessibility().identifier = "quorvane1:actionBar";
}

void NativeActionBarView::setUpViews() {
    addSubview(scrollContainer_);
    pinSubviewToEdges(*this, *scrollContainer_);
    scrollContainer_->addSubview(containerView_);
    pinSubviewToEdges(*scrollContainer_, *containerView_);
    // Ties the content's height to the bar's, so there is nothing to scroll vertically.
    containerView_->heightAnchor().constraint(heightAnchor())->setActive(true);
    // Without a border the view never gets a superview, which is what layoutSubviews() checks
    // before placing it.
    if (!appearance_->showBottomBorder) return;
    addSubview(bottomBorder_);
    bottomBorder_->setTranslatesAutoresizingMaskIntoConstraints(false);
    bottomBorder_->setBackgroundColor(ui::Color::lightGray());
    ui::LayoutConstraint::activate({
        bottomBorder_->heightAnchor().constraint(1 / ui::Application::shared().mainScreen().scale),
        bottomBorder_->bottomAnchor().constraint(bottomAnchor()),
        bottomBorder_->leadingAnchor().constraint(leadingAnchor()),
        bottomBorder_->trailingAnchor().constraint(trailingAnchor()),
    });
}

// In a compact width 7 actions give 4 and 3 actions give 3. The source is asked anew at each call,
// so the result can differ from the entries already built.
int NativeActionBarView::visibleCount() const {
    auto source = dataSource.lock();
    if (!source) return 0;
    const int limit = traitCollection().horizontal == ui::SizeClass::regular ? 6 : 4;
    return std::min(source->numberOfActions(), limit);
}

std::optional<int> NativeActionBarView::moreActionIndex() const {
    auto source = dataSource.lock();
    if (!source) return std::nullopt;
    // Must be the same limit as in visibleCount(), or More would not land in the last visible
    // slot.
    const int limit = traitCollection().horizontal == ui::SizeClass::regular ? 6 : 4;
    if (source->numberOfActions() <= limit) return std::nullopt;
    return limit - 1;
}

double NativeActionBarView::visibleActionSlots() const {
    double slots = visibleCount();
    // With 5 entries in a compact width, scrolling raises the slots from 4 to 4.5, so a 450-point
    // bar has entries 100 points wide and half of one shows at the edge.
    if (scrollContainer_->isScrollEnabled && actionViews_.size() >= 5) slots += 0.5;
    return slots;
}

std::optional<double> NativeActionBarView::slotWidth() const {
    const double slots = visibleActionSlots();
    if (slots <= 0) return std::nullopt;
    const double width = frame().size.width / slots;
    // Written as a negation so that NaN is refused along with zero and negative widths.
    if (!(width > 0)) return std::nullopt;
    return width;
}

std::optional<int> NativeActionBarView::indexForFrame(ui::Rect rect) const {
    auto width = slotWidth();
    if (!width) return std::nullopt;
    // With slots 100 wide, a centre at 250 gives index 2. The result is not limited to existing
    // entries, so callers must check it before indexing.
    return static_cast<int>(rect.midX() / *width);
}

ui::Size NativeActionBarView::intrinsicContentSize() const {
    auto source = dataSource.lock();
    const double height =
        !source || source->numberOfActions() > 0 ? 73 : 1 / ui::Application::shared().mainScreen().scale;
    return {noIntrinsicMetric, height};
}

void NativeActionBarView::layoutSubviews() {
    // Called on every layout pass, whether or not the height differs from the last one.
    if (auto onboarding = onboardingDelegate.lock()) onboarding->nativeActionBarHeightHasChanged();
    View::layoutSubviews();
    const ui::Size size = frame().size;
    const double width = slotWidth().value_or(0);
    scrollContainer_->setFrame(bounds());
    for (size_t index = 0; index < actionViews_.size(); ++index) {
        actionViews_[index]->setFrame({{double(index) * width, 0}, {width, size.height}});
    }
    // Counts all entries, not just the visible ones: 7 entries of 100 points make the content 700
    // wide in a 400-point bar, which leaves room to scroll.
    const ui::Size content{double(actionViews_.size()) * width, size.height};
    containerView_->setFrame({{0, 0}, content});
    scrollContainer_->setContentSize(content);
    if (bottomBorder_->superview()) {
        const double pixel = 1 / ui::Application::shared().mainScreen().scale;
        bottomBorder_->setFrame({{0, size.height - pixel}, {size.width, pixel}});
    }
    // Comes last because the bubble is centred on an entry, whose frame must be set first.
    placeBubble();
}

void NativeActionBarView::reload() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto source = dataSource.lock();
    // Leaves the present entries and bubble untouched when the source is gone.
    if (!source) return;
    const bool empty = source->isEmpty();
    // The bubble goes before the entries, as its position is tied to one of them.
    dropBubble();
    removeActionViews();
    if (empty) return;
    addActionViews(*source);
    scrollContainer_->setContentOffset({0, 0}, false);
    // Must precede updateActionWidths(), since enabled scrolling can add half a slot and make the
    // entries narrower.
    scrollContainer_->isScrollEnabled = false;
    updateActionWidths();
    markMoreAction();
}

void NativeActionBarView::removeActionViews() {
    // Stands before the early return so that a bar going from no actions to some is also measured
    // again.
    invalidateIntrinsicContentSize();
    if (actionViews_.empty()) return;
    // Iterates over a copy, since each removal changes the container's own list.
    const auto subviews = containerView_->subviews();
    for (const auto& subview : subviews) subview->removeFromSuperview();
    actionViews_.clear();
}

void NativeActionBarView::addActionViews(NativeActionBarViewDataSource& source) {
    const auto models = source.actionModels();
    std::shared_ptr<NativeActionView> previous;
    for (size_t index = 0; index < models.size(); ++index) {
        auto entry = ui::make<NativeActionView>(models[index], appearance_, imageProvider_);
        // Entries beyond the visible range are hidden from assistive technology: with 7 actions in
        // a compact width, indexes 4 to 6.
        if (int(index) >= visibleCount()) entry->coverButton()->accessibility().isElement = false;
        addActionView(entry, previous);
        previous = entry;
    }
    // Releases the tie to the last entry of the previous set; the exchange also clears the field,
    // so an empty list leaves no stale constraint behind.
    if (containerViewTrailingConstraint_) std::exchange(containerViewTrailingConstraint_, nullptr)->setActive(false);
    if (previous) {
        containerViewTrailingConstraint_ = containerView_->trailingAnchor().constraint(previous->trailingAnchor());
        containerViewTrailingConstraint_->setActive(true);
    }
}

void NativeActionBarView::addActionView(const std::shared_ptr<NativeActionView>& view,
                                        const std::shared_ptr<NativeActionView>& previous) {
    containerView_->addSubview(view);
    view->layoutMargins = {};
    // A weak reference, so the bar and its entries do not keep each other alive.
    // shared_from_this() requires the bar to be owned by a shared pointer already.
    view->delegate =
        std::weak_ptr<NativeActionViewDelegate>(std::static_pointer_cast<NativeActionBarView>(shared_from_this()));
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    actionViews_.push_back(view);
    ui::LayoutConstraint::activate({
        view->topAnchor().constraint(containerView_->topAnchor()),
        view->bottomAnchor().constraint(containerView_->bottomAnchor()),
        view->leadingAnchor().constraint(previous ? previous->trailingAnchor() : containerView_->leadingAnchor()),
    });
}

void NativeActionBarView::updateActionWidths() {
    // The old widths must go first, or they would conflict with the new ones. Four slots give each
    // entry 0.25 of the scroll view's width.
    ui::LayoutConstraint::deactivate(actionWidthConstraints_);
    actionWidthConstraints_.clear();
    for (const auto& view : actionViews_) {
        const double slots = visibleActionSlots();
        actionWidthConstraints_.push_back(
            view->widthAnchor().constraint(scrollContainer_->widthAnchor(), slots > 0 ? 1 / slots : 0));
    }
    ui::LayoutConstraint::activate(actionWidthConstraints_);
    setNeedsLayout();
}

void NativeActionBarView::markMoreAction() {
    auto index = moreActionIndex();
    // The index comes from the source's current count and the entries from the last reload, so the
    // two can disagree; the bound guards against that.
    if (index && *index < int(actionViews_.size())) actionViews_[*index]->setMore(true);
}

void NativeActionBarView::didSelectImage(NativeActionView& view) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto found =
        std::find_if(actionViews_.begin(), actionViews_.end(), [&](const auto& each) { return each.get() == &view; });
    if (found == actionViews_.end()) return;
    if (view.isMore()) {
        showMoreActionsHalfSheet();
        return;
    }
    // Entries are added in model order, so the position in the list is also the action's index.
    if (auto target = delegate.lock()) target->didSelectAction(int(found - actionViews_.begin()));
}

void NativeActionBarView::showMoreActionsHalfSheet(std::shared_ptr<NativeActionBarViewDataSource> source,
                                                   std::shared_ptr<NativeActionBarViewDelegate> pickDelegate) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Each argument falls back on its own, so a caller may replace just the source or just the
    // delegate. The locked pointers keep both alive during the call.
    if (!source) source = dataSource.lock();
    if (!pickDelegate) pickDelegate = delegate.lock();
    if (!source || !pickDelegate) return;
    auto sheet = ui::make<MoreActionsViewController>(source, pickDelegate, appearance_, imageProvider_);
    sheet->setModalPresentationStyle(ui::ModalPresentationStyle::custom);
    auto presenter = moreActionsPresenterProvider_->presenter(*this);
    if (!presenter) return;
    // Kept in a member, replacing the one from the previous sheet, and set before presenting
    // because a custom presentation style takes its presentation from this delegate.
    halfSheetTransitioningDelegate_ = std::make_shared<drellick::DrellickTransitioningDelegate>(sheet, presenter);
    sheet->setTransitioningDelegate(halfSheetTransitioningDelegate_);
    presenter->present(sheet, true);
}

}  // namespace yarrowel
