/*
 * Turns the events of one long press into moves of a bar's bubble. handleLongPress() settles on a
 * responder when it has none, remembers it weakly in currentResponder_, and passes each state on
 * to beginMove(), moveOrRest() or finishMove(). previousPoint_ carries the finger's location from
 * one event to the next, so that each step is a difference. Finishing and cancelling both go
 * through restore(), which undoes what beginMove() did to the bar.
 */
#include "Yarrowel/Joystick/Joystick.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ScrollView.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"
#include "Yarrowel/Joystick/JoystickSlider.h"
#include "Yarrowel/Utilities/PinSubviewToEdges.h"

#include <cmath>

namespace yarrowel {

namespace ui = platform::ui;

// Without a slider the pointer stays null, which is why its uses are guarded.
Joystick::Joystick(bool showsSlider, std::shared_ptr<const YarrowelAppearance> appearance)
    : longPress_(std::make_shared<ui::LongPressGestureRecognizer>()),
      slider_(showsSlider ? ui::make<JoystickSlider>(std::move(appearance)) : nullptr) {}

void Joystick::didInit() {
    View::didInit();
    setBackgroundColor(ui::Color::clear());
    // The joystick takes no touches itself; presses arrive through the recogniser, which
    // addGestureToView() attaches to the host's view.
    userInteractionEnabled = false;
    auto self = std::static_pointer_cast<Joystick>(shared_from_this());
    longPress_->addTarget(
        [weak = std::weak_ptr(self)](ui::GestureRecognizer& recognizer) {
            if (auto joystick = weak.lock()) joystick->handleLongPress(recognizer);
        },
        "handleLongPress:");
    longPress_->delegate = std::weak_ptr<ui::GestureRecognizerDelegate>(self);
    longPress_->minimumPressDuration = ui::Seconds{0.25};
    if (!slider_) return;
    addSubview(slider_);
    pinSubviewToEdges(*this, *slider_);
}

void Joystick::layoutSubviews() {
    View::layoutSubviews();
    if (slider_) slider_->setFrame(bounds());
}

void Joystick::addGestureToView(ui::View& view) { view.addGestureRecognizer(longPress_); }

bool Joystick::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    auto parent = superview();
    const ui::Point location = recognizer.location(parent.get());
    ui::Rect area = frame();
    // Frame and touch are both in the superview's coordinates. With a frame from y = 0 to 800 and
    // a bottom inset of 34, a touch at 770 is refused because the area ends at 766.
    area.size.height -= safeAreaInsets().bottom;
    return area.contains(location);
}

// Beyond the responder's own consent, the bar must exist and have a data source that is not empty,
// or there would be nothing to pick.
std::shared_ptr<JoystickResponder> Joystick::acceptedResponder() {
    auto host = delegate.lock();
    auto responder = host ? host->responder(*this) : nullptr;
    if (!responder || !responder->shouldStartJoystick()) return nullptr;
    auto bar = responder->actionBar();
    auto source = bar ? bar->dataSource.lock() : nullptr;
    if (!source || source->isEmpty()) return nullptr;
    return responder;
}

void Joystick::handleLongPress(ui::GestureRecognizer& recognizer) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto parent = superview();
    if (!parent) return;
    parent->bringSubviewToFront(*this);
    auto responder = currentResponder_.lock();
    if (!responder) {
        responder = acceptedResponder();
        if (!responder) {
            // Switching a recogniser off drops the press in progress; switching it on again leaves
            // it ready for the next one.
            longPress_->setEnabled(false);
            longPress_->setEnabled(true);
            return;
        }
        currentResponder_ = responder;
    }
    const ui::Point location = recognizer.location(parent.get());
    // When a press begins, previousPoint_ still dates from the gesture before, so dx has no
    // meaning yet and beginMove() is not given it.
    const double dx = location.x - previousPoint_.x;
    previousPoint_ = location;
    auto bar = responder->actionBar();
    if (!bar) return;
    switch (recognizer.state()) {
        case ui::GestureState::began: beginMove(*bar, location); return;
        case ui::GestureState::changed: moveOrRest(recognizer, *bar, location, dx); return;
        case ui::GestureState::ended: finishMove(dx * 3); return;
        case ui::GestureState::cancelled:
        case ui::GestureState::failed:
            // Cancelling bypasses endBubbleMove(), so no selection is made, and the bar is
            // restored without delay.
            bar->idleBubble();
            restore(bar, 0.3, 0);
            currentResponder_.reset();
            return;
        default: return;
    }
}

void Joystick::beginMove(NativeActionBarView& bar, ui::Point location) {
    anchorLocation_ = location;
    verticalDeviation_ = location.y;
    bar.scrollContainer()->isScrollEnabled = true;
    auto more = bar.moreActionIndex();
    // The More entry gives up its mark for the length of the move; restore() marks it again when
    // its animation completes.
    if (more && *more < int(bar.getActionViews().size())) bar.getActionViews()[*more]->setMore(false);
    bar.updateActionWidths();
    bar.moveBubble(0);
    auto held = std::static_pointer_cast<NativeActionBarView>(bar.shared_from_this());
    ui::animate(ui::Seconds{0.1}, [held, slider = slider_] {
        // The widths were updated above, so laying out inside the block is what animates the
        // change.
        held->layoutIfNeeded();
        if (slider) slider->setAlpha(1);
    });
}

void Joystick::moveOrRest(ui::GestureRecognizer& recognizer, NativeActionBarView& bar, ui::Point location, double dx) {
    // The distance is taken from where the press began, not from the last event: starting at y =
    // 500, the bubble rests at 400 and moves again at 401. handleLongPress() goes on updating
    // previousPoint_ meanwhile, so the bubble does not jump by the sideways distance covered while
    // resting.
    if (std::abs(verticalDeviation_ - location.y) >= 100) {
        bar.idleBubble();
        return;
    }
    if (slider_) slider_->bar()->moveIndicator(recognizer.location(slider_.get()).x);
    bar.moveBubble(dx * 3);
}

void Joystick::finishMove(double delta) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto responder = currentResponder_.lock();
    if (!responder) return;
    auto bar = responder->actionBar();
    // A missing bar counts as not selecting; the delegate is still told that the move ended.
    const bool selecting = bar && bar->endBubbleMove(delta, {});
    if (bar) restore(bar, 0.3, selecting ? 1.0 : 0);
    // Cleared before the delegate is told, so a delegate that asks for currentResponder() finds
    // none; the local pointer keeps the responder alive for the call.
    currentResponder_.reset();
    if (auto host = delegate.lock()) host->moveDidEnd(*this, responder);
}

// The animation holds the bar strongly, so it lasts until the More entry is marked again, but the
// joystick only weakly: if that has gone, just the slider's fading is skipped.
void Joystick::restore(const std::shared_ptr<NativeActionBarView>& bar, double duration, double delay) {
    auto weak = std::weak_ptr(std::static_pointer_cast<Joystick>(shared_from_this()));
    ui::animate(
        ui::Seconds{duration}, ui::Seconds{delay}, ui::AnimationOptions::none,
        [bar, weak] {
            bar->scrollContainer()->setContentOffset({0, 0}, false);
            bar->scrollContainer()->isScrollEnabled = false;
            bar->updateActionWidths();
            bar->layoutIfNeeded();
            auto self = weak.lock();
            if (self && self->slider_) self->slider_->setAlpha(0);
        },
        [bar](bool) { bar->markMoreAction(); });
}

}  // namespace yarrowel
