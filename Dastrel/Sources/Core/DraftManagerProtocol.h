// Native access to the worker's queue of offline edits. Implementations: DraftManager (over the
// worker) and BatchingDraftManager (records calls until the worker is ready). Every result callback is
// called at most once (exactly once by DraftManager), on the thread the implementation names.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/CustomActionResult.h"
#include "Dastrel/Sources/Core/DraftManagerState.h"
#include "Dastrel/Sources/Core/DraftManagerUnsubscribe.h"
#include "Dastrel/Sources/Core/DraftQueueItem.h"
#include "Platform/Foundation/Result.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace dastrel {

using DraftStateCallback = std::function<void(platform::foundation::Result<DraftManagerState>)>;
using DraftItemCallback = std::function<void(platform::foundation::Result<DraftQueueItem>)>;
using DraftVoidCallback = std::function<void(platform::foundation::Result<void>)>;
using DraftChangeListener =
    std::function<void(const DraftManagerState&, DraftQueueItemOperationType, const std::optional<DraftQueueItem>&)>;
using DraftMetadata = std::map<std::string, std::string>;
// Does an external action's work and calls the completion once with its outcome.
using ExternalActionExecutor =
    std::function<void(const DraftQueueItem&, std::function<void(const CustomActionResult&)> completion)>;

class DASTREL_EXPORT DraftManagerProtocol {
public:
    virtual ~DraftManagerProtocol() = default;

    // Delivers the current queue.
    virtual void getQueue(DraftStateCallback response) = 0;
    // Removes the action `id`; delivers the queue after the removal.
    virtual void removeItem(const std::string& id, DraftStateCallback completion) = 0;
    // Replaces the action `actionId` with the action `withId`; delivers the resulting item.
    virtual void replaceItem(const std::string& actionId, const std::string& withId, DraftItemCallback completion) = 0;
    // Merges the action `sourceId` into the action `targetId`; delivers the resulting item.
    virtual void mergeAction(const std::string& sourceId, const std::string& targetId,
                             DraftItemCallback completion) = 0;
    // Sets the metadata of the action `actionId`; delivers the updated item.
    virtual void setMetadata(const std::string& actionId, const DraftMetadata& metadata,
                             DraftItemCallback completion) = 0;
    // Registers `listener` for every change event (whole state, kind, item concerned) and returns its
    // handle at once; registering delivers nothing.
    virtual std::shared_ptr<DraftManagerUnsubscribe> registerOnChangedListener(DraftChangeListener listener) = 0;
    virtual void startQueue() = 0;
    virtual void stopQueue() = 0;
    // Registers the executor of external actions, replacing an earlier one.
    virtual void setExternalActionExecutor(ExternalActionExecutor executor, DraftVoidCallback completion) = 0;
    // Queues a new external action for the record `targetId`; delivers the queued item.
    virtual void addExternalAction(const std::string& targetId, const DraftMetadata& metadata,
                                   DraftItemCallback completion) = 0;
};

}  // namespace dastrel
