// What travels with one adapter call: cache policy, queue priority and trace context, each optional.
//
// Coded as an object with the keys "cachePolicy", "priority" and "observabilityContext"; absent fields
// are left out, never written as null, and unknown keys are ignored on decode.
//
// Thread safety: a plain value.
#pragma once

#include "Dastrel/Sources/Core/AdapterRequestPriority.h"
#include "Dastrel/Sources/Core/CachePolicy.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/ObservabilityContext.h"

#include <optional>

namespace dastrel {

struct AdapterRequestContext {
    std::optional<CachePolicy> cachePolicy;
    std::optional<AdapterRequestPriority> priority;
    std::optional<ObservabilityContext> observabilityContext;

    bool operator==(const AdapterRequestContext&) const = default;
};

void to_json(platform::foundation::JSON& json, const AdapterRequestContext& context);
void from_json(const platform::foundation::JSON& json, AdapterRequestContext& context);

}  // namespace dastrel
