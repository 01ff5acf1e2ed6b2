// The selection bubble operations of NativeActionBarView, driven by the joystick.
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/ScrollView.h"
#include "Yarrowel/ActionBar/ActionBubble.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"

#include <algorithm>
#include <cmath>

namespace yarrowel {

namespace ui = platform::ui;

// Clamps to the ends of the list: with four entries and slots 100 wide, 250 gives 2, -30 gives 0
// and 900 gives 3. At least one entry must exist, because std::clamp needs an upper bound that is
// not below the lower one.
int NativeActionBarView::entryIndexAt(double x) const {
    const double width = slotWidth().value_or(0);
    const double slot = width > 0 ? std::trunc(x / width) : 0;
    return int(std::clamp(slot, 0.0, double(actionViews_.size()) - 1));
}

// Left edge of a bubble centred in the slot `step` places from the one under its middle. With
// slots 100 wide and a middle at 130, step 1 gives 2 * 100 + 2.5 = 202.5. Without a slot width the
// present edge is returned.
double NativeActionBarView::bubbleOriginX(ActionBubble& bubble, int step) const {
    auto width = slotWidth();
    if (!width) return bubble.frame().minX();
    const double index = std::trunc(bubble.frame().midX() / *width);
    return (index + step) * *width + (*width - 0.95 * *width) / 2;
}

double NativeActionBarView::firstVisibleSlotX() const {
    auto width = slotWidth();
    if (!width) return 0;
    return *width * std::trunc(scrollContainer_->contentOffset().x / *width);
}

// Stretches the bubble by dx and hands over to snapBubble() once the leading edge is far enough
// into the next slot. The call that creates the bubble does not apply its dx.
void NativeActionBarView::moveBubble(double dx) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto width = slotWidth();
    if (actionViews_.empty() || !width) return;
    const ui::Rect first = actionViews_.front()->frame(), last = actionViews_.back()->frame();
    const double bubbleWidth = 0.95 * *width, bubbleHeight = 0.9 * frame().size.height;
    const double leftLimit = (first.size.width - bubbleWidth) / 2;
    if (!bubble_) {
        // This x only has to put the bubble's middle in the first visible slot: snapBubble()
        // derives the entry from that middle and then centres the bubble on it.
        const double x = firstVisibleSlotX() + leftLimit / 2, y = (first.size.height - bubbleHeight) / 2;
        bubble_ = ui::make<ActionBubble>(ui::Rect{{x, y}, {bubbleWidth, bubbleHeight}});
        bubble_->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerView_->insertSubview(bubble_, 0);
        snapBubble(*bubble_, 0, true, false, {});
        return;
    }
    auto bubble = bubble_;
    // idleBubble() returned the entries to their normal look, so waking the bubble snaps it in
    // place to invert its entry again.
    if (bubble->inIdleMode()) {
        bubble->normalMode();
        snapBubble(*bubble, 0, false, true, {});
    }
    ui::Rect f = bubble->frame();
    // A move that would carry an edge past the resting place in the first or last slot is dropped
    // whole; for four slots of 100 the limits are 2.5 and 397.5. Forgetting the previous dx keeps
    // the next move from counting as a reversal.
    if (f.minX() + dx < leftLimit || f.maxX() + dx > last.minX() + (last.size.width - bubbleWidth) / 2 + bubbleWidth) {
        previousX_ = noPreviousX;
        return;
    }
    // A change of direction first undoes the stretch gathered so far; otherwise the bubble would
    // go on growing at both sides.
    if (previousX_ != noPreviousX && ((previousX_ < 0 && 0 < dx) || (dx < 0 && 0 < previousX_))) {
        snapBubble(*bubble, 0, false, true, {});
    }
    previousX_ = dx;
    f = bubble->frame();
    auto& layer = bubble->layer();
    if (dx >= 0) {
        // The width grows by dx, then the origin follows by 0.12 * dx, so the trailing edge drags
        // behind. A bubble from 2.5 to 97.5 with dx 10 becomes 3.7 to 108.7.
        layer.setFrame({f.origin, {f.size.width + dx, f.size.height}});
        layer.setFrame({{f.minX() + 0.12 * dx, f.minY()}, layer.frame().size});
        // With slots of 100, a bubble resting in slot 0 moves on when its right edge passes 102.5
        // + 33.3 = 135.8, after about 34 of travel.
        if (layer.frame().maxX() > bubbleOriginX(*bubble, 1) + first.size.width / 3)
            snapBubble(*bubble, 1, true, true, {});
    } else {
        // dx is negative here, so subtracting it widens the bubble.
        layer.setFrame({f.origin, {f.size.width - dx, f.size.height}});
        layer.setFrame({{f.minX() + dx + 0.12 * dx, f.minY()}, layer.frame().size});
        if (layer.frame().minX() < bubbleOriginX(*bubble, -1) + bubbleWidth - first.size.width / 3) {
            snapBubble(*bubble, -1, true, true, {});
        }
    }
}

