// The registry interface of the quick action service: the quick actions that the platform offers for
// records of given objects. Found under QuickActionService::serviceIdentifier().
//
// Thread safety: as the implementation states.
#pragma once

#include "Pellimore/Export.h"
#include "Pellimore/Services/QuickActionService/QuickActionFetchResult.h"
#include "Pellimore/Services/QuickActionService/QuickActionRequestType.h"
#include "Platform/Foundation/Result.h"
#include "Tessaline/Service.h"

#include <functional>
#include <string>
#include <vector>

namespace pellimore {

class PELLIMORE_EXPORT QuickActionServicing : public tessaline::Service {
public:
    using Callback = std::function<void(platform::foundation::Result<QuickActionFetchResult>)>;

    // Fetches the quick actions of each object in `objectApiNames` and calls `callback` exactly once
    // with the lists by object name, or with a failure.
    virtual void fetchQuickActions(const std::vector<std::string>& objectApiNames, QuickActionRequestType requestType,
                                   bool useCacheIfAvailable, Callback callback) = 0;
};

}  // namespace pellimore
