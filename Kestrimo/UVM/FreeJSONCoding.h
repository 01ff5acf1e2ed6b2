// Reading and writing free JSON values (FreeJSONValue.h) inside JSON documents.
//
// Reading an object tries, for every member: boolean, text, integer (a number whose value is exactly a
// signed 64-bit integer, written 7, 7.0 or 7e0), double, object, array; a member that none accepts
// (JSON null) is left out. Reading an array skips null elements and reads every number as a double,
// integral ones included; the other kinds as in objects, nesting kept. Neither read fails.
// Writing maps every kind to its JSON form (null to JSON null); a host object fails the write with an
// EncodingError "Invalid JSON value" whose path ends in the member's key or the element's index.
//
// `codingPath` arguments give the path of the container being read or written, for error paths.
//
// Thread safety: stateless functions.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Kestrimo/UVM/CodingPath.h"
#include "Kestrimo/UVM/JSONCodingKeys.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrimo {

class KESTRIMO_EXPORT FreeJSONCoding {
public:
    using JSON = platform::foundation::JSON;
    using CodingPath = kestrimo::CodingPath;

    FreeJSONCoding() = delete;

    // The member `key` of the object `container` as a FreeJSONObject. Throws DecodingError when the
    // member is missing (keyNotFound), null (valueNotFound) or not an object (typeMismatch).
    static FreeJSONObject decodeObject(const JSON& container, const std::string& key, const CodingPath& codingPath);
    // Nothing when the member is missing; otherwise as decodeObject (so null throws).
    static std::optional<FreeJSONObject> decodeObjectIfPresent(const JSON& container, const std::string& key,
                                                               const CodingPath& codingPath);
    // The member `key` as a FreeJSONArray; throws DecodingError when it is missing, null or not an array.
    static FreeJSONArray decodeArray(const JSON& container, const std::string& key, const CodingPath& codingPath);
    // Every member of `object`. REQUIRES: `object` is a JSON object. Never fails.
    static FreeJSONObject decodeObject(const JSON& object);
    // Every element of `array`. REQUIRES: `array` is a JSON array. Never fails.
    static FreeJSONArray decodeArray(const JSON& array);
    // One array element as a FreeJSONObject; throws DecodingError when it is not a JSON object.
    static FreeJSONObject decodeObjectElement(const JSON& element, const CodingPath& elementPath);

    // Writes `value` as a nested object (array) under `key` of the object `container`.
    // Throws EncodingError for a host object anywhere inside.
    static void encodeObject(JSON& container, const std::string& key, const FreeJSONObject& value,
                             const CodingPath& codingPath);
    static void encodeArray(JSON& container, const std::string& key, const FreeJSONArray& value,
                            const CodingPath& codingPath);
    // The JSON object (array) for `value`. Throws EncodingError for a host object anywhere inside.
    static JSON encodeObject(const FreeJSONObject& value, const CodingPath& codingPath);
    static JSON encodeArray(const FreeJSONArray& value, const CodingPath& codingPath);
    // Appends `value` as a nested object to the JSON array `array`.
    static void encodeObjectElement(JSON& array, const FreeJSONObject& value, const CodingPath& arrayPath);
};

}  // namespace kestrimo
