// What a successful quick-action fetch answers: the quick actions per object API name, and whether the
// list of at least one object came from the cache.
//
// An object without an entry has no actions (it needed the network and none was configured, or its
// answer brought no data).
//
// Thread safety: a value type.
#pragma once

#include "Pellimore/Export.h"
#include "Tessaline/QuickAction.h"

#include <map>
#include <string>
#include <vector>

namespace pellimore {

struct PELLIMORE_EXPORT QuickActionFetchResult {
    bool servedFromCache = false;
    std::map<std::string, std::vector<tessaline::QuickAction>> quickActions;
};

}  // namespace pellimore
