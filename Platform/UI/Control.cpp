/*
 * Keeps registered closures in a list and runs those whose event mask matches a sent event; the
 * state setters just store their flag.
 */
#include "Platform/UI/Control.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {


void Control::addAction(ControlEvents events, Action action, std::string actionName) {
    DISPATCH_ASSERT_MAIN_THREAD();
    actions_.push_back({events, std::move(action), std::move(actionName)});
}

void Control::sendActions(ControlEvents event) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const auto registered = actions_;  // an action may add others; they wait for the next event
    for (const auto& registration : registered) {
        // Any shared bit matches: a mask of touchDown and valueChanged is 4097, and 4097 & 4096 is
        // nonzero. An action runs once per registration, so adding it twice runs it twice.
        if (uint32_t(registration.events) & uint32_t(event)) registration.action(*this, event);
    }
}

void Control::setEnabled(bool enabled) {
    DISPATCH_ASSERT_MAIN_THREAD();
    enabled_ = enabled;
}

void Control::setSelected(bool selected) {
    DISPATCH_ASSERT_MAIN_THREAD();
    selected_ = selected;
}

void Control::setHighlighted(bool highlighted) {
    DISPATCH_ASSERT_MAIN_THREAD();
    highlighted_ = highlighted;
}

}  // namespace platform::ui
