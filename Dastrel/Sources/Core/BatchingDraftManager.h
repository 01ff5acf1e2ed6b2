// The draft manager handed out before the worker is ready: it records every call in its batch and
// never calls anything; a DraftManager made from the batch replays it.
//
// A removal or metadata request for an id that already has one replaces it; the earlier callback then
// receives the later request's result. A replaced executor registration is answered at once with
// DraftManagerNativeError::unknownError("replaced by a later executor registration").
//
// The hand-over: takeBatch() moves the recorded calls out for the successor to replay; forwardTo() then
// hands the successor what was recorded since, and every later call, so that a caller that kept this
// substitute never waits for ever. Once the successor is gone, calls fail with
// DraftManagerNativeError::unknownError("The draft manager is gone") (startQueue and stopQueue do nothing).
//
// Thread safety: every operation may be called from any thread; the batch's mutex serialises the
// recording and no callback runs under it. Held by std::shared_ptr.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/DraftManagerBatch.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"

#include <memory>

namespace dastrel {

class DASTREL_EXPORT BatchingDraftManager final : public DraftManagerProtocol, public BatchingDraftManagerProtocol {
public:
    BatchingDraftManager() = default;
    BatchingDraftManager(const BatchingDraftManager&) = delete;
    BatchingDraftManager& operator=(const BatchingDraftManager&) = delete;

    std::shared_ptr<DraftManagerBatch> batching() const override { return batching_; }

    // A batch holding every call recorded so far; this one's batch keeps only the listeners, whose
    // handles a DraftManager made from the taken batch points at itself.
    std::shared_ptr<DraftManagerBatch> takeBatch();
    // From now on, hands every call to `successor`, starting with those recorded since takeBatch().
    // Calling it again points the forwarding at a newer successor.
    void forwardTo(std::weak_ptr<DraftManagerProtocol> successor);

    void getQueue(DraftStateCallback response) override;
    void removeItem(const std::string& id, DraftStateCallback completion) override;
    void replaceItem(const std::string& actionId, const std::string& withId, DraftItemCallback completion) override;
    void mergeAction(const std::string& sourceId, const std::string& targetId, DraftItemCallback completion) override;
    void setMetadata(const std::string& actionId, const DraftMetadata& metadata, DraftItemCallback completion) override;
    // Unsubscribing through the handle before the hand-over drops the listener from the batch.
    std::shared_ptr<DraftManagerUnsubscribe> registerOnChangedListener(DraftChangeListener listener) override;
    void startQueue() override;
    void stopQueue() override;
    void setExternalActionExecutor(ExternalActionExecutor executor, DraftVoidCallback completion) override;
    void addExternalAction(const std::string& targetId, const DraftMetadata& metadata,
                           DraftItemCallback completion) override;

private:
    // Runs `record` under the batch's lock while recording; afterwards calls `forward` with the
    // successor, or `gone` when it no longer exists.
    template <class Record, class Forward, class Gone>
    void route(Record record, Forward forward, Gone gone);
    static void replayOnto(DraftManagerProtocol& successor, DraftManagerBatch& batch);

    const std::shared_ptr<DraftManagerBatch> batching_ = std::make_shared<DraftManagerBatch>();
    // Guarded by the batch's mutex.
    bool forwarding_ = false;
    std::weak_ptr<DraftManagerProtocol> successor_;
};

}  // namespace dastrel
