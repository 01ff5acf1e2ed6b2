// JSON values and the coding rules that records follow.
//
// A JSON value is nlohmann::json; it also serves wherever a record holds "a value of any kind" (page
// reference attributes, instrumentation attributes). Records encode optional fields by leaving them out,
// and decode a missing or null member as absent; unknown members are ignored.
//
// Thread safety: free functions; a JSON value is safe to read from several threads at once.
#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

using JSON = nlohmann::json;
// See JSONFwd.h.
using OrderedJSON = nlohmann::ordered_json;

// The deepest nesting of objects and arrays that parsing accepts. Every document from outside is parsed
// here, so code that walks a parsed value recursively needs stack for this many levels only.
inline constexpr std::size_t kMaxJSONDepth = 256;

// Parses strict JSON (no comments, no trailing commas). Returns nothing for text that is not JSON (a NUL
// byte anywhere, a number too large for a double) or nests objects and arrays deeper than kMaxJSONDepth. When `requireContainer` is set, a top level that
// is not an object or an array is refused too, as the platform's JSON reader does without options.
PLATFORM_FOUNDATION_EXPORT std::optional<JSON> parseJSON(std::string_view text, bool requireContainer = false);

// Whether parseJSON (without `requireContainer`) accepts `text`, checked without building the value.
PLATFORM_FOUNDATION_EXPORT bool isJSON(std::string_view text);

// As parseJSON without `requireContainer`, for readers whose errors are exceptions: throws
// JSON::parse_error (a JSON::exception) for the text parseJSON refuses.
PLATFORM_FOUNDATION_EXPORT JSON parseJSONOrThrow(std::string_view text);

// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown on.
PLATFORM_FOUNDATION_EXPORT std::string toJSONString(const JSON& value);

// Writes compact JSON text piece by piece, for documents too large to build as one value first: the
// caller opens and closes containers and writes an object's members as a key, then a value or a
// container. Written with object keys in sorted order, the text is what toJSONString gives for the
// same document.
//
// REQUIRES: calls in a well-formed order (a key only directly inside an object, each followed by one
// value or container; every container closed before take()).
// Thread safety: a value for one caller.
class PLATFORM_FOUNDATION_EXPORT JSONTextWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    void value(const JSON& value);
    // Writes a string value as value(JSON(std::string(text))) would, without building the JSON value
    // for the common text (valid UTF-8 without control characters).
    void stringValue(std::string_view text);
    // The text written, leaving the writer empty.
    std::string take();

private:
    void beforeValue();

    std::string text_;
    // Per open container: whether a member was written yet.
    std::string written_;
    bool afterKey_ = false;
};

// Writes `value` under `key` only when it is present (into a JSON or an OrderedJSON object).
template <class Object, class T>
void encodeOptional(Object& object, const char* key, const std::optional<T>& value) {
    if (value) object[key] = *value;
}

// Reads an optional member: missing or null gives nothing; a member of the wrong type throws
// nlohmann::json::exception, as a required member would.
template <class T>
std::optional<T> decodeOptional(const JSON& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return it->template get<T>();
}

// The string under `key` when the member exists and is a JSON string; nothing otherwise.
PLATFORM_FOUNDATION_EXPORT std::optional<std::string> stringMember(const JSON& object, std::string_view key);

}  // namespace platform::foundation
