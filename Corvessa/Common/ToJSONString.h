// The one JSON text helper with which the runtime writes every typed value into a store.
//
// Encodes the value with its to_json (compact, dates as seconds since 2001-01-01 00:00:00 UTC and bytes as
// Base64 where the record says so) and returns the UTF-8 text. A record whose members have a fixed order
// (the manifest) has a to_json for OrderedJSON, and its text keeps that order; other objects are written
// with their members sorted. Any failure, of the encoding or because a text in it is not valid UTF-8,
// throws JSONStringConversionError; the underlying error is dropped.
//
// Thread safety: a pure function.
#pragma once

#include "Corvessa/Common/JSONStringConversionError.h"
#include "Platform/Foundation/JSON.h"

#include <string>
#include <type_traits>

namespace corvessa {

template <class T>
std::string toJSONString(const T& value) {
    using Encoded = std::conditional_t<std::is_constructible_v<platform::foundation::OrderedJSON, const T&>,
                                       platform::foundation::OrderedJSON, platform::foundation::JSON>;
    try {
        Encoded json = value;
        return json.dump(-1, ' ', false, Encoded::error_handler_t::strict);
    } catch (const std::exception&) {
        throw JSONStringConversionError();
    }
}

}  // namespace corvessa
