// The look of a navigation bar in one state (standard, or scrolled to the edge): background, shadow and
// title attributes. Recorded for tests and the dump; nothing is drawn.
//
// Thread safety: plain value.
#pragma once

#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <optional>

namespace platform::ui {

struct NavigationBarAppearance {
    enum class Background : uint8_t { standard, opaque, transparent };
    Background background = Background::standard;
    std::optional<Color> backgroundColor, shadowColor;
    std::optional<Image> shadowImage;
    TextAttributes titleTextAttributes, largeTitleTextAttributes;
};

}  // namespace platform::ui
