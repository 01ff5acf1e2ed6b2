// The records the module-management bridge plugin exchanges with script, each a JSON object under
// exactly these keys; absent optional members are left out and missing or null ones read as absent,
// a missing required member fails the decoding (the bridge then does not call the method).
//   ModuleResult              {"status": integer, "data": string (optional)}
//   ModuleManagementOptions   {"instrumentationContext": O11yContext (optional)}
//   O11yContext               {"rootID", "isRootActivitySampled", "parentID"} (all optional)
//   KnownModules              {"knownModules": [string]}
//
// Thread safety: plain values.
#pragma once

#include "Corvessa/Export.h"
#include "Outside/Observability/InstrumentationContext.h"
#include "Platform/Foundation/JSONFwd.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

struct CORVESSA_EXPORT ModuleResult {
    int status = 200;
    std::optional<std::string> data;  // the module's code

    bool operator==(const ModuleResult&) const = default;
};

struct CORVESSA_EXPORT O11yContext {
    std::optional<std::string> rootID;
    std::optional<bool> isRootActivitySampled;
    std::optional<std::string> parentID;

    // The observability context: trace `rootID` (empty when absent), parent `parentID`, sampled only
    // when `isRootActivitySampled` is true.
    std::shared_ptr<const outside::observability::InstrumentationContext> instrumentationContext() const;
};

struct CORVESSA_EXPORT ModuleManagementOptions {
    std::optional<O11yContext> instrumentationContext;
};

struct CORVESSA_EXPORT KnownModules {
    std::vector<std::string> knownModules;
};

// The context of a call: that of the options' "instrumentationContext", or none.
CORVESSA_EXPORT std::shared_ptr<const outside::observability::InstrumentationContext> callContext(
    const std::optional<ModuleManagementOptions>& options);

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const ModuleResult& result);
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, ModuleResult& result);
CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const O11yContext& context);
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, O11yContext& context);
CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const ModuleManagementOptions& options);
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, ModuleManagementOptions& options);
CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const KnownModules& known);
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, KnownModules& known);

}  // namespace corvessa
