// A recently viewed record: its id, its object type's API name and its optional display name; identified
// by `id`. JSON (REST-independent, also the store entry): {"id", "type", "name"}, "name" only when present.
//
// parseMruJson reads the answer of "v58.0/ui-api/mru-list-records/<type>":
// {"records": [{"apiName": ..., "fields": {"Id": {"displayValue", "value"}, "Name": {...}}}, ...]}.
//
// Thread safety: value type and pure functions (parse errors are logged through AppLogger).
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Tarvelle/Export.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvelle {

struct TARVELLE_EXPORT MruRecord {
    static constexpr const char* JSON_FIELDS = "fields";
    static constexpr const char* JSON_APINAME = "apiName";
    static constexpr const char* JSON_DISPLAYVALUE = "displayValue";
    static constexpr const char* JSON_VALUE = "value";
    static constexpr const char* JSON_ID = "Id";
    static constexpr const char* JSON_NAME = "Name";
    static constexpr const char* kLogType = "Tarvelle/MruRecord";

    std::string id;
    std::string type;
    std::optional<std::string> name;

    bool operator==(const MruRecord&) const = default;
    std::string description() const;

    // The records of the answer `data`, in its order, from its first `maxRecords` elements (the number the
    // request asked for; a longer list is logged and cut there). Elements without an object "fields" or a
    // text "apiName" are logged by position only, never their text, and skipped. A field's text is
    // its "displayValue", else its "value", HTML-decoded; else the localized "unknown-value". `name` is
    // then percent-decoded and absent on a malformed escape.
    // Throws the reader's error for text that is not JSON or nests deeper than kMaxJSONDepth, and
    // ContentDecodingError (logged "Could not parse MRU json") when the top level is not an object with an
    // array "records".
    static std::vector<MruRecord> parseMruJson(const std::string& data, std::size_t maxRecords);
};

TARVELLE_EXPORT void to_json(platform::foundation::JSON& json, const MruRecord& record);
TARVELLE_EXPORT void from_json(const platform::foundation::JSON& json, MruRecord& record);

}  // namespace tarvelle

template <>
struct std::hash<tarvelle::MruRecord> {
    std::size_t operator()(const tarvelle::MruRecord& record) const noexcept;
};
