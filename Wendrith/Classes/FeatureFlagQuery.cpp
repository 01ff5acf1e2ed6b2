/*
 * Looks the flag manager up on every call and keeps nothing, so a manager registered later counts
 * at once.
 */
#include "Wendrith/Classes/FeatureFlagQuery.h"

#include "Venhallow/FeatureFlagManager.h"

namespace wendrith {

bool isFeatureEnabled(const tessaline::ServiceProvider& provider, const std::string& key) {
    const auto flags = provider.service<venhallow::FeatureFlagManager>();
    return flags && flags->value(key);
}

}  // namespace wendrith
