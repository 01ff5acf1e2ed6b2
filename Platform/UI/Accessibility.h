// What assistive technology and the test drivers know about a view: its label and its identifier.
// Drivers find views by identifier; the dump prints it in brackets.
//
// Thread safety: a value held by a view; main thread with its view.
#pragma once

#include <optional>
#include <string>

namespace platform::ui {

struct AccessibilityProperties {
    std::optional<std::string> label, identifier;
};

}  // namespace platform::ui
