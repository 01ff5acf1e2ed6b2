/*
 * Stands in for a data service by storing calls, and becomes a relay once forwardTo() names a
 * successor. Nearly every public call goes through route(), which picks one of three paths: record
 * into state_, forward, or answer at once because the successor is gone. Recorded work leaves
 * through takeState() or through forwardTo(), which replays it or fails it. lock_ guards state_,
 * the two plain TTL values, the forwarding flag and the weak successor, and it is released before
 * a successor or a consumer's callback is called.
 */
#include "Dastrel/Sources/Core/BatchingDataService.h"

#include "Dastrel/Sources/Core/DataServiceError.h"

#include <algorithm>

namespace dastrel {

namespace {

AdapterResult unknownFailure() {
    return AdapterResult::failure(platform::foundation::makeError(DataServiceError::unknown()));
}

// A replaced time-to-live call: its completion runs after the completion of the call that replaced it.
TTLWrapper supersede(const std::optional<TTLWrapper>& previous, int ttl, std::function<void()> completion) {
    // With nothing to run from before, the new completion is stored as it is, even when empty.
    // Otherwise the closures nest: calls with (10, a), (20, b) and (30, c) leave the value 30 and
    // a completion that runs c, then b, then a. `earlier` needs no check when it runs, because
    // this line has ruled out an empty one.
    if (!previous || !previous->ttlCompletion) return TTLWrapper{ttl, std::move(completion)};
    return TTLWrapper{ttl, [earlier = previous->ttlCompletion, completion = std::move(completion)] {
                          if (completion) completion();
                          earlier();
                      }};
}

}  // namespace

// The service must be owned by a shared_ptr, since recordSubscription() calls shared_from_this().
std::shared_ptr<BatchingDataService> BatchingDataService::create() { return std::make_shared<BatchingDataService>(); }

// Exactly one of the three closures runs, and it runs before route() returns. That is why callers
// may capture their arguments by reference and move the same callback in more than one closure.
// `record` runs with lock_ held, so it must not call a consumer's callback or another method that
// takes the lock.
template <class Record, class Forward, class Gone>
void BatchingDataService::route(Record record, Forward forward, Gone gone) {
    std::shared_ptr<DataServiceProtocol> successor;
    {
        std::lock_guard lock(lock_);
        if (!forwarding_) return record();
        // The shared_ptr taken here keeps the successor alive until forward() returns, even if its
        // last other owner lets go meanwhile.
        successor = successor_.lock();
    }
    successor ? forward(*successor) : gone();
}

void BatchingDataService::setUiApiRecordTTL(int ttl, std::function<void()> completion) {
    route(
        [&] {
            recordTTL_ = ttl;
            // The completion is stored, not run; it waits until the recorded state is replayed or
            // given up.
            state_.recordTTL = supersede(state_.recordTTL, ttl, std::move(completion));
        },
        [&](DataServiceProtocol& next) { next.setUiApiRecordTTL(ttl, std::move(completion)); },
        [&] {
            // No service is left to take the value, but the completion still runs, so a caller
            // waiting for it is not left hanging. This path reports no error.
            if (completion) completion();
        });
}

void BatchingDataService::setMetadataTTL(int ttl, std::function<void()> completion) {
    route(
        [&] {
            metadataTTL_ = ttl;
            state_.metadataTTL = supersede(state_.metadataTTL, ttl, std::move(completion));
        },
        [&](DataServiceProtocol& next) { next.setMetadataTTL(ttl, std::move(completion)); },
        [&] {
            if (completion) completion();
        });
}

void BatchingDataService::invokeAdapter(const std::string& adapterId, const std::string& config,
                                        const std::optional<AdapterRequestContext>& requestContext,
                                        AdapterCallback callback) {
    route(
        [&] {
            // The nullopt in third place marks a plain invoke; replayOnto() tests for it to choose
            // the successor's method.
            state_.mutatingSubscriptions.push_back(std::make_shared<MutatingWireSubscription>(
                adapterId, config, std::nullopt, requestContext, std::move(callback)));
        },
        [&](DataServiceProtocol& next) { next.invokeAdapter(adapterId, config, requestContext, std::move(callback)); },
        [&] { callback(unknownFailure()); });
}

void BatchingDataService::invokeAdapterForAnswer(const std::string& adapterId, const std::string& config,
                                                 const std::optional<AdapterRequestContext>& requestContext,
                                                 AdapterAnswerCallback callback) {
    // Adapts the answer callback to an AdapterCallback, the only kind a recorded call stores. A
    // call that passes through it therefore receives a result already made, and answerText() has
    // no text to give.
    auto asResult = [](AdapterAnswerCallback callback) {
        return [callback = std::move(callback)](AdapterResult result) { callback(AdapterAnswer(std::move(result))); };
    };
    route(
        [&] {
            state_.mutatingSubscriptions.push_back(std::make_shared<MutatingWireSubscription>(
                adapterId, config, std::nullopt, requestContext, asResult(std::move(callback))));
        },
        [&](DataServiceProtocol& next) {
            // Only a successor that also implements AdapterAnswerProviding can pass the library's
            // text through unread; any other is asked for a mapped result, which is then wrapped.
            if (auto* answering = dynamic_cast<AdapterAnswerProviding*>(&next)) {
                return answering->invokeAdapterForAnswer(adapterId, config, requestContext, std::move(callback));
            }
            next.invokeAdapter(adapterId, config, requestContext, asResult(std::move(callback)));
        },
        [&] { callback(AdapterAnswer(unknownFailure())); });
}

void BatchingDataService::invokeAdapterWithMetadata(const std::string& adapterId, const std::string& config,
                                                    const Metadata& metadata, AdapterCallback callback) {
    route(
        [&] {
            // This form takes no request context, so nullopt is recorded for it; the metadata
            // travels in the special operation, from which replayOnto() reads it back.
            state_.mutatingSubscriptions.push_back(std::make_shared<MutatingWireSubscription>(
                adapterId, config, SpecialOperation{SpecialOperation::SetMetadata{metadata}}, std::nullopt,
                std::move(callback)));
        },
        [&](DataServiceProtocol& next) {
            next.invokeAdapterWithMetadata(adapterId, config, metadata, std::move(callback));
        },
        [&] { callback(unknownFailure()); });
}

void BatchingDataService::invokeAdapterWithDraftToReplace(const std::string& adapterId, const std::string& config,
                                                          const std::string& draftIdToReplace,
                                                          AdapterCallback callback) {
    route(
        [&] {
            state_.mutatingSubscriptions.push_back(std::make_shared<MutatingWireSubscription>(
                adapterId, config, SpecialOperation{SpecialOperation::ReplaceDraft{draftIdToReplace}}, std::nullopt,
                std::move(callback)));
        },
        [&](DataServiceProtocol& next) {
            next.invokeAdapterWithDraftToReplace(adapterId, config, draftIdToReplace, std::move(callback));
        },
        [&] { callback(unknownFailure()); });
}

void BatchingDataService::createContentDocumentAndVersion(const CreateContentDocumentAndVersionConfig& config,
                                                          const std::optional<Metadata>& metadata,
                                                          AdapterCallback callback) {
    route(
        [&] {
            // Both kinds of upload go into this one list, so they are replayed in the order they
            // were made; the type held in `operation` tells them apart.
            state_.contentVersionOperations.push_back(
                std::make_shared<ContentVersionOperation>(config, metadata, std::move(callback)));
        },
        [&](DataServiceProtocol& next) { next.createContentDocumentAndVersion(config, metadata, std::move(callback)); },
        [&] { callback(unknownFailure()); });
}

void BatchingDataService::createContentVersion(const CreateContentVersionConfig& config,
                                               const std::optional<Metadata>& metadata, AdapterCallback callback) {
    route(
        [&] {
            state_.contentVersionOperations.push_back(
                std::make_shared<ContentVersionOperation>(config, metadata, std::move(callback)));
        },
        [&](DataServiceProtocol& next) { next.createContentVersion(config, metadata, std::move(callback)); },
        [&] { callback(unknownFailure()); });
}

std::function<void()> BatchingDataService::subscribeToAdapter(
    const std::string& adapterId, const std::string& config, const std::optional<AdapterRequestContext>& requestContext,
    AdapterCallback callback) {
    // Filled by whichever closure route() runs, so it is set by the time it is returned.
    std::function<void()> handle;
    route([&] { handle = recordSubscription(adapterId, config, requestContext, std::move(callback)); },
          [&](DataServiceProtocol& next) {
              handle = next.subscribeToAdapter(adapterId, config, requestContext, std::move(callback));
          },
          [&] {
              // The failure arrives before subscribeToAdapter() returns. The handle does nothing,
              // as there is no subscription to end, but it can still be called.
              callback(unknownFailure());
              handle = [] {};
          });
    return handle;
}

std::function<void()> BatchingDataService::recordSubscription(
    const std::string& adapterId, const std::string& config, const std::optional<AdapterRequestContext>& requestContext,
    AdapterCallback callback) {
    auto wire = WireSubscription::make(adapterId, config, requestContext,
                                       std::make_shared<platform::dispatch::OperationQueue>());
    // Both captures are weak because the wire stores this closure: a strong wire would own itself,
    // and a strong service would close a ring through state_, the subscription and the wire.
    std::weak_ptr<BatchingDataService> weak = std::static_pointer_cast<BatchingDataService>(shared_from_this());
    std::weak_ptr<WireSubscription> weakWire = wire;
    wire->setCleanupFunc([weak, weakWire] {
        auto service = weak.lock();
        auto wire = weakWire.lock();
        if (!service || !wire) return;
        // This runs when the consumer unsubscribes, not while the subscription is being recorded,
        // so lock_ is not already held by this call.
        std::lock_guard lock(service->lock_);
        auto& list = service->state_.subscriptions;
        // Matched by the identity of the wire, so of two subscriptions with the same adapter and
        // config only the right one is dropped. One that has already left state_ is not found, and
        // nothing happens.
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->unsubscribable() == wire; });
        if (it != list.end()) list.erase(it);
    });
    state_.subscriptions.push_back(std::make_shared<AdapterSubscription>(std::move(callback), wire));
    return wire->cleanupHandle();
}

