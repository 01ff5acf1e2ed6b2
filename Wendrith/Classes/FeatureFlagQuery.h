// The feature-flag query the shell asks of any service provider: the value of a flag through the
// registered flag manager ("FeatureFlagManager", version 0).
//
// Thread safety: as the provider and the flag manager (both accept any thread).
#pragma once

#include "Tessaline/ServiceProvider.h"
#include "Wendrith/Export.h"

#include <string>

namespace wendrith {

// The flag manager's value for `key`; false when no flag manager is registered under its identifier or
// the service there is of another type.
WENDRITH_EXPORT bool isFeatureEnabled(const tessaline::ServiceProvider& provider, const std::string& key);

}  // namespace wendrith
