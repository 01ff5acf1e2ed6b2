// The bridge's value coding between C++ types and JSON, shared by bound methods, callbacks and the
// script value coders.
//
// Encoding uses to_json; an empty std::optional (and std::monostate) encodes as nothing, which script
// sees as undefined. Decoding uses from_json; nothing (undefined) and null decode as an empty optional,
// while a non-optional type needs a value. Records give to_json/from_json under their keys; absent
// optional members decode as absent (see Platform/Foundation/JSON.h). An integer, also inside a list,
// decodes only from a JSON integer within its type's range (Platform/Foundation/JSONInteger.h): 1.9,
// 256 for a byte, -1 for an unsigned type and true all fail to decode rather than arrive changed.
//
// Thread safety: free functions.
#pragma once

#include "Outside/Cumulex/CumulexError.h"
#include "Outside/Cumulex/Export.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONInteger.h"

#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace outside::cumulex {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Whether T is an integer or a list (of lists) of integers, which decode by the integer rule.
template <class T>
struct HoldsIntegers : std::bool_constant<platform::foundation::JSONInteger<T>> {};
template <class T>
struct HoldsIntegers<std::vector<T>> : HoldsIntegers<T> {};

// Whether T has a `std::string toJSONText(const T&)` found by argument-dependent lookup: the text
// toJSONString(JSON(value)) gives, written without building the JSON value.
template <class T, class = void>
struct HasJSONText : std::false_type {};
template <class T>
struct HasJSONText<T, std::void_t<decltype(std::string(toJSONText(std::declval<const T&>())))>> : std::true_type {};

// Whether T has a `std::optional<T> fromJSONText(std::string_view, std::type_identity<T>)` found by
// argument-dependent lookup: T read straight from JSON text, or nothing to have the parsed value decoded
// instead (which then reports any failure).
template <class T, class = void>
struct HasJSONTextReader : std::false_type {};
template <class T>
struct HasJSONTextReader<T, std::void_t<decltype(std::optional<T>(
                                fromJSONText(std::declval<std::string_view>(), std::type_identity<T>())))>>
    : std::true_type {};

// The text of a decoding failure without the JSON library's "[json.exception...] " prefix.
OUTSIDE_CUMULEX_EXPORT std::string decodingFailureText(const std::exception& error);

template <class T>
std::optional<platform::foundation::JSON> encodeValue(const T& value) {
    if constexpr (IsOptional<T>::value) {
        if (!value) return std::nullopt;
        return encodeValue(*value);
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        return std::nullopt;
    } else {
        return platform::foundation::JSON(value);
    }
}

// Throws CumulexError (decodingFailed) when `json` does not fit T.
template <class T>
T decodePresentValue(const platform::foundation::JSON& json) {
    if constexpr (platform::foundation::JSONInteger<T>) {
        auto value = platform::foundation::integerValue<T>(json);
        if (!value) {
            throw CumulexError(CumulexError::Code::decodingFailed,
                               "type must be an integer from " + std::to_string(+std::numeric_limits<T>::min()) +
                                   " to " + std::to_string(+std::numeric_limits<T>::max()) + ", but is " + json.dump());
        }
        return *value;
    } else if constexpr (HoldsIntegers<T>::value) {
        if (!json.is_array()) {
            throw CumulexError(CumulexError::Code::decodingFailed,
                               std::string("type must be array, but is ") + json.type_name());
        }
        T values;
        values.reserve(json.size());
        for (const auto& element : json) values.push_back(decodePresentValue<typename T::value_type>(element));
        return values;
    } else {
        try {
            return json.template get<T>();
        } catch (const std::exception& error) {
            throw CumulexError(CumulexError::Code::decodingFailed, decodingFailureText(error));
        }
    }
}

// Throws CumulexError (decodingFailed) when `json` does not fit T.
template <class T>
T decodeValue(const std::optional<platform::foundation::JSON>& json) {
    if constexpr (IsOptional<T>::value) {
        if (!json || json->is_null()) return std::nullopt;
        return decodeValue<typename T::value_type>(json);
    } else {
        if (!json) throw CumulexError(CumulexError::Code::decodingFailed, "the value is missing");
        return decodePresentValue<T>(*json);
    }
}

// As decodeValue for the value that `text` (accepted by parseJSON) holds; a type with a text reader reads
// the text directly. Throws CumulexError (decodingFailed) when the value does not fit T.
template <class T>
T decodeText(const std::string& text) {
    if constexpr (HasJSONTextReader<T>::value) {
        if (auto read = fromJSONText(std::string_view(text), std::type_identity<T>())) return std::move(*read);
    }
    return decodeValue<T>(platform::foundation::parseJSON(text));
}

}  // namespace outside::cumulex
