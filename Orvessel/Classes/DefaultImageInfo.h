// How to draw a fallback icon when a fetch fails: only when `returnOnError` is set and `size` is greater
// than 0, as the design system's standard icon on `bgColor` (transparent when absent).
//
// Thread safety: a value type.
#pragma once

#include "Orvessel/Export.h"
#include "Outside/Marrowind/Color.h"

#include <cstdint>
#include <optional>

namespace orvessel {

struct ORVESSEL_EXPORT DefaultImageInfo {
    DefaultImageInfo(bool returnOnError, std::optional<outside::marrowind::Color> bgColor, std::int16_t size)
        : returnOnError(returnOnError), bgColor(bgColor), size(size) {}

    bool returnOnError;
    std::optional<outside::marrowind::Color> bgColor;
    std::int16_t size;

    bool operator==(const DefaultImageInfo&) const = default;
};

}  // namespace orvessel
