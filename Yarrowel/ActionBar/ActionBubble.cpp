/*
 * Switches the bubble between a blue and a clear background, setting the idle flag in the same
 * step so that the two agree.
 */
#include "Yarrowel/ActionBar/ActionBubble.h"

namespace yarrowel {

namespace ui = platform::ui;

namespace {

// Dividing by 255.0 keeps the fractions; with integers, 112 / 255 would be 0.
ui::Color bubbleBlue() { return ui::Color(0, 112 / 255.0, 210 / 255.0, 1); }

}  // namespace

ActionBubble::ActionBubble(ui::Rect frame) : View(frame), identitySize_(frame.size) {}

void ActionBubble::didInit() {
    View::didInit();
    setBackgroundColor(bubbleBlue());
}

void ActionBubble::normalMode() {
    inIdleMode_ = false;
    setBackgroundColor(bubbleBlue());
}

void ActionBubble::idleMode() {
    inIdleMode_ = true;
    setBackgroundColor(ui::Color::clear());
    layer().setBorderWidth(0);
}

void ActionBubble::layoutSubviews() {
    layer().setCornerRadius(20);
    View::layoutSubviews();
}

}  // namespace yarrowel
