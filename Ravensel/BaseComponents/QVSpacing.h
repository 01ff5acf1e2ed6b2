// The scale of gaps between the pieces of a layout page, and the two directions a gap runs in. The raw
// value of a QVSpacing is its size in points.
//
// Thread safety: values and pure functions.
#pragma once

#include "Ravensel/Export.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ravensel {

enum class QVSpacingOrientation : std::uint8_t { horizontal, vertical };

// "horizontal", "vertical".
RAVENSEL_EXPORT std::string_view rawValue(QVSpacingOrientation orientation);
// The orientation whose raw text is `text` (exact case), or nothing.
RAVENSEL_EXPORT std::optional<QVSpacingOrientation> qvSpacingOrientationFromRawValue(std::string_view text);

enum class QVSpacing : std::uint8_t {
    none = 0,
    xxxsmall = 2,
    xxsmall = 4,
    xsmall = 8,
    small = 12,
    medium = 16,
    large = 24,
    xlarge = 32,
    xxlarge = 48
};

// Every case, from none to xxlarge.
RAVENSEL_EXPORT const std::array<QVSpacing, 9>& allQVSpacingCases();
// The size in points.
RAVENSEL_EXPORT int rawValue(QVSpacing spacing);
// The case of `points`; nothing for any number that is not one of the nine sizes.
RAVENSEL_EXPORT std::optional<QVSpacing> qvSpacingFromRawValue(std::int64_t points);
// The case's name in lower case: "none", "xxxsmall", ..., "xxlarge".
RAVENSEL_EXPORT std::string_view caseName(QVSpacing spacing);
// The first case, in allQVSpacingCases() order, whose name equals `text` exactly (case-sensitive); nothing
// otherwise, also for the digits of a size.
RAVENSEL_EXPORT std::optional<QVSpacing> qvSpacingEnumFromString(std::string_view text);

}  // namespace ravensel
