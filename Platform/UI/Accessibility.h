// What assistive technology and the test drivers know about a view: its label and its identifier.
// Drivers find views by identifier; the dump prints it in brackets.
//
// Thread safety: a value held by a view; main thread with its view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui {

// What kind of element assistive technology is told a view is; a set of bits.
enum class AccessibilityTraits : uint64_t { none = 0, button = 1, image = 4, staticText = 64, header = 65536 };
constexpr AccessibilityTraits operator|(AccessibilityTraits a, AccessibilityTraits b) {
    return AccessibilityTraits(uint64_t(a) | uint64_t(b));
}

// The direction of assistive technology's three-finger scroll.
enum class AccessibilityScrollDirection : uint8_t { right = 1, left, up, down, next, previous };

struct AccessibilityProperties {
    // Whether assistive technology offers it as one element.
    bool isElement = false;
    std::optional<std::string> label, identifier;
    AccessibilityTraits traits = AccessibilityTraits::none;
};

}  // namespace platform::ui
