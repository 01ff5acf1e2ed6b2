/*
 * Converts between parsed JSON and free-form values by mutual recursion: a container walks its
 * entries and hands them to a per-value helper, which calls back for nested containers. The keyed
 * forms find the member and check its type, then pass it to the unkeyed forms, which take no path
 * and rely on that check. Reading drops nulls and treats numbers differently in objects and
 * arrays. Writing carries the coding path down, so that a host object at any depth can be reported
 * with its place.
 */
#include "Kestrimo/UVM/FreeJSONCoding.h"

#include "Kestrimo/UVM/EncodingError.h"
#include "Kestrimo/UVM/JSONReading.h"
#include "Platform/Foundation/JSON.h"

namespace kestrimo {

namespace jr = jsonreading;

namespace {

using JSON = platform::foundation::JSON;
using CodingPath = FreeJSONCoding::CodingPath;

// The reading of an object member; nothing for a member no reading accepts (null).
std::optional<FreeJSONValue> memberValue(const JSON& value) {
    if (value.is_boolean()) return FreeJSONValue(value.get<bool>());
    if (value.is_string()) return FreeJSONValue(value.get<std::string>());
    // Must come before the general number test, which would accept integers too and turn them into
    // doubles: 7.0 becomes the integer 7 here, while 1.5 falls through to the next line.
    if (auto integer = jr::exactInteger(value)) return FreeJSONValue(*integer);
    if (value.is_number()) return FreeJSONValue(value.get<double>());
    if (value.is_object()) return FreeJSONValue(FreeJSONCoding::decodeObject(value));
    if (value.is_array()) return FreeJSONValue(FreeJSONCoding::decodeArray(value));
    return std::nullopt;
}

// The reading of an array element: every number is a double.
std::optional<FreeJSONValue> elementValue(const JSON& value) {
    // The caller leaves out an element that reads as nothing, so later elements move down.
    if (value.is_null()) return std::nullopt;
    if (value.is_boolean()) return FreeJSONValue(value.get<bool>());
    if (value.is_number()) return FreeJSONValue(value.get<double>());
    if (value.is_string()) return FreeJSONValue(value.get<std::string>());
    if (value.is_object()) return FreeJSONValue(FreeJSONCoding::decodeObject(value));
    if (value.is_array()) return FreeJSONValue(FreeJSONCoding::decodeArray(value));
    return std::nullopt;
}

JSON encodeValue(const FreeJSONValue& value, const CodingPath& valuePath) {
    // The test is for the presence of a boolean, not its value, so false is written as false and
    // does not fall through.
    if (auto flag = value.boolValue()) return *flag;
    if (auto integer = value.intValue()) return *integer;
    if (const auto* text = value.stringValue()) return *text;
    if (auto number = value.doubleValue()) return *number;
    if (const auto* object = value.objectValue()) return FreeJSONCoding::encodeObject(*object, valuePath);
    if (const auto* array = value.arrayValue()) return FreeJSONCoding::encodeArray(*array, valuePath);
    if (value.isNull()) return nullptr;
    // Relies on a host object being the one kind left, as the pointer is not checked; a new value
    // kind needs its own branch above. The full key list is built at this point and not during the
    // descent.
    throw EncodingError(value.hostObject()->object, valuePath.keys());
}

}  // namespace

FreeJSONObject FreeJSONCoding::decodeObject(const JSON& container, const std::string& key,
                                            const CodingPath& codingPath) {
    // The type check reports the member's own path, while the lookup gets the container's path and
    // the key separately.
    const auto path = jr::appending(codingPath, key);
    return decodeObject(jr::expectObject(jr::requiredMember(container, key, codingPath), path));
}

std::optional<FreeJSONObject> FreeJSONCoding::decodeObjectIfPresent(const JSON& container, const std::string& key,
                                                                    const CodingPath& codingPath) {
    // Tests for absence alone. A null member counts as present and goes on to the strict read,
    // which throws.
    if (jr::member(container, key) == nullptr) return std::nullopt;
    return decodeObject(container, key, codingPath);
}

FreeJSONArray FreeJSONCoding::decodeArray(const JSON& container, const std::string& key, const CodingPath& codingPath) {
    const auto path = jr::appending(codingPath, key);
    return decodeArray(jr::expectArray(jr::requiredMember(container, key, codingPath), path));
}

FreeJSONObject FreeJSONCoding::decodeObject(const JSON& object) {
    FreeJSONObject result;
    for (const auto& [key, value] : object.items()) {
        // Null members are skipped, so the result can have fewer entries than the input.
        if (auto read = memberValue(value)) result.emplace(key, std::move(*read));
    }
    return result;
}

FreeJSONArray FreeJSONCoding::decodeArray(const JSON& array) {
    FreeJSONArray result;
    for (const auto& element : array) {
        if (auto read = elementValue(element)) result.push_back(std::move(*read));
    }
    return result;
}

// The path given here already ends with the element's index, unlike the keyed forms, which append
// the key themselves.
FreeJSONObject FreeJSONCoding::decodeObjectElement(const JSON& element, const CodingPath& elementPath) {
    return decodeObject(jr::expectObject(element, elementPath));
}

void FreeJSONCoding::encodeObject(JSON& container, const std::string& key, const FreeJSONObject& value,
                                  const CodingPath& codingPath) {
    // The right side is evaluated first, so if a host object makes encoding throw, the container
    // has not been touched.
    container[key] = encodeObject(value, jr::appending(codingPath, key));
}

void FreeJSONCoding::encodeArray(JSON& container, const std::string& key, const FreeJSONArray& value,
                                 const CodingPath& codingPath) {
    container[key] = encodeArray(value, jr::appending(codingPath, key));
}

JSON FreeJSONCoding::encodeObject(const FreeJSONObject& value, const CodingPath& codingPath) {
    // Starting from an explicit object makes an empty input write {} and not null.
    JSON object = JSON::object();
    // The temporary path lives until the end of the statement, long enough for the nested calls
    // that link to it.
    for (const auto& [key, entry] : value) object[key] = encodeValue(entry, jr::appending(codingPath, key));
    return object;
}

JSON FreeJSONCoding::encodeArray(const FreeJSONArray& value, const CodingPath& codingPath) {
    JSON array = JSON::array();
    for (std::size_t index = 0; index < value.size(); ++index) {
        array.push_back(encodeValue(value[index], jr::appending(codingPath, index)));
    }
    return array;
}

void FreeJSONCoding::encodeObjectElement(JSON& array, const FreeJSONObject& value, const CodingPath& arrayPath) {
    // The size is read before the push, so it is the index the new element will have: 2 for an
    // array that holds two.
    array.push_back(encodeObject(value, jr::appending(arrayPath, array.size())));
}

}  // namespace kestrimo