// Settles the bubble on the entry `step` slots away and moves the inverted look there. The
// completion runs on every path: at once without slots or animation, otherwise when the spring
// ends, whatever its finished flag says.
void NativeActionBarView::snapBubble(ActionBubble& bubble, int step, bool haptic, bool animated,
                                     std::function<void()> completion) {
    if (haptic) selectionFeedback_.selectionChanged();
    auto width = slotWidth();
    if (!width || actionViews_.empty()) {
        if (completion) completion();
        return;
    }
    const double x = bubbleOriginX(bubble, step);
    // The middle of the target place picks the entry, and clamping holds it at the ends: step -1
    // from slot 0 gives -50 for slots of 100, hence entry 0.
    const int index = entryIndexAt(x + 0.95 * *width / 2);
    for (size_t each = 0; each < actionViews_.size(); ++each) {
        if (int(each) != index) actionViews_[each]->normal();
    }
    // Takes effect at once, and a refresh of this entry that is still queued does not undo it.
    actionViews_[index]->invert();
    if (animated) scrollToShow(index, step);
    // The old pair has to go before the new one is activated, or the bubble would be tied to the
    // centres of two entries.
    if (bubbleCenterConstraints_) {
        ui::LayoutConstraint::deactivate({bubbleCenterConstraints_->first, bubbleCenterConstraints_->second});
    }
    const auto& entry = actionViews_[index];
    bubbleCenterConstraints_.emplace(bubble.centerXAnchor().constraint(entry->centerXAnchor()),
                                     bubble.centerYAnchor().constraint(entry->centerYAnchor()));
    ui::LayoutConstraint::activate({bubbleCenterConstraints_->first, bubbleCenterConstraints_->second});
    // The closures keep the bubble alive until its layout is done but hold the bar weakly, so a
    // pending animation does not prolong the bar's life.
    auto held = std::static_pointer_cast<ActionBubble>(bubble.shared_from_this());
    auto weak = std::weak_ptr(std::static_pointer_cast<NativeActionBarView>(shared_from_this()));
    auto layOut = [weak, held] {
        if (auto self = weak.lock()) self->placeBubble();
        held->layoutIfNeeded();
    };
    if (!animated) {
        layOut();
        if (completion) completion();
        return;
    }
    ui::animateSpring(ui::Seconds{0.2}, ui::Seconds{0}, ui::Spring{0.5, 0.4}, ui::AnimationOptions::curveLinear, layOut,
                      [completion = std::move(completion)](bool) {
                          if (completion) completion();
                      });
}

// Scrolls so that half of the next entry in the direction of travel shows (entry `index` itself at the ends).
void NativeActionBarView::scrollToShow(int index, int step) {
    ui::Rect shown = actionViews_[index]->frame();
    const int neighbour = index + step;
    if (index > 0 && index < int(actionViews_.size()) - 1 && neighbour >= 0 && neighbour < int(actionViews_.size())) {
        const ui::Rect next = actionViews_[neighbour]->frame();
        // Runs from the neighbour's middle back towards the entry. For a neighbour from 200 to
        // 300, step 1 gives x 250 and width -50, the half from 200 to 250; step 0 gives a zero
        // width at the entry's own middle.
        shown = {{next.midX(), next.minY()}, {-step * next.size.width / 2, next.size.height}};
    }
    auto weak = std::weak_ptr(std::static_pointer_cast<NativeActionBarView>(shared_from_this()));
    ui::animate(ui::Seconds{0.4}, ui::Seconds{0}, ui::AnimationOptions::beginFromCurrentState, [weak, shown] {
        if (auto self = weak.lock()) self->scrollContainer_->scrollRectToVisible(shown, false);
    });
}

