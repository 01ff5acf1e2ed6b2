// Picks an action of a bar without lifting the finger: a long press (0.25 s) on the host's view starts it,
// sliding sideways moves the bar's bubble by three times the finger's movement, lifting the finger selects
// the entry under the bubble. 100 points or more away vertically from the start the bubble rests, and a
// release then picks nothing. For each gesture the delegate names a responder: the bar, and whether the
// joystick may start.
//
// Ownership: the delegate and the responder are held weakly; the long press belongs to the host's view.
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/View.h"
#include "Yarrowel/Configuration/YarrowelAppearance.h"
#include "Yarrowel/Export.h"

#include <memory>

namespace yarrowel {

class Joystick;
class JoystickSlider;
class NativeActionBarView;

class YARROWEL_EXPORT JoystickResponder {
public:
    virtual ~JoystickResponder() = default;
    virtual std::shared_ptr<NativeActionBarView> actionBar() = 0;
    // False refuses the gesture.
    virtual bool shouldStartJoystick() = 0;
};

class YARROWEL_EXPORT JoystickDelegate {
public:
    virtual ~JoystickDelegate() = default;
    virtual std::shared_ptr<JoystickResponder> responder(Joystick& joystick) = 0;
    // Told at once when a gesture ends by lifting the finger (not when it is cancelled).
    virtual void moveDidEnd(Joystick& joystick, std::shared_ptr<JoystickResponder> responder) = 0;
};

class YARROWEL_EXPORT Joystick : public platform::ui::View, public platform::ui::GestureRecognizerDelegate {
public:
    Joystick(bool showsSlider, std::shared_ptr<const YarrowelAppearance> appearance);
    void didInit() override;

    std::weak_ptr<JoystickDelegate> delegate;
    // Attaches the long press to the view whose press starts the joystick.
    void addGestureToView(platform::ui::View& view);
    // Begins only where the touch lies in the joystick's frame less its bottom safe-area strip.
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& recognizer) override;
    bool shouldRecognizeSimultaneously(platform::ui::GestureRecognizer&, platform::ui::GestureRecognizer&) override {
        return true;
    }
    // The long press's action, once per gesture event.
    void handleLongPress(platform::ui::GestureRecognizer& recognizer);
    // Ends the move with a last step `delta`: the bar selects or lets go, and is restored (after 1 s when
    // selecting); the delegate hears of it at once.
    void finishMove(double delta);
    // The slider fills the joystick, as its constraints say.
    void layoutSubviews() override;

    const std::shared_ptr<platform::ui::LongPressGestureRecognizer>& longPress() const { return longPress_; }
    const std::shared_ptr<JoystickSlider>& slider() const { return slider_; }
    std::shared_ptr<JoystickResponder> currentResponder() const { return currentResponder_.lock(); }
    const double maxMultiplier = 25.0;
    platform::ui::Point anchorLocation() const { return anchorLocation_; }
    std::string debugName() const override { return "Joystick"; }

private:
    // The delegate's responder when it may start the joystick; none otherwise.
    std::shared_ptr<JoystickResponder> acceptedResponder();
    void beginMove(NativeActionBarView& bar, platform::ui::Point location);
    void moveOrRest(platform::ui::GestureRecognizer& recognizer, NativeActionBarView& bar, platform::ui::Point location,
                    double dx);
    // Returns the bar to its resting layout over `duration` after `delay`, and re-marks its More entry.
    void restore(const std::shared_ptr<NativeActionBarView>& bar, double duration, double delay);

    std::weak_ptr<JoystickResponder> currentResponder_;
    platform::ui::Point anchorLocation_, previousPoint_;
    double verticalDeviation_ = 0;
    std::shared_ptr<platform::ui::LongPressGestureRecognizer> longPress_;
    std::shared_ptr<JoystickSlider> slider_;
};

}  // namespace yarrowel
