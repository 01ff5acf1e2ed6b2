/*
 * Copies a scalar out of the variant only when that exact alternative is active, so an integer 7
 * gives nothing from doubleValue and a double 7.0 nothing from intValue.
 */
#include "Kestrimo/UVM/FreeJSONValue.h"

namespace kestrimo {

std::optional<bool> FreeJSONValue::boolValue() const {
    if (const auto* value = std::get_if<bool>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<std::int64_t> FreeJSONValue::intValue() const {
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<double> FreeJSONValue::doubleValue() const {
    if (const auto* value = std::get_if<double>(&storage_)) return *value;
    return std::nullopt;
}

}  // namespace kestrimo
