// Gesture recognisers: state machines attached to a view, driven by the test driver (there is no touch
// input). A recogniser runs its targets for each state it reaches except failed: began, changed, ended
// and cancelled for continuous gestures (pan, long press), ended alone for discrete ones (tap, swipe).
// An ended, cancelled or failed gesture keeps its state until the next one begins.
//
// Disabling a recogniser during its gesture cancels the gesture: the state becomes cancelled and the
// targets run (after the targets of the event under way, when it is disabled from one of them).
//
// Ownership: a view owns its recognisers; a recogniser refers to its view weakly and to its delegate
// weakly. Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class GestureRecognizer;
class View;

enum class GestureState : uint8_t { possible, began, changed, ended, cancelled, failed };

// A finger on the screen: the view it touches and where, in window coordinates.
struct Touch {
    std::weak_ptr<View> view;
    Point location;
};

class PLATFORM_UI_EXPORT GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // Asked as the gesture is about to begin (continuous) or be recognised (discrete); false fails it.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& /*other*/) { return false; }
    // Asked for the touch that starts a gesture; false leaves the recogniser untouched (still possible).
    virtual bool shouldReceive(GestureRecognizer&, const Touch&) { return true; }
};

class PLATFORM_UI_EXPORT GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // Adds a target; `actionName` ("onPan") is kept as data for tests and the dump.
    void addTarget(Action action, std::string actionName = {});
    const std::vector<std::string>& actionNames() const { return actionNames_; }

    GestureState state() const { return state_; }
    // The view it is attached to; null when none.
    std::shared_ptr<View> view() const { return view_.lock(); }
    // Where the last touch was, in the coordinates of `in` (null = the window).
    Point location(const View* in) const;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Whether a recognised gesture keeps the touches from the view (recorded only).
    bool cancelsTouchesInView = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate;

    // Moves the gesture to `next` for `touch` and runs the targets. From possible (or an earlier gesture's
    // end) a gesture starts: the delegate's shouldReceive, then gestureRecognizerShouldBegin on the way to
    // began (ended for discrete gestures) are asked; a refused touch changes nothing, a refused begin ends
    // in failed without running the targets. REQUIRES: enabled and attached to a view; throws
    // std::logic_error for a move the gesture cannot make (changed before began, ended twice).
    void drive(GestureState next, const Touch& touch);

    // The class name, for the dump.
    virtual std::string debugName() const;

protected:
    // Tap and swipe are recognised in one step (possible -> ended).
    virtual bool isDiscrete() const = 0;
    // Whether the state is one a new gesture starts from (possible, or an earlier gesture's end).
    bool isIdle() const;

private:
    friend class View;

    void checkMove(GestureState next) const;
    void enter(GestureState next);
    void runTargets();

    std::weak_ptr<View> view_;
    std::vector<Action> actions_;
    std::vector<std::string> actionNames_;
    GestureState state_ = GestureState::possible;
    bool enabled_ = true, runningTargets_ = false, cancelPending_ = false;
    Point location_;
};

class PLATFORM_UI_EXPORT TapGestureRecognizer : public GestureRecognizer {
public:
    int numberOfTapsRequired = 1;

protected:
    bool isDiscrete() const override { return true; }
};

class PLATFORM_UI_EXPORT SwipeGestureRecognizer : public GestureRecognizer {
public:
    enum Direction : uint8_t { right = 1, left = 2, up = 4, down = 8 };
    // The directions it recognises, a set of bits.
    uint8_t direction = right;

protected:
    bool isDiscrete() const override { return true; }
};

class PLATFORM_UI_EXPORT LongPressGestureRecognizer : public GestureRecognizer {
public:
    // Recorded: the driver's presses are held long enough and begin before the finger moves.
    Seconds minimumPressDuration{0.5};
    double allowableMovement = 10;

protected:
    bool isDiscrete() const override { return false; }
};

class PLATFORM_UI_EXPORT PanGestureRecognizer : public GestureRecognizer {
public:
    // The finger's movement since the gesture began, less what setTranslation took away. Views carry no
    // scale or rotation here, so a movement is the same in every view's coordinates.
    Point translation(const View* in) const;
    // Makes the translation read `translation` now; later movement adds to it.
    void setTranslation(Point translation, const View* in);
    // Points per second, as driven.
    Point velocity(const View* in) const;
    // drive() with the movement since the gesture began and the velocity.
    void drive(GestureState next, const Touch& touch, Point translation, Point velocity);
    using GestureRecognizer::drive;

protected:
    bool isDiscrete() const override { return false; }

private:
    Point moved_, base_, velocity_;
};

}  // namespace platform::ui
