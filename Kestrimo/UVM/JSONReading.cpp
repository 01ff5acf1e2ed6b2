/*
 * Turns lookups in a parsed JSON tree into either a checked value or an exception that says where
 * the value sits. Lookups go through member, type checks through the expect functions, and a
 * failed type check ends in mismatch, which picks the error kind. The required and optional
 * readers combine the two, extending the container's path by the key so that the error points at
 * the member rather than its container. No state is kept between calls.
 */
#include "Kestrimo/UVM/JSONReading.h"

#include "Kestrimo/UVM/DecodingError.h"
#include "Kestrimo/UVM/UVMError.h"
#include "Platform/Foundation/JSON.h"

#include <cmath>

namespace kestrimo::jsonreading {

namespace {

std::string typeName(const JSON& value) {
    switch (value.type()) {
        case JSON::value_t::null: return "null";
        case JSON::value_t::object: return "an object";
        case JSON::value_t::array: return "an array";
        case JSON::value_t::string: return "a string";
        case JSON::value_t::boolean: return "a boolean";
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
        case JSON::value_t::number_float: return "a number";
        default: return "another value";
    }
}

// Null is tested first, so a null is reported as valueNotFound whatever type was expected. It
// never returns, which lets expectInteger end with a call to it and no return statement.
[[noreturn]] void mismatch(const JSON& value, const CodingPath& path, const char* expected) {
    if (value.is_null()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, path.keys(),
                            std::string("Expected ") + expected + " but found null instead.");
    }
    throw DecodingError(DecodingError::Kind::typeMismatch, path.keys(),
                        std::string("Expected to decode ") + expected + " but found " + typeName(value) + " instead.");
}

}  // namespace

JSON parse(const platform::foundation::Data& data) {
    auto parsed = platform::foundation::parseJSON(data);
    if (!parsed) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, {}, "The given data was not valid JSON.");
    }
    return std::move(*parsed);
}

CodingPath appending(const CodingPath& path, const std::string& key) { return CodingPath(path, JSONCodingKeys(key)); }

// The cast selects the integer constructor of JSONCodingKeys, so index 3 is kept both as the text
// "3" and as the number 3.
CodingPath appending(const CodingPath& path, std::size_t index) {
    return CodingPath(path, JSONCodingKeys(static_cast<std::int64_t>(index)));
}

// The pointer refers into `object`, so it is usable only while that object lives and the member
// stays in place.
const JSON* member(const JSON& object, const std::string& key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool isAbsentOrNull(const JSON& object, const std::string& key) {
    const auto* value = member(object, key);
    return value == nullptr || value->is_null();
}

const JSON& expectObject(const JSON& value, const CodingPath& path) {
    if (!value.is_object()) mismatch(value, path, "a dictionary");
    return value;
}

const JSON& expectArray(const JSON& value, const CodingPath& path) {
    if (!value.is_array()) mismatch(value, path, "an array");
    return value;
}

std::string expectString(const JSON& value, const CodingPath& path) {
    if (!value.is_string()) mismatch(value, path, "a string");
    return value.get<std::string>();
}

std::int64_t expectInteger(const JSON& value, const CodingPath& path) {
    if (auto integer = exactInteger(value)) return *integer;
    mismatch(value, path, "an integer");
}

const JSON& requiredMember(const JSON& object, const std::string& key, const CodingPath& objectPath) {
    const auto* value = member(object, key);
    if (value == nullptr) {
        throw DecodingError(DecodingError::Kind::keyNotFound, appending(objectPath, key).keys(),
                            "No value associated with key \"" + key + "\".");
    }
    // Refusing null here means that requiredString meets only a wrong type afterwards, never a
    // null.
    if (value->is_null()) mismatch(*value, appending(objectPath, key), "a value");
    return *value;
}

std::string requiredString(const JSON& object, const std::string& key, const CodingPath& objectPath) {
    return expectString(requiredMember(object, key, objectPath), appending(objectPath, key));
}

std::optional<std::string> optionalString(const JSON& object, const std::string& key, const CodingPath& objectPath) {
    if (isAbsentOrNull(object, key)) return std::nullopt;
    // The check above has ruled out a missing member, so the pointer can be dereferenced.
    return expectString(*member(object, key), appending(objectPath, key));
}

const JSON& requiredLayoutMember(const JSON& object, const std::string& key) {
    const auto* value = member(object, key);
    if (value == nullptr || value->is_null()) throw UVMError::missingRequiredKey("definition");
    return *value;
}

std::optional<std::int64_t> exactInteger(const JSON& value) {
    // Unsigned numbers are left to the next branch, because they need a range check before the
    // conversion.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        // 9223372036854775807 passes, while 9223372036854775808 gives nothing instead of wrapping
        // to a negative number.
        if (unsignedValue <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(unsignedValue);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // [-2^63, 2^63): both bounds are exact doubles.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
            number < 9223372036854775808.0) {
            // The range test has to precede this cast, since converting an out-of-range double is
            // undefined behaviour. 7.0 gives 7, 7.5 fails the trunc comparison, and 2^63 itself is
            // refused by the strict upper bound.
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

}  // namespace kestrimo::jsonreading
