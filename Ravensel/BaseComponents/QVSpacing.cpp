/*
 * Converts spacing orientations and sizes to and from their raw forms. A size has two: its number
 * of points, which is the enum's own value, and its case name. Both size lookups walk the same
 * list of cases and compare with the forward conversion.
 */
#include "Ravensel/BaseComponents/QVSpacing.h"

namespace ravensel {

std::string_view rawValue(QVSpacingOrientation orientation) {
    switch (orientation) {
        case QVSpacingOrientation::horizontal: return "horizontal";
        case QVSpacingOrientation::vertical: return "vertical";
    }
    return {};
}

std::optional<QVSpacingOrientation> qvSpacingOrientationFromRawValue(std::string_view text) {
    for (auto orientation : {QVSpacingOrientation::horizontal, QVSpacingOrientation::vertical}) {
        if (rawValue(orientation) == text) return orientation;
    }
    return std::nullopt;
}

// The single list behind both size lookups. A tenth size needs the count raised here and in the
// declaration, and its own entry.
const std::array<QVSpacing, 9>& allQVSpacingCases() {
    static constexpr std::array<QVSpacing, 9> cases{QVSpacing::none,   QVSpacing::xxxsmall, QVSpacing::xxsmall,
                                                    QVSpacing::xsmall, QVSpacing::small,    QVSpacing::medium,
                                                    QVSpacing::large,  QVSpacing::xlarge,   QVSpacing::xxlarge};
    return cases;
}

int rawValue(QVSpacing spacing) { return static_cast<int>(spacing); }

std::optional<QVSpacing> qvSpacingFromRawValue(std::int64_t points) {
    for (auto spacing : allQVSpacingCases()) {
        // Only an exact value matches; nothing is rounded to the nearest size. The comparison is
        // made in 64 bits, so 4294967296 is not cut down to 0.
        if (rawValue(spacing) == points) return spacing;
    }
    return std::nullopt;
}

std::string_view caseName(QVSpacing spacing) {
    switch (spacing) {
        case QVSpacing::none: return "none";
        case QVSpacing::xxxsmall: return "xxxsmall";
        case QVSpacing::xxsmall: return "xxsmall";
        case QVSpacing::xsmall: return "xsmall";
        case QVSpacing::small: return "small";
        case QVSpacing::medium: return "medium";
        case QVSpacing::large: return "large";
        case QVSpacing::xlarge: return "xlarge";
        case QVSpacing::xxlarge: return "xxlarge";
    }
    return {};
}

std::optional<QVSpacing> qvSpacingEnumFromString(std::string_view text) {
    for (auto spacing : allQVSpacingCases()) {
        // Case matters: "small" is found, "Small" is not.
        if (caseName(spacing) == text) return spacing;
    }
    return std::nullopt;
}

}  // namespace ravensel
