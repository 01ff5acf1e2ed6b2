/*
 * Runs the gesture state machine. A driven event is checked against the current state, offered to
 * the delegate if it starts a gesture, then stored as state and location before the targets run,
 * so targets read the new values. The pan variant records its movement and velocity first and then
 * takes the same path.
 */
#include "Platform/UI/GestureRecognizer.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Internal/Format.h"
#include "Platform/UI/View.h"

#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace platform::ui {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action, std::string actionName) {
    DISPATCH_ASSERT_MAIN_THREAD();
    actions_.push_back(std::move(action));
    actionNames_.push_back(std::move(actionName));
}

Point GestureRecognizer::location(const View* in) const {
    if (!in) return location_;
    // The view's zero point in window coordinates; subtracting it turns the stored window location
    // into the view's own. This accounts for an offset only, not for scale or rotation.
    const Point origin = in->convert(Point{}, nullptr);
    return {location_.x - origin.x, location_.y - origin.y};
}

void GestureRecognizer::setEnabled(bool enabled) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Only a gesture in progress is cancelled. When a target disables the recogniser during ended,
    // the state stays ended and no further run follows.
    if (enabled || (state_ != GestureState::began && state_ != GestureState::changed)) return;
    state_ = GestureState::cancelled;
    if (runningTargets_) {
        cancelPending_ = true;  // the targets of the event under way finish first
        return;
    }
    runTargets();
}

bool GestureRecognizer::isIdle() const {
    return state_ == GestureState::possible || state_ == GestureState::ended || state_ == GestureState::cancelled ||
           state_ == GestureState::failed;
}

// From idle, a discrete gesture may go to ended and a continuous one to began, and both may fail.
// So a tap driven to began throws, as does a pan driven to changed before it began.
void GestureRecognizer::checkMove(GestureState next) const {
    const bool inProgress = state_ == GestureState::began || state_ == GestureState::changed;
    bool allowed = false;
    if (isIdle()) {
        allowed = next == (isDiscrete() ? GestureState::ended : GestureState::began) || next == GestureState::failed;
    } else if (inProgress) {
        allowed = next == GestureState::changed || next == GestureState::ended || next == GestureState::cancelled ||
                  next == GestureState::failed;
    }
    if (!allowed) throw std::logic_error(debugName() + " cannot move to that state from its current one");
}

void GestureRecognizer::drive(GestureState next, const Touch& touch) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!enabled_ || view_.expired()) throw std::logic_error(debugName() + " is disabled or on no view");
    checkMove(next);
    if (isIdle()) {
        auto delegate = this->delegate.lock();
        // Returns before location_ is written, so a refused touch leaves the previous gesture's
        // state and location in place.
        if (delegate && !delegate->shouldReceive(*this, touch)) return;
        // Set before the next question so that the delegate can read the location of the starting
        // touch.
        location_ = touch.location;
        if (next != GestureState::failed && delegate && !delegate->gestureRecognizerShouldBegin(*this)) {
            state_ = GestureState::failed;
            return;
        }
    }
    location_ = touch.location;
    enter(next);
}

void GestureRecognizer::enter(GestureState next) {
    state_ = next;
    if (next != GestureState::failed) runTargets();
}

void GestureRecognizer::runTargets() {
    // A target may drop the last outside reference to this recogniser, and the members are still
    // used after the loop. It must therefore be owned by a shared_ptr.
    auto keepAlive = shared_from_this();
    runningTargets_ = true;
    const auto actions = actions_;  // a target may add another
    for (const auto& action : actions) action(*this);
    runningTargets_ = false;
    // The flag is cleared before the second run, so a cancel requested by a target is delivered
    // once. That run sees the cancelled state set in setEnabled.
    if (std::exchange(cancelPending_, false)) runTargets();
}

std::string GestureRecognizer::debugName() const { return internal::unqualifiedTypeName(typeid(*this)); }

Point PanGestureRecognizer::translation(const View*) const { return {moved_.x - base_.x, moved_.y - base_.y}; }

void PanGestureRecognizer::setTranslation(Point translation, const View*) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Moves the base, not the movement. After 30 points of movement, setting 0 makes the base 30;
    // when the driver then reports 45, the translation reads 15.
    base_ = {moved_.x - translation.x, moved_.y - translation.y};
}

Point PanGestureRecognizer::velocity(const View*) const { return velocity_; }

void PanGestureRecognizer::drive(GestureState next, const Touch& touch, Point translation, Point velocity) {
    // Must come before the base class call, which leaves the idle state and runs targets that read
    // the translation.
    if (isIdle()) base_ = {};
    moved_ = translation;
    velocity_ = velocity;
    GestureRecognizer::drive(next, touch);
}

}  // namespace platform::ui
