// The environment traits a view or controller is shown with (size classes, idiom, scale, direction).
// A window holds them; its views and controllers read the window's.
//
// Thread safety: a value; any thread.
#pragma once

#include <cstdint>

namespace platform::ui {

enum class SizeClass : uint8_t { unspecified, compact, regular };
enum class Idiom : uint8_t { phone, pad, other };
enum class LayoutDirection : uint8_t { leftToRight, rightToLeft };

struct TraitCollection {
    SizeClass horizontal = SizeClass::compact, vertical = SizeClass::regular;
    Idiom idiom = Idiom::phone;
    double displayScale = 3;
    LayoutDirection direction = LayoutDirection::leftToRight;
    bool operator==(const TraitCollection&) const = default;
};

}  // namespace platform::ui
