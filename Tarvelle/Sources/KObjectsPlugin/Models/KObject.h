// One object type of the org as the object type list shows it: API name, labels and whether it has
// layouts and keeps recently viewed records. `name` identifies a row and is the external id in the store.
//
// JSON: an object with exactly "name", "label", "labelPlural", "layoutable", "mruEnabled"; all five are
// required when reading (other keys are ignored). KObjectResponse is the answer of "v58.0/kobjects":
// {"kobjects": [...]}, other keys ignored.
//
// Thread safety: value types.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Tarvelle/Export.h"

#include <string>
#include <vector>

namespace tarvelle {

struct TARVELLE_EXPORT KObject {
    std::string name;
    std::string label;
    std::string labelPlural;
    bool layoutable = false;
    bool mruEnabled = false;

    bool operator==(const KObject&) const = default;
    // The record's text form for log lines.
    std::string description() const;
};

TARVELLE_EXPORT void to_json(platform::foundation::JSON& json, const KObject& kobject);
// Throws nlohmann::json::exception when a key is missing or of another kind.
TARVELLE_EXPORT void from_json(const platform::foundation::JSON& json, KObject& kobject);

struct TARVELLE_EXPORT KObjectResponse {
    std::vector<KObject> kobjects;

    // Reads the body. Throws nlohmann::json::exception for text that is not JSON, nests deeper than
    // kMaxJSONDepth or is of another shape.
    static KObjectResponse decode(const std::string& body);
};

}  // namespace tarvelle

template <>
struct std::hash<tarvelle::KObject> {
    std::size_t operator()(const tarvelle::KObject& kobject) const noexcept;
};
