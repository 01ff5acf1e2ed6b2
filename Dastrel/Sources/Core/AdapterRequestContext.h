// What travels with one adapter call: cache policy, queue priority and trace context, each optional.
//
// Coded as an object with the keys "cachePolicy", "priority" and "observabilityContext"; absent fields
// are left out, never written as null, and unknown keys are ignored on decode.
//
// Thread safety: a plain value.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterRequestPriority.h"
#include "Dastrel/Sources/Core/CachePolicy.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/ObservabilityContext.h"

#include <optional>

namespace dastrel {

struct DASTREL_EXPORT AdapterRequestContext {
    std::optional<CachePolicy> cachePolicy;
    std::optional<AdapterRequestPriority> priority;
    std::optional<ObservabilityContext> observabilityContext;

    bool operator==(const AdapterRequestContext&) const = default;
};

DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const AdapterRequestContext& context);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, AdapterRequestContext& context);

}  // namespace dastrel