std::function<void()> BatchingDataService::executeAdapter(const std::string& adapterId, const std::string& config,
                                                          const std::optional<AdapterRequestContext>& requestContext,
                                                          ExecuteCallback callback) {
    // The callback needs the handle that subscribeToAdapter() returns only after it has been given
    // the callback. This shared slot bridges the two: the callback captures it empty, and it is
    // filled below.
    auto handle = std::make_shared<std::function<void()>>();
    auto handleMutex = std::make_shared<std::mutex>();
    auto cleanup = subscribeToAdapter(adapterId, config, requestContext,
                                      [callback = std::move(callback), handle, handleMutex](AdapterResult result) {
                                          // False keeps the subscription running and waits for the
                                          // next result; true goes on to end it.
                                          if (!callback(std::move(result))) return;
                                          std::function<void()> end;
                                          {
                                              std::lock_guard lock(*handleMutex);
                                              // Copied under the mutex and called after its
                                              // release, so the unsubscribe does not run with
                                              // handleMutex held.
                                              end = *handle;
                                          }
                                          if (end) end();
                                      });
    // A result may arrive on another thread while the slot is being written, hence the same mutex
    // as in the callback.
    std::lock_guard lock(*handleMutex);
    *handle = cleanup;
    return cleanup;
}

// Recording goes on after this: forwarding_ stays false, so later calls gather in the fresh state
// until forwardTo() collects them.
DataServiceState BatchingDataService::takeState() {
    std::lock_guard lock(lock_);
    DataServiceState state = std::move(state_);
    // Needed after the move, because a moved-from optional still counts as holding a value and the
    // next TTL call would take it for an earlier one to supersede.
    state_ = DataServiceState{};
    return state;
}

