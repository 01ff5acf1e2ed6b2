// Tracing context of one request or adapter call: the root activity and trace identifiers that the
// record-data library attaches to its own telemetry.
//
// Coded as an object with the keys "rootId", "isRootActivitySampled" and "traceId", each written only
// when present; decoding takes missing or null members as absent and ignores unknown keys.
//
// Thread safety: a plain value.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>

namespace dastrel {

struct DASTREL_EXPORT ObservabilityContext {
    std::optional<std::string> rootId;
    std::optional<bool> isRootActivitySampled;
    std::optional<std::string> traceId;

    bool operator==(const ObservabilityContext&) const = default;

    platform::foundation::JSON toJSON() const;

    // Throws nlohmann::json::exception when `json` is no object or a member has the wrong kind.
    static ObservabilityContext fromJSON(const platform::foundation::JSON& json);
};

// nlohmann::json hooks, so the record nests inside other coded records.
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const ObservabilityContext& context);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, ObservabilityContext& context);

}  // namespace dastrel
