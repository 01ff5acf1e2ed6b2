#include "Dastrel/Sources/Core/BatchingDraftManager.h"

#include "Dastrel/Sources/Core/DraftManagerNativeError.h"

namespace dastrel {

namespace {

// Both callbacks receive the result of the one request that is left.
template <class Callback>
Callback joined(Callback earlier, Callback later) {
    if (!earlier) return later;
    return [earlier = std::move(earlier), later = std::move(later)](auto result) {
        if (later) later(result);
        earlier(result);
    };
}

}  // namespace

void BatchingDraftManager::getQueue(DraftStateCallback response) {
    std::lock_guard lock(batching_->mutex);
    batching_->queueRequest.push_back(std::move(response));
}

void BatchingDraftManager::removeItem(const std::string& id, DraftStateCallback completion) {
    std::lock_guard lock(batching_->mutex);
    auto& slot = batching_->removeRequest[id];
    slot = joined(std::move(slot), std::move(completion));
}

void BatchingDraftManager::replaceItem(const std::string& actionId, const std::string& withId,
                                       DraftItemCallback completion) {
    std::lock_guard lock(batching_->mutex);
    batching_->replaceRequest.push_back({actionId, withId, std::move(completion)});
}

void BatchingDraftManager::mergeAction(const std::string& sourceId, const std::string& targetId,
                                       DraftItemCallback completion) {
    std::lock_guard lock(batching_->mutex);
    batching_->mergeRequests.push_back({sourceId, targetId, std::move(completion)});
}

void BatchingDraftManager::setMetadata(const std::string& actionId, const DraftMetadata& metadata,
                                       DraftItemCallback completion) {
    std::lock_guard lock(batching_->mutex);
    auto& slot = batching_->setMetadataRequest[actionId];
    slot = {metadata, joined(std::move(slot.second), std::move(completion))};
}

std::shared_ptr<DraftManagerUnsubscribe> BatchingDraftManager::registerOnChangedListener(DraftChangeListener listener) {
    return registerListener(batching_, std::move(listener));
}

void BatchingDraftManager::startQueue() {
    std::lock_guard lock(batching_->mutex);
    batching_->started = true;
}

void BatchingDraftManager::stopQueue() {
    std::lock_guard lock(batching_->mutex);
    batching_->started = false;
}

void BatchingDraftManager::setExternalActionExecutor(ExternalActionExecutor executor, DraftVoidCallback completion) {
    std::optional<BatchExternalActionExecutor> replaced;
    {
        std::lock_guard lock(batching_->mutex);
        replaced = std::exchange(batching_->externalActionExecutor,
                                 BatchExternalActionExecutor{std::move(executor), std::move(completion)});
    }
    if (replaced && replaced->completion) {
        replaced->completion(platform::foundation::Result<void>::failure(platform::foundation::makeError(
            DraftManagerNativeError::unknownError("replaced by a later executor registration"))));
    }
}

void BatchingDraftManager::addExternalAction(const std::string& targetId, const DraftMetadata& metadata,
                                             DraftItemCallback completion) {
    std::lock_guard lock(batching_->mutex);
    batching_->externalActions.push_back({targetId, metadata, std::move(completion)});
}

}  // namespace dastrel
