// The calls a data service hands to its successor: recorded subscriptions, invokes, content uploads
// and the last time-to-live settings.
//
// Thread safety: a plain value, owned by one thread at a time.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterResult.h"
#include "Dastrel/Sources/Core/BatchingSubscription.h"
#include "Dastrel/Sources/Core/ContentVersionOperation.h"
#include "Dastrel/Sources/Core/MutatingWireSubscription.h"
#include "Dastrel/Sources/Core/WireSubscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dastrel {

using AdapterSubscription = BatchingSubscription<AdapterCallback, WireSubscription>;

// One recorded time-to-live call: seconds and the completion to run once the library took the value.
struct DASTREL_EXPORT TTLWrapper {
    int ttlValue = 0;
    std::function<void()> ttlCompletion;
};

struct DASTREL_EXPORT DataServiceState {
    std::vector<std::shared_ptr<AdapterSubscription>> subscriptions;
    std::vector<std::shared_ptr<MutatingWireSubscription>> mutatingSubscriptions;
    std::vector<std::shared_ptr<ContentVersionOperation>> contentVersionOperations;
    std::optional<TTLWrapper> recordTTL;
    std::optional<TTLWrapper> metadataTTL;
};

}  // namespace dastrel
