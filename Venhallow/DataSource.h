// One run-time source of a feature flag: the name of a source document (for example the server's gates,
// "Tollvar"), the "/"-separated key path into it, and the last boolean read from it.
//
// JSON form: {"name": text, "keyPath": text, "value"?: boolean}; a missing or null "value" is absent and an
// absent value is left out when written.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Venhallow/Export.h"

#include <optional>
#include <string>
#include <vector>

namespace venhallow {

struct VENHALLOW_EXPORT DataSource {
    DataSource(std::string name, std::string keyPath, std::optional<bool> value)
        : name(std::move(name)), keyPath(std::move(keyPath)), value(value) {}

    // Reads a boolean out of `json` along `keyPath` (already split into components). A boolean ends the
    // walk (later components are ignored); a string decides when it is "true" or "false" in any letter
    // case; the integers 0 and 1 read as false and true; an object continues the walk with the next
    // component. Everything else, a missing key, no components or an empty object is undecided (nothing).
    static std::optional<bool> resolve(const std::vector<std::string>& keyPath, const platform::foundation::JSON& json);

    // The key path split at every "/" ("" gives one empty component).
    std::vector<std::string> keyPathComponents() const;

    bool operator==(const DataSource&) const = default;

    std::string name;
    std::string keyPath;
    std::optional<bool> value;
};

VENHALLOW_EXPORT void to_json(platform::foundation::JSON& json, const DataSource& source);
// Throws nlohmann::json::exception for a value that is not an object, a missing required member or a
// member of the wrong type.
VENHALLOW_EXPORT DataSource dataSourceFromJSON(const platform::foundation::JSON& json);

}  // namespace venhallow
