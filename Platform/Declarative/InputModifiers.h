// The modifiers of list rows and text input: swipe actions, the search field, submit actions, the text
// field's options, and a drag that blocks scrolling. Included by Modifiers.h.
//
// Thread safety: values; any thread. The closures run on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/InputValues.h"
#include "Platform/Declarative/State.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::declarative {

// Buttons revealed by swiping a row from `edge`; a full swipe runs the first one when allowed. The buttons
// are data: the host does not expand them (the driver's swipeActions() reveals them).
struct SwipeActions {
    HorizontalEdge edge = HorizontalEdge::trailing;
    bool allowsFullSwipe = true;
    std::vector<Element> buttons;
};
// A search field for the content, writing what the user types into `text`.
struct Searchable {
    Binding<std::string> text;
    SearchPlacement placement = SearchPlacement::automatic;
    std::string prompt;
};
// Runs when the user submits a text field at or below the element.
struct OnSubmit {
    std::function<void()> action;
};
struct TextFieldStyleChoice {
    TextFieldStyle style = TextFieldStyle::automatic;
};
struct KeyboardTypeChoice {
    KeyboardType type = KeyboardType::standard;
};
struct AutocorrectionDisabled {
    bool isDisabled = true;
};
struct TextInputAutocapitalization {
    Autocapitalization autocapitalization = Autocapitalization::sentences;
};
// A drag with no action that keeps the content from scrolling while it is declared.
struct BlockingDrag {
    double minimumDistance = 0;
};

}  // namespace platform::declarative
