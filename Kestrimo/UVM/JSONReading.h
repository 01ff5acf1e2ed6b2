// Checked access to the members of a parsed JSON document, for records that read themselves from JSON.
// Every failure throws a DecodingError carrying the coding path of the offending value: a missing
// member is keyNotFound, a null one valueNotFound, one of another JSON type typeMismatch.
//
// Thread safety: stateless functions.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/CodingPath.h"
#include "Kestrimo/UVM/JSONCodingKeys.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrimo::jsonreading {

using JSON = platform::foundation::JSON;
using CodingPath = kestrimo::CodingPath;

// Parses the bytes with the default (strict) reader; throws DecodingError dataCorrupted when they are
// no JSON.
KESTRIMO_EXPORT JSON parse(const platform::foundation::Data& data);

// `path` followed by a member key or an element index. REQUIRES: `path` outlives the result.
KESTRIMO_EXPORT CodingPath appending(const CodingPath& path, const std::string& key);
KESTRIMO_EXPORT CodingPath appending(const CodingPath& path, std::size_t index);

// The member, or nothing when the object has none. REQUIRES: `object` is a JSON object.
KESTRIMO_EXPORT const JSON* member(const JSON& object, const std::string& key);
// True when the member is missing or null.
KESTRIMO_EXPORT bool isAbsentOrNull(const JSON& object, const std::string& key);

// Throws unless `value` has the JSON type; `path` is the value's own path.
KESTRIMO_EXPORT const JSON& expectObject(const JSON& value, const CodingPath& path);
KESTRIMO_EXPORT const JSON& expectArray(const JSON& value, const CodingPath& path);
KESTRIMO_EXPORT std::string expectString(const JSON& value, const CodingPath& path);
// A number whose value is exactly a signed 64-bit integer.
KESTRIMO_EXPORT std::int64_t expectInteger(const JSON& value, const CodingPath& path);

// The member `key` of `object`, which must be present and not null.
KESTRIMO_EXPORT const JSON& requiredMember(const JSON& object, const std::string& key, const CodingPath& objectPath);
KESTRIMO_EXPORT std::string requiredString(const JSON& object, const std::string& key, const CodingPath& objectPath);
// Missing or null gives nothing; another type than a string throws.
KESTRIMO_EXPORT std::optional<std::string> optionalString(const JSON& object, const std::string& key,
                                                          const CodingPath& objectPath);

// The member `key` of a layout document object (UVMRoot, UVMView): when it is missing or null,
// throws UVMError::missingRequiredKey("definition") whichever member it is.
KESTRIMO_EXPORT const JSON& requiredLayoutMember(const JSON& object, const std::string& key);

// The exact signed 64-bit integer value of a JSON number, or nothing (also for non-numbers).
KESTRIMO_EXPORT std::optional<std::int64_t> exactInteger(const JSON& value);

}  // namespace kestrimo::jsonreading