void NativeActionBarView::placeBubble() {
    if (!bubble_ || !bubbleCenterConstraints_) return;
    auto entry = bubbleCenterConstraints_->first->secondItem();
    // The centre is in the coordinates of the entry's superview, so it fits the bubble only while
    // the entry sits in containerView_.
    if (!entry || entry->superview() != containerView_) return;
    const ui::Size size = bubble_->intrinsicContentSize();
    const ui::Point center = entry->center();
    bubble_->setFrame({{center.x - size.width / 2, center.y - size.height / 2}, size});
}

void NativeActionBarView::dropBubble() {
    if (bubbleCenterConstraints_) {
        ui::LayoutConstraint::deactivate({bubbleCenterConstraints_->first, bubbleCenterConstraints_->second});
        bubbleCenterConstraints_.reset();
    }
    if (bubble_) std::exchange(bubble_, nullptr)->removeFromSuperview();
    previousX_ = noPreviousX;
}

// Ends a joystick move. An active bubble takes the last dx, settles and plays the selection, and
// the result is true; an idle one is dismissed without a pick, and the result is false. The
// completion is used only on the active path.
bool NativeActionBarView::endBubbleMove(double dx, std::function<void()> completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!bubble_) return false;
    if (!bubble_->inIdleMode()) {
        moveBubble(dx);
        auto bubble = bubble_;
        const int index = entryIndexAt(bubble->frame().midX());
        auto weak = std::weak_ptr(std::static_pointer_cast<NativeActionBarView>(shared_from_this()));
        snapBubble(*bubble, 0, true, true, [weak, bubble, index, completion = std::move(completion)]() mutable {
            if (auto self = weak.lock()) {
                animateSequence(*bubble, self->selectionSequence(index, std::move(completion)));
            } else {
                bubble->removeFromSuperview();
                if (completion) completion();
            }
        });
        return true;
    }
    // Clearing the member before the animation lets the next moveBubble() create a new bubble
    // while this one is still shrinking.
    auto bubble = std::exchange(bubble_, nullptr);
    bubbleCenterConstraints_.reset();
    const double barWidth = frame().size.width;
    auto weak = std::weak_ptr(std::static_pointer_cast<NativeActionBarView>(shared_from_this()));
    animateSequence(*bubble, {
                                 Animation{[bubble, barWidth] {
                                               bubble->setFrame({{barWidth / 2, 0}, {0, 0}});
                                           },
                                           0.2, [bubble] { bubble->removeFromSuperview(); }},
                                 Animation{[weak] {
                                               auto self = weak.lock();
                                               if (self && !self->actionViews_.empty()) {
                                                   self->scrollContainer_->scrollRectToVisible(
                                                       self->actionViews_.front()->frame(), true);
                                               }
                                           },
                                           0.2,
                                           {}},
                             });
    return false;
}

// The bounce, the fade and the report of entry `index` after a release on an active bubble.
std::vector<Animation> NativeActionBarView::selectionSequence(int index, std::function<void()> completion) {
    auto bubble = bubble_;
    auto weak = std::weak_ptr(std::static_pointer_cast<NativeActionBarView>(shared_from_this()));
    return {
        Animation{[bubble] { bubble->setTransform(ui::AffineTransform::scale(1.2, 1.2)); }, 0.1,
                  [weak] {
                      if (auto self = weak.lock()) self->selectionFeedback_.selectionChanged();
                  }},
        Animation{[bubble] { bubble->setTransform({}); }, 0.1,
                  [weak, index] {
                      auto self = weak.lock();
                      if (!self) return;
                      self->selectionFeedback_.selectionChanged();
                      // The list of entries may have become shorter while the sequence ran.
                      if (index < int(self->actionViews_.size())) self->actionViews_[index]->normal();
                  }},
        Animation{[bubble] { bubble->setAlpha(0); }, 0.2,
                  [weak, bubble, index, completion] {
                      bubble->removeFromSuperview();
                      if (auto self = weak.lock()) {
                          // Cleared only if it is still this bubble, so that one created in the
                          // meantime keeps its constraints.
                          if (self->bubble_ == bubble) {
                              self->bubble_ = nullptr;
                              self->bubbleCenterConstraints_.reset();
                          }
                          if (auto target = self->delegate.lock()) target->didSelectAction(index);
                      }
                      if (completion) completion();
                  }},
    };
}

// Leaves the bubble in place: the next moveBubble() wakes it, while endBubbleMove() dismisses it.
void NativeActionBarView::idleBubble() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!bubble_) return;
    bubble_->idleMode();
    for (const auto& view : actionViews_) view->normal();
}

}  // namespace yarrowel
