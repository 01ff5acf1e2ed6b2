// The modifiers that declare presentations: a sheet (with the detents its content declares), an alert and a
// confirmation dialog, each bound to a flag. The host opens one when its flag turns true and, after any close,
// sets the flag back to false (Host.h). Included by Modifiers.h.
//
// Thread safety: values; any thread. The closures run on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/PresentationValues.h"
#include "Platform/Declarative/State.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::declarative {

// `onDismiss` runs once after every close of the sheet, whatever closed it, and when the sheet is refused.
struct Sheet {
    Binding<bool> isPresented;
    std::function<void()> onDismiss;
    std::function<Element()> content;
};
// On a sheet's content: the heights it may rest at.
struct PresentationDetents {
    std::vector<Detent> detents;
};
// What an alert or a dialog shows: its actions are buttons; choosing one closes it, then runs the button's
// action. Shared, so that every modifier stays small.
struct AlertContent {
    std::string title;
    Binding<bool> isPresented;
    std::function<std::vector<Element>()> actions;
    std::function<Element()> message;
};
struct Alert {
    std::shared_ptr<const AlertContent> content;
};
struct ConfirmationDialog {
    std::shared_ptr<const AlertContent> content;
    TitleVisibility titleVisibility = TitleVisibility::automatic;
};

}  // namespace platform::declarative
