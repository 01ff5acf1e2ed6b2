// Pure-data modifiers that change how an element looks or reads to assistive technology, with no
// behaviour of their own: tint, the tappable shape, text case, selectable text, hidden from accessibility.
// Included by Modifiers.h.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/InputValues.h"
#include "Platform/UI/Color.h"

#include <optional>
#include <string>

namespace platform::declarative {

// The accent of controls below (a swipe button's background).
struct Tint {
    ui::Color color;
};
// The shape that takes taps (a whole row made tappable).
struct ContentShape {
    Element shape{};
};
// No case means the text as written.
struct TextCaseChoice {
    std::optional<TextCase> textCase{};
};
struct TextSelection {
    bool isEnabled = true;
};
struct AccessibilityHidden {
    bool isHidden = true;
};

// What assistive technology reads for the element in place of its texts (an icon that tells a state).
struct AccessibilityLabel {
    std::string label{};
};

}  // namespace platform::declarative
