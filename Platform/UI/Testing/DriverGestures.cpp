// The driver's gestures and screen-reader actions.
#include "Platform/UI/AccessibilityElement.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Internal/ViewAccess.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <stdexcept>
#include <utility>

namespace platform::ui::testing {

namespace {

// The recognisers of kind R on `touched`, else on its nearest ancestor that has one.
template <class R>
std::vector<std::shared_ptr<R>> recognizersFor(View& touched) {
    // The search stops at the first level with a recogniser of kind R, enabled or not. A disabled
    // tap recogniser on the touched view therefore hides an enabled one on its superview, and the
    // callers, which check isEnabled() afterwards, then drive nothing.
    for (auto view = touched.shared_from_this(); view; view = view->superview()) {
        std::vector<std::shared_ptr<R>> found;
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (auto typed = std::dynamic_pointer_cast<R>(recognizer)) found.push_back(std::move(typed));
        }
        if (!found.empty()) return found;
    }
    throw std::logic_error(touched.debugName() + " has no recogniser for that gesture");
}

// The point comes in the touched view's coordinates and is converted while the view still exists.
// Once the weak reference has expired, the point goes into the touch as it is.
Touch touchOn(const std::weak_ptr<View>& touched, Point at) {
    auto view = touched.lock();
    return {touched, view ? view->convert(at, nullptr) : at};
}

// Decides who receives the later steps of a press or pan: a recogniser that never began, or has
// already finished, gets no changed, ended or cancelled.
bool inProgress(const GestureRecognizer& recognizer) {
    return recognizer.state() == GestureState::began || recognizer.state() == GestureState::changed;
}

Point middleOf(const View& view) { return {view.bounds().midX(), view.bounds().midY()}; }

}  // namespace

void Driver::tapRecognizers(View& view) {
    requireShown(view);
    const Touch touch = touchOn(view.weak_from_this(), middleOf(view));
    for (const auto& recognizer : recognizersFor<TapGestureRecognizer>(view)) {
        if (recognizer->isEnabled()) recognizer->drive(GestureState::ended, touch);
    }
}

void Driver::swipe(View& view, SwipeGestureRecognizer::Direction direction) {
    requireShown(view);
    const Touch touch = touchOn(view.weak_from_this(), middleOf(view));
    for (const auto& recognizer : recognizersFor<SwipeGestureRecognizer>(view)) {
        // Directions are bits, so a recogniser set to left and right together matches a swipe to
        // either side.
        if (recognizer->isEnabled() && (recognizer->direction & direction)) {
            recognizer->drive(GestureState::ended, touch);
        }
    }
}

Driver::LongPress::LongPress(std::weak_ptr<View> touched,
                             std::vector<std::shared_ptr<LongPressGestureRecognizer>> recognizers)
    : touched_(std::move(touched)), recognizers_(std::move(recognizers)) {}

// Drives the recognisers still in the gesture (all enabled ones for began).
void Driver::LongPress::step(GestureState state, Point at) {
    // Remembered because end() and cancel() take no point: they finish the press where the last
    // step left it.
    at_ = at;
    const Touch touch = touchOn(touched_, at);
    for (const auto& recognizer : recognizers_) {
        // The state is read afresh for each recogniser at each step, so one that a handler has
        // just finished drops out of the rest of the press.
        const bool takesPart = state == GestureState::began ? recognizer->isEnabled() : inProgress(*recognizer);
        if (takesPart) recognizer->drive(state, touch);
    }
}

Driver::LongPress& Driver::LongPress::move(Point to) {
    step(GestureState::changed, to);
    return *this;
}

void Driver::LongPress::end() { step(GestureState::ended, at_); }

void Driver::LongPress::cancel() { step(GestureState::cancelled, at_); }

Driver::LongPress Driver::longPress(View& view, Point at) {
    requireShown(view);
    LongPress press(view.weak_from_this(), recognizersFor<LongPressGestureRecognizer>(view));
    press.step(GestureState::began, at);
    return press;
}

Driver::Pan::Pan(std::weak_ptr<View> touched, Point start,
                 std::vector<std::shared_ptr<PanGestureRecognizer>> recognizers)
    : touched_(std::move(touched)), start_(start), recognizers_(std::move(recognizers)) {}

void Driver::Pan::step(GestureState state) {
    // The translation counts from the start, not from the previous move: a start of 10,20 with
    // translations of 5,0 and then 8,0 touches 15,20 and then 18,20.
    const Touch touch = touchOn(touched_, {start_.x + translation_.x, start_.y + translation_.y});
    for (const auto& recognizer : recognizers_) {
        const bool takesPart = state == GestureState::began ? recognizer->isEnabled() : inProgress(*recognizer);
        if (takesPart) recognizer->drive(state, touch, translation_, velocity_);
    }
}

Driver::Pan& Driver::Pan::move(Point translation, Point velocity) {
    translation_ = translation;
    velocity_ = velocity;
    // std::exchange returns the old flag while setting it, so the first move sees false and sends
    // began, and later moves send changed.
    step(std::exchange(moved_, true) ? GestureState::changed : GestureState::began);
    return *this;
}

void Driver::Pan::end() { step(GestureState::ended); }

void Driver::Pan::cancel() { step(GestureState::cancelled); }

Driver::Pan Driver::pan(View& view, Point start) {
    requireShown(view);
    // Nothing is driven yet; the recognisers are looked up now, so a view without a pan recogniser
    // throws here and not at the first move.
    return Pan(view.weak_from_this(), start, recognizersFor<PanGestureRecognizer>(view));
}

// Unlike the touch gestures, this and escape() make no requireShown() check.
bool Driver::activate(View& view) { return view.accessibilityActivate(); }

bool Driver::escape(View& view) { return view.accessibilityPerformEscape(); }

bool Driver::accessibilityScroll(AccessibilityScrollDirection direction) {
    auto focused = scope_.app().accessibility().focusedElement();
    // With nothing focused the loop starts at null and the answer is false.
    for (auto view = focused ? focused->container() : nullptr; view; view = view->superview()) {
        auto* controller = internal::controllerOf(*view);
        if (controller && controller->accessibilityScroll(direction)) return true;
    }
    return false;
}

}  // namespace platform::ui::testing
