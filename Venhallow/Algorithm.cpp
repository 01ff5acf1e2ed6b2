/*
 * Maps algorithms to their document texts and back; both functions must list the same literals for
 * a written value to read back.
 */
#include "Venhallow/Algorithm.h"

namespace venhallow {

std::string rawValue(Algorithm algorithm) {
    switch (algorithm) {
        case Algorithm::and_: return "AND";
        case Algorithm::or_: return "OR";
        case Algorithm::custom: return "custom";
    }
    // Reached only by a value outside the enumerators.
    return "AND";
}

std::optional<Algorithm> algorithmFromRawValue(std::string_view raw) {
    if (raw == "AND") return Algorithm::and_;
    if (raw == "OR") return Algorithm::or_;
    if (raw == "custom") return Algorithm::custom;
    return std::nullopt;
}

}  // namespace venhallow
