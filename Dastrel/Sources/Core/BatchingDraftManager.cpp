/*
 * Records draft-manager calls in a shared batch until a successor takes over, then passes them on.
 * Apart from listener registration, each recorded call goes through route(), which decides under
 * the batch's mutex whether to record, forward or fail it. takeBatch() empties the requests out
 * while recording goes on; forwardTo() switches the mode for good and drains what has gathered
 * since, through replayOnto() or, with no live successor, by failing the completions. The
 * successor is called after this batch's mutex is released, so it may call back into this object.
 */
#include "Dastrel/Sources/Core/BatchingDraftManager.h"

#include "Dastrel/Sources/Core/DraftManagerNativeError.h"

namespace dastrel {

using platform::foundation::Result;

namespace {

// Both callbacks receive the result of the one request that is left.
template <class Callback>
Callback joined(Callback earlier, Callback later) {
    // An unused slot holds an empty callback, so the first request for an id is stored unwrapped.
    if (!earlier) return later;
    // The newest callback runs first: requests A, B and C on one id nest as joined(joined(A, B),
    // C) and are answered C, B, A. `result` is passed on as an lvalue, so the first callback
    // cannot move it away from the second.
    return [earlier = std::move(earlier), later = std::move(later)](auto result) {
        if (later) later(result);
        earlier(result);
    };
}

platform::foundation::ErrorPtr goneError() {
    return platform::foundation::makeError(DraftManagerNativeError::unknownError("The draft manager is gone"));
}

// T is deduced from the callback's own std::function type, so one helper serves state, item and
// void completions. An empty callback is skipped.
template <class T>
void fail(const std::function<void(Result<T>)>& callback) {
    if (callback) callback(Result<T>::failure(goneError()));
}

// Moves `listener` into `batch` under `key` and points the caller's handle there (the batch it came
// from is left by the handle's old closure, whose lock is taken after this batch's).
void moveListener(DraftManagerBatch& batch, const std::shared_ptr<DraftManagerBatch>& owner, const std::string& key,
                  const std::shared_ptr<DraftListenerSubscription>& listener) {
    // The entry and its handle change under one lock, so nobody holding this mutex finds the
    // listener listed while its handle still leads elsewhere. Assigning by key keeps a listener
    // that is already in this batch under the same key as one entry.
    std::lock_guard lock(batch.mutex);
    batch.subscriptions[key] = listener;
    listener->setUnsubscribe(listenerRemoval(owner, key));
}

}  // namespace

// Exactly one of the three callables runs for a call. That is why the callers' lambdas can capture
// the same completion by reference and each move from it, and why `gone` still finds it intact.
template <class Record, class Forward, class Gone>
void BatchingDraftManager::route(Record record, Forward forward, Gone gone) {
    std::shared_ptr<DraftManagerProtocol> successor;
    {
        std::lock_guard lock(batching_->mutex);
        // Testing the flag and recording share one critical section with the switch in
        // forwardTo(). If the lock were dropped in between, a request could land in a batch that
        // had already been drained and never be answered.
        if (!forwarding_) return record();
        // The shared pointer keeps the successor alive through the forwarded call, even if its
        // last other owner lets go meanwhile.
        successor = successor_.lock();
    }
    successor ? forward(*successor) : gone();
}

void BatchingDraftManager::getQueue(DraftStateCallback response) {
    route([&] { batching_->queueRequest.push_back(std::move(response)); },
          [&](DraftManagerProtocol& next) { next.getQueue(std::move(response)); }, [&] { fail(response); });
}

void BatchingDraftManager::removeItem(const std::string& id, DraftStateCallback completion) {
    route(
        [&] {
            auto& slot = batching_->removeRequest[id];
            // Both arguments are moved into joined() before the slot is assigned, so the old
            // callback survives inside the new one. Two removals of "a" leave one entry, and the
            // successor gets one removeItem("a").
            slot = joined(std::move(slot), std::move(completion));
        },
        [&](DraftManagerProtocol& next) { next.removeItem(id, std::move(completion)); }, [&] { fail(completion); });
}

void BatchingDraftManager::replaceItem(const std::string& actionId, const std::string& withId,
                                       DraftItemCallback completion) {
    route(
        [&] {
            // Replacements are appended, not merged by id, so repeated ones are all replayed in
            // order. The ids are copied because the caller's references need not outlive this
            // call.
            batching_->replaceRequest.push_back({actionId, withId, std::move(completion)});
        },
        [&](DraftManagerProtocol& next) { next.replaceItem(actionId, withId, std::move(completion)); },
        [&] { fail(completion); });
}

void BatchingDraftManager::mergeAction(const std::string& sourceId, const std::string& targetId,
                                       DraftItemCallback completion) {
    route(
        [&] {
            batching_->mergeRequests.push_back({sourceId, targetId, std::move(completion)});
        },
        [&](DraftManagerProtocol& next) { next.mergeAction(sourceId, targetId, std::move(completion)); },
        [&] { fail(completion); });
}

void BatchingDraftManager::setMetadata(const std::string& actionId, const DraftMetadata& metadata,
                                       DraftItemCallback completion) {
    route(
        [&] {
            auto& slot = batching_->setMetadataRequest[actionId];
            // The newest metadata replaces the earlier value whole, with no merging of fields. The
            // right-hand side is built first, so the previous callback is already moved out when
            // the pair is overwritten.
            slot = {metadata, joined(std::move(slot.second), std::move(completion))};
        },
        [&](DraftManagerProtocol& next) { next.setMetadata(actionId, metadata, std::move(completion)); },
        [&] { fail(completion); });
}

// Has no failing path, unlike the requests: without a live successor the listener goes into this
// batch, from which a later forwardTo() takes it.
std::shared_ptr<DraftManagerUnsubscribe> BatchingDraftManager::registerOnChangedListener(DraftChangeListener listener) {
    std::shared_ptr<DraftManagerProtocol> successor;
    {
        std::lock_guard lock(batching_->mutex);
        successor = successor_.lock();
    }
    if (successor) return successor->registerOnChangedListener(std::move(listener));
    return registerListener(batching_, std::move(listener));
}

void BatchingDraftManager::startQueue() {
    // Only the last state is kept: start, stop, start records true and replays as a single
    // startQueue(). An empty `started` means that neither was called.
    route([&] { batching_->started = true; }, [](DraftManagerProtocol& next) { next.startQueue(); }, [] {});
}

void BatchingDraftManager::stopQueue() {
    route([&] { batching_->started = false; }, [](DraftManagerProtocol& next) { next.stopQueue(); }, [] {});
}

void BatchingDraftManager::setExternalActionExecutor(ExternalActionExecutor executor, DraftVoidCallback completion) {
    // Carries the displaced registration out of the locked section, so that its completion is
    // called, and its executor destroyed, without the mutex held. It stays empty when the call is
    // forwarded or nothing was registered.
    std::optional<BatchExternalActionExecutor> replaced;
    route(
        [&] {
            replaced = std::exchange(batching_->externalActionExecutor,
                                     BatchExternalActionExecutor{std::move(executor), std::move(completion)});
        },
        [&](DraftManagerProtocol& next) { next.setExternalActionExecutor(std::move(executor), std::move(completion)); },
        [&] { fail(completion); });
    if (replaced && replaced->completion) {
        replaced->completion(Result<void>::failure(platform::foundation::makeError(
            DraftManagerNativeError::unknownError("replaced by a later executor registration"))));
    }
}

void BatchingDraftManager::addExternalAction(const std::string& targetId, const DraftMetadata& metadata,
                                             DraftItemCallback completion) {
    route(
        [&] {
            batching_->externalActions.push_back({targetId, metadata, std::move(completion)});
        },
        [&](DraftManagerProtocol& next) { next.addExternalAction(targetId, metadata, std::move(completion)); },
        [&] { fail(completion); });
}

std::shared_ptr<DraftManagerBatch> BatchingDraftManager::takeBatch() {
    auto taken = std::make_shared<DraftManagerBatch>();
    // One lock covers all the fields, so a concurrent call is either wholly in the taken batch or
    // wholly left for forwardTo(). The new batch needs no lock because nobody else can see it yet.
    std::lock_guard lock(batching_->mutex);
    // Cleared so that forwardTo() does not repeat it: a startQueue() made before this point, with
    // nothing after it, is replayed from the taken batch alone.
    taken->started = std::exchange(batching_->started, std::nullopt);
    taken->subscriptions = batching_->subscriptions;
    taken->queueRequest = std::exchange(batching_->queueRequest, {});
    taken->removeRequest = std::exchange(batching_->removeRequest, {});
    taken->replaceRequest = std::exchange(batching_->replaceRequest, {});
    taken->mergeRequests = std::exchange(batching_->mergeRequests, {});
    taken->setMetadataRequest = std::exchange(batching_->setMetadataRequest, {});
    taken->externalActionExecutor = std::exchange(batching_->externalActionExecutor, std::nullopt);
    taken->externalActions = std::exchange(batching_->externalActions, {});
    return taken;
}

void BatchingDraftManager::forwardTo(std::weak_ptr<DraftManagerProtocol> successor) {
    DraftManagerBatch pending;
    {
        std::lock_guard lock(batching_->mutex);
        forwarding_ = true;
        successor_ = successor;
        // The fields are swapped one by one because the batch also owns the mutex being held.
        // `pending` starts empty, so each swap leaves the recording side empty too.
        std::swap(pending.started, batching_->started);
        std::swap(pending.subscriptions, batching_->subscriptions);
        std::swap(pending.queueRequest, batching_->queueRequest);
        std::swap(pending.removeRequest, batching_->removeRequest);
        std::swap(pending.replaceRequest, batching_->replaceRequest);
        std::swap(pending.mergeRequests, batching_->mergeRequests);
        std::swap(pending.setMetadataRequest, batching_->setMetadataRequest);
        std::swap(pending.externalActionExecutor, batching_->externalActionExecutor);
        std::swap(pending.externalActions, batching_->externalActions);
    }
    if (auto next = successor.lock()) return replayOnto(*next, pending);
    // The successor had already expired, so each waiting completion is answered with an error.
    // Listeners and the start state have no completion and are dropped with `pending`.
    for (auto& callback : pending.queueRequest) fail(callback);
    for (auto& [id, callback] : pending.removeRequest) fail(callback);
    for (auto& request : pending.replaceRequest) fail(request.completion);
    for (auto& request : pending.mergeRequests) fail(request.completion);
    for (auto& [id, request] : pending.setMetadataRequest) fail(request.second);
    if (pending.externalActionExecutor) fail(pending.externalActionExecutor->completion);
    for (auto& action : pending.externalActions) fail(action.completion);
}

// Replays by kind, not in the order in which calls of different kinds were made: a
// setMetadata("a") followed by removeItem("a") goes out removal first. The lists keep their own
// order. Completions are moved out, so a batch can be replayed only once.
void BatchingDraftManager::replayOnto(DraftManagerProtocol& successor, DraftManagerBatch& batch) {
    if (batch.started) *batch.started ? successor.startQueue() : successor.stopQueue();
    // The executor is registered before the external actions are added, so the successor has been
    // given it by the time they arrive.
    if (batch.externalActionExecutor) {
        successor.setExternalActionExecutor(std::move(batch.externalActionExecutor->executor),
                                            std::move(batch.externalActionExecutor->completion));
    }
    for (auto& action : batch.externalActions) {
        successor.addExternalAction(action.targetId, action.metadata, std::move(action.completion));
    }
    // Listeners carry over only to a successor that exposes a batch of its own, and before the
    // queue requests below are sent.
    if (auto* batching = dynamic_cast<BatchingDraftManagerProtocol*>(&successor)) {
        auto owner = batching->batching();
        for (const auto& [key, listener] : batch.subscriptions) moveListener(*owner, owner, key, listener);
    }
    for (auto& request : batch.queueRequest) successor.getQueue(std::move(request));
    for (auto& [id, callback] : batch.removeRequest) successor.removeItem(id, std::move(callback));
    for (auto& request : batch.replaceRequest) {
        successor.replaceItem(request.actionId, request.withActionId, std::move(request.completion));
    }
    for (auto& request : batch.mergeRequests) {
        successor.mergeAction(request.sourceId, request.targetId, std::move(request.completion));
    }
    for (auto& [id, request] : batch.setMetadataRequest) {
        successor.setMetadata(id, request.first, std::move(request.second));
    }
}

}  // namespace dastrel
