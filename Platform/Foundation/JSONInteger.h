// The one rule for reading an integer of a given C++ type from JSON.
//
// Accepted: a JSON integer (written without fraction or exponent) within the type's range. Refused: a
// Boolean, a number with a fraction or exponent, an integer out of range and anything that is not a
// number. A value is never truncated, rounded or wrapped into range.
//
// Thread safety: a pure function.
#pragma once

#include "Platform/Foundation/JSON.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace platform::foundation {

template <class T>
concept JSONInteger = std::integral<T> && !std::same_as<T, bool>;

// The value of `json` as an Integer; nothing when the rule above refuses it.
template <JSONInteger Integer>
std::optional<Integer> integerValue(const JSON& json) {
    if (json.is_number_unsigned()) {
        auto value = json.get<std::uint64_t>();
        if (std::in_range<Integer>(value)) return static_cast<Integer>(value);
    } else if (json.is_number_integer()) {
        auto value = json.get<std::int64_t>();
        if (std::in_range<Integer>(value)) return static_cast<Integer>(value);
    }
    return std::nullopt;
}

// The member `key` of the object `json` as an Integer, for decoders that report errors as the JSON
// library's exceptions: JSON::out_of_range when it is missing, JSON::type_error when the rule refuses it.
template <JSONInteger Integer>
Integer integerMember(const JSON& json, const char* key) {
    const JSON& member = json.at(key);
    if (auto value = integerValue<Integer>(member)) return *value;
    throw JSON::type_error::create(302, std::string("\"") + key + "\" must be an integer in range", &json);
}

}  // namespace platform::foundation