void BatchingDataService::forwardTo(std::weak_ptr<DataServiceProtocol> successor) {
    DataServiceState pending;
    {
        std::lock_guard lock(lock_);
        // The flag, the successor and the recorded calls change hands under one lock. A concurrent
        // call is thus either in `pending` or sent on by route(), never both and never neither.
        forwarding_ = true;
        successor_ = successor;
        pending = std::move(state_);
        state_ = DataServiceState{};
    }
    if (auto next = successor.lock()) {
        replayOnto(*next, std::move(pending));
        return;
    }
    // The successor is already gone, so everything recorded is settled here in the order a replay
    // would use: TTL completions run, and the other callbacks receive the unknown failure.
    if (pending.recordTTL && pending.recordTTL->ttlCompletion) pending.recordTTL->ttlCompletion();
    if (pending.metadataTTL && pending.metadataTTL->ttlCompletion) pending.metadataTTL->ttlCompletion();
    for (const auto& call : pending.mutatingSubscriptions) call->callback(unknownFailure());
    for (const auto& upload : pending.contentVersionOperations) upload->callback(unknownFailure());
    for (const auto& subscription : pending.subscriptions) subscription->callback(unknownFailure());
}

// Order is kept within each kind of call but not between kinds: a subscribe recorded before an
// invoke is replayed after it. The TTL values go first, so the successor has them before the calls
// that follow.
void BatchingDataService::replayOnto(DataServiceProtocol& successor, DataServiceState state) {
    if (state.recordTTL) successor.setUiApiRecordTTL(state.recordTTL->ttlValue, state.recordTTL->ttlCompletion);
    if (state.metadataTTL) successor.setMetadataTTL(state.metadataTTL->ttlValue, state.metadataTTL->ttlCompletion);
    for (const auto& call : state.mutatingSubscriptions) {
        if (!call->specialOperation) {
            successor.invokeAdapter(call->adapterId, call->config, call->requestContext, call->callback);
        } else if (auto* metadata = std::get_if<SpecialOperation::SetMetadata>(&call->specialOperation->value)) {
            successor.invokeAdapterWithMetadata(call->adapterId, call->config, metadata->metadata, call->callback);
        } else {
            // What remains must be a ReplaceDraft. A further kind of special operation needs its
            // own branch, or std::get throws std::bad_variant_access here.
            successor.invokeAdapterWithDraftToReplace(
                call->adapterId, call->config,
                std::get<SpecialOperation::ReplaceDraft>(call->specialOperation->value).draftIdToReplace,
                call->callback);
        }
    }
    for (const auto& upload : state.contentVersionOperations) {
        if (auto* document = std::get_if<CreateContentDocumentAndVersionConfig>(&upload->operation)) {
            successor.createContentDocumentAndVersion(*document, upload->metadata, upload->callback);
        } else {
            // The same holds for uploads: anything that is not a document with its version is
            // taken to be a plain content version.
            successor.createContentVersion(std::get<CreateContentVersionConfig>(upload->operation), upload->metadata,
                                           upload->callback);
        }
    }
    // The recorded callback is handed on unchanged, so the consumer receives the successor's
    // results without subscribing again.
    for (const auto& subscription : state.subscriptions) {
        const auto& wire = subscription->unsubscribable();
        // The consumer still holds the recorded subscription's handle; it now ends the successor's.
        wire->setCleanupFunc(successor.subscribeToAdapter(wire->adapterId(), wire->config(), wire->requestContext(),
                                                          subscription->callback));
    }
}

// Read under the lock because a TTL call on another thread may be writing the value; it is empty
// until one has been recorded.
std::optional<int> BatchingDataService::recordTTL() const {
    std::lock_guard lock(lock_);
    return recordTTL_;
}

std::optional<int> BatchingDataService::metadataTTL() const {
    std::lock_guard lock(lock_);
    return metadataTTL_;
}

}  // namespace dastrel
