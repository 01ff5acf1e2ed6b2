// The record of draft-manager calls that a later DraftManager replays: the last start or stop, the
// change listeners, the queue reads, removals, replacements, merges, metadata requests, the last
// executor registration and the external actions.
//
// A BatchingDraftManager records every call into its batch; a DraftManager keeps only the sticky parts
// (start flag, listeners, executor) so that its successor can take them over.
//
// Thread safety: `mutex` guards every field; whoever touches the batch holds it and calls nothing
// outside while holding it. The listener functions below take the mutex themselves.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/BatchingSubscription.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dastrel {

struct DASTREL_EXPORT BatchReplaceAction {
    std::string actionId;
    std::string withActionId;
    DraftItemCallback completion;
};

struct DASTREL_EXPORT BatchMergeAction {
    std::string sourceId;
    std::string targetId;
    DraftItemCallback completion;
};

struct DASTREL_EXPORT BatchExternalAction {
    std::string targetId;
    DraftMetadata metadata;
    DraftItemCallback completion;
};

struct DASTREL_EXPORT BatchExternalActionExecutor {
    ExternalActionExecutor executor;
    DraftVoidCallback completion;
};

using DraftListenerSubscription = BatchingSubscription<DraftChangeListener, DraftManagerUnsubscribe>;

class DASTREL_EXPORT DraftManagerBatch {
public:
    DraftManagerBatch() = default;
    DraftManagerBatch(const DraftManagerBatch&) = delete;
    DraftManagerBatch& operator=(const DraftManagerBatch&) = delete;

    std::mutex mutex;

    std::optional<bool> started;
    std::map<std::string, std::shared_ptr<DraftListenerSubscription>> subscriptions;
    std::vector<DraftStateCallback> queueRequest;
    std::map<std::string, DraftStateCallback> removeRequest;
    std::vector<BatchReplaceAction> replaceRequest;
    std::vector<BatchMergeAction> mergeRequests;
    std::map<std::string, std::pair<DraftMetadata, DraftItemCallback>> setMetadataRequest;
    std::optional<BatchExternalActionExecutor> externalActionExecutor;
    std::vector<BatchExternalAction> externalActions;
};

// Records `listener` in `batch` under a new key; the returned handle ends the registration in whichever
// batch then holds it.
DASTREL_EXPORT std::shared_ptr<DraftManagerUnsubscribe> registerListener(
    const std::shared_ptr<DraftManagerBatch>& batch, DraftChangeListener listener);

// The closure that ends the registration `key` in `batch`, if the batch still exists.
DASTREL_EXPORT std::function<void()> listenerRemoval(const std::shared_ptr<DraftManagerBatch>& batch, std::string key);

// A draft manager whose batch a successor can take over.
class DASTREL_EXPORT BatchingDraftManagerProtocol {
public:
    virtual ~BatchingDraftManagerProtocol() = default;
    virtual std::shared_ptr<DraftManagerBatch> batching() const = 0;
};

}  // namespace dastrel
