#include "Platform/UI/Control.h"

#include "Platform/UI/Internal/MainThread.h"

namespace platform::ui {

using internal::requireMainThread;

void Control::addAction(ControlEvents events, Action action, std::string actionName) {
    requireMainThread();
    actions_.push_back({events, std::move(action), std::move(actionName)});
}

void Control::sendActions(ControlEvents event) {
    requireMainThread();
    const auto registered = actions_;  // an action may add others; they wait for the next event
    for (const auto& registration : registered) {
        if (uint32_t(registration.events) & uint32_t(event)) registration.action(*this, event);
    }
}

void Control::setEnabled(bool enabled) {
    requireMainThread();
    enabled_ = enabled;
}

void Control::setSelected(bool selected) {
    requireMainThread();
    selected_ = selected;
}

void Control::setHighlighted(bool highlighted) {
    requireMainThread();
    highlighted_ = highlighted;
}

}  // namespace platform::ui
