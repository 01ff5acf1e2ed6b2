/*
 * Carries native calls into the script library held in dastrel_ and brings the answers back to
 * native callbacks. An invoke or a new subscription usually waits as an operation on the shared
 * priority queue, then moves to the script context's queue, where the library is called. The
 * library's answer comes back through a native function and is passed on to the serial callback
 * queue. Invokes wait in a token-keyed list and take their first answer only, while subscriptions
 * stay listed and may emit repeatedly. A repeating watchdog fails calls that stay silent too long,
 * and state given at creation is replayed in a fixed order.
 */
#include "Dastrel/Sources/Core/DataService.h"

#include "Dastrel/Sources/Core/AdapterInvokeOperation.h"
#include "Dastrel/Sources/Core/DastrelContentVersionConfig.h"
#include "Dastrel/Sources/Core/DataServiceError.h"
#include "Dastrel/Sources/Core/JSClosure.h"
#include "Dastrel/Sources/Core/SharedPriorityQueue.h"
#include "Dastrel/Sources/SqliteStore/StoreLog.h"
#include "Outside/Cumulex/JSValueEncoder.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/ScriptException.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

namespace dastrel {

using platform::dispatch::DispatchQueue;
using platform::dispatch::Duration;
using platform::dispatch::OnceCallback;
using platform::dispatch::RepeatPolicy;
using platform::foundation::JSON;
using platform::script::ScriptContext;
using platform::script::ScriptException;
using platform::script::ScriptValue;

// State of one invoke from registration to its first answer. The list, the operation's work block
// and the queued delivery share it, so it can outlive its entry in the list.
struct DataService::PendingInvoke {
    PendingInvoke(std::uint64_t token, std::string adapterId, AdapterAnswerCallback callback)
        : token(token),
          adapterId(std::move(adapterId)),
          callback(std::move(callback)),
          preparedDate(platform::dispatch::currentClock().uptime()) {}

    // Names the invoke to the native callback; never reused by the service.
    const std::uint64_t token;
    const std::string adapterId;
    const AdapterAnswerCallback callback;
    // Taken at registration, so time spent waiting in the queue counts toward the watchdog
    // timeout.
    const Duration preparedDate;
    // Weak because the operation's work block owns this object, and a strong pointer back would
    // form a cycle. It stays empty for metadata and replace-draft calls and for replayed uploads,
    // whose answers have no queue slot to release.
    std::weak_ptr<AdapterInvokeOperation> operation;
    // Runs the delivery of the first answer only: the library may answer more than once.
    const platform::dispatch::FirstAnswer firstAnswer = platform::dispatch::makeFirstAnswer();
};

// The invokes that wait for their first answer, by token.
struct DataService::PendingInvokes {
    // Taking the token and inserting the entry happen under one lock, so concurrent callers get
    // distinct tokens and the entry can be found before the library is given the token.
    std::shared_ptr<PendingInvoke> add(const std::string& adapterId, AdapterAnswerCallback callback) {
        std::lock_guard lock(mutex);
        auto pending = std::make_shared<PendingInvoke>(nextToken++, adapterId, std::move(callback));
        byToken.emplace(pending->token, pending);
        return pending;
    }
    // Returns null for a token whose invoke was already answered, which is how a second answer
    // from the library gets dropped.
    std::shared_ptr<PendingInvoke> find(std::uint64_t token) {
        std::lock_guard lock(mutex);
        auto found = byToken.find(token);
        return found == byToken.end() ? nullptr : found->second;
    }
    void remove(const PendingInvoke& pending) {
        std::lock_guard lock(mutex);
        byToken.erase(pending.token);
    }
    // Copies the pointers so the watchdog can complete invokes, which calls remove and takes this
    // mutex, without holding it during the walk. The order is that of the hash map, not of
    // registration.
    std::vector<std::shared_ptr<PendingInvoke>> all() {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<PendingInvoke>> invokes;
        for (const auto& [token, pending] : byToken) invokes.push_back(pending);
        return invokes;
    }

    // Guards both fields below. The list has its own mutex, separate from the service's lock_,
    // because the native callback shares the list and may use it after the service is gone.
    std::mutex mutex;
    // Tokens cross into script as a double, which holds whole numbers exactly up to 2^53, so a
    // count rising from 1 keeps its identity on the way back.
    std::uint64_t nextToken = 1;
    std::unordered_map<std::uint64_t, std::shared_ptr<PendingInvoke>> byToken;
};

// One shape for the three library calls, so they share enqueueInvoke and callLibrary. The metadata
// field is read only for the metadata kind and draftIdToReplace only for replaceDraft;
// requestContext reaches the library only for plain, though its priority is read for each kind.
struct DataService::InvokeRequest {
    enum class Kind { plain, metadata, replaceDraft };
    Kind kind = Kind::plain;
    std::string adapterId;
    std::string config;
    std::optional<AdapterRequestContext> requestContext;
    Metadata metadata;
    std::string draftIdToReplace;
};

namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to shared state, so callers hold logMutex for as long as they use it.
DataService::LogSink& logSink() {
    static auto* sink = new DataService::LogSink();  // never destroyed: requests still log during exit
    return *sink;
}

void writeLog(const std::string& line) {
    {
        std::lock_guard lock(logMutex());
        // A set sink replaces the store log instead of adding to it. It runs with the mutex held,
        // which keeps lines from overlapping but means a sink must not log through here or call
        // setLogSink, as std::mutex is not recursive.
        if (logSink()) return logSink()(line);
    }
    StoreLog::event(line);
}

AdapterResult failure(DataServiceError error) {
    return AdapterResult::failure(platform::foundation::makeError(std::move(error)));
}

// The one object the library passes to a subscription's native callback; anything else counts as an
// empty answer.
JSON answerObject(const std::vector<ScriptValue>& arguments) {
    if (arguments.empty()) return JSON::object();
    try {
        auto json = arguments[0].toJSON();
        if (json && json->is_object()) return std::move(*json);
    } catch (const ScriptException&) {}
    // mapResult returns its fallback for an empty object, so an unreadable emission reaches the
    // subscriber as the unknown failure rather than being dropped.
    return JSON::object();
}

AdapterAnswer unreadableAnswer(const std::string& reason) {
    return AdapterAnswer(failure(DataServiceError::executeAdapter("The adapter's answer could not be read: " + reason)));
}

// The one answer the library passes to an invoke's native callback (after its bound token), as its JSON
// text; no text when there is none (no argument, or undefined). An answer without JSON text (one the
// engine refuses to stringify: too deep, holding a cycle or a BigInt; or a function) is a failure: an
// empty success would pass for an answer that found nothing.
AdapterAnswer invokeAnswer(const std::vector<ScriptValue>& arguments) {
    // Index 0 is the bound token, so an answer needs at least two arguments. A library call of
    // callback() arrives here as (token) and gives an answer without text.
    if (arguments.size() < 2 || arguments[1].isUndefined()) return AdapterAnswer::text(std::nullopt);
    try {
        if (auto text = arguments[1].toJSONText()) return AdapterAnswer::text(std::move(text));
        return unreadableAnswer("it has no JSON form.");
    } catch (const ScriptException& exception) {
        return unreadableAnswer(exception.description());
    }
}

// A context that cannot be encoded is sent as undefined, the same as having none, so the adapter
// call still goes ahead without it.
ScriptValue serializedAdapterRequestContext(const std::optional<AdapterRequestContext>& requestContext,
                                            ScriptContext& context) {
    if (!requestContext) return ScriptValue::makeUndefined(context);
    try {
        return outside::cumulex::JSValueEncoder().encode(*requestContext, context);
    } catch (const std::exception&) {
        return ScriptValue::makeUndefined(context);
    }
}

AdapterRequestPriority priorityOf(const std::optional<AdapterRequestContext>& requestContext) {
    return requestContext && requestContext->priority ? *requestContext->priority : AdapterRequestPriority::normal;
}

// Releases the queue slot of an answered invoke. The flag is set before the check, so an operation
// still waiting is kept from starting, while one already executing is told that its adapter has
// emitted.
void finishOperation(const std::shared_ptr<DataService::PendingInvoke>& pending) {
    auto operation = pending->operation.lock();
    if (!operation) return;
    operation->setShouldNotStart(true);
    if (operation->isExecuting()) operation->adapterDidEmit();
}

// An answer callback that maps the answer for `callback`.
AdapterAnswerCallback mapping(AdapterCallback callback) {
    return [callback = std::move(callback)](AdapterAnswer answer) { callback(std::move(answer).result()); };
}

// Completes an invoke whose service is gone: on the calling thread, once.
void completeDetached(const std::shared_ptr<DataService::PendingInvoke>& pending, AdapterAnswer answer) {
    pending->firstAnswer([&] { pending->callback(std::move(answer)); });
    finishOperation(pending);
}

}  // namespace

// Turns a recorded invoke back into a request. A special operation that is not SetMetadata is
// taken as ReplaceDraft, so a further alternative in that variant needs its own branch here;
// std::get would throw on it.
DataService::InvokeRequest DataService::replayed(const MutatingWireSubscription& recorded) {
    InvokeRequest request{
        InvokeRequest::Kind::plain, recorded.adapterId, recorded.config, recorded.requestContext, {}, {}};
    if (!recorded.specialOperation) return request;
    if (auto* metadata = std::get_if<SpecialOperation::SetMetadata>(&recorded.specialOperation->value)) {
        request.kind = InvokeRequest::Kind::metadata;
        request.metadata = metadata->metadata;
    } else {
        request.kind = InvokeRequest::Kind::replaceDraft;
        request.draftIdToReplace =
            std::get<SpecialOperation::ReplaceDraft>(recorded.specialOperation->value).draftIdToReplace;
    }
    return request;
}

// An empty sink sends later lines to the store log again.
void DataService::setLogSink(LogSink sink) {
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

// The watchdog and the replay both capture weak references to the service, so they start here,
// once a shared_ptr owns it, and not in the constructor.
std::shared_ptr<DataService> DataService::create(ScriptValue dastrel, std::shared_ptr<BinaryStore> binaryStore,
                                                 DataServiceState state, double watchdogTimeout) {
    auto service = std::make_shared<DataService>(Token{}, std::move(dastrel), std::move(binaryStore), watchdogTimeout);
    service->scheduleWatchdog();
    service->replay(std::move(state));
    return service;
}

// context_ is read from the member dastrel_, since the parameter has been moved from by then. That
// makes dastrel_ a member that must be declared before context_.
DataService::DataService(Token, ScriptValue dastrel, std::shared_ptr<BinaryStore> binaryStore, double watchdogTimeout)
    : dastrel_(std::move(dastrel)),
      context_(dastrel_.context()),
      binaryStore_(std::move(binaryStore)),
      watchdogTimeout_(watchdogTimeout),
      callbackQueue_(DispatchQueue::makeSerial("com.quorvane.data.service.callback-queue")),
      adapterCallQueue_(SharedPriorityQueue::priorityQueue()),
      pendingInvokes_(std::make_shared<PendingInvokes>()) {}

DataService::~DataService() = default;

// MARK: - Watchdog

void DataService::scheduleWatchdog() {
    // Sweeps run four times per timeout but at most once a second. With a timeout of 60 the
    // interval is 15, so a silent call is reported between 60 and roughly 75 seconds after it was
    // prepared; with a timeout of 2 the interval is 1, not 0.5.
    double interval = std::max(1.0, watchdogTimeout_ / 4.0);
    std::weak_ptr<DataService> weak = self();
    DispatchQueue::global()->asyncAfter(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(interval)),
                                        [weak] {
                                            // The timer holds the service weakly, so a pending
                                            // sweep does not keep it alive, and the chain ends at
                                            // the first run that finds it gone. The next sweep is
                                            // scheduled only after this one returns, so two sweeps
                                            // of one service do not overlap.
                                            auto service = weak.lock();
                                            if (!service) return;
                                            service->sweep();
                                            service->scheduleWatchdog();
                                        });
}

// Works on copies of both lists, so no lock is held while failures are logged and delivered.
void DataService::sweep() {
    std::vector<Subscription> subscriptions;
    {
        std::lock_guard lock(lock_);
        subscriptions = subscriptions_;
    }
    std::vector<std::shared_ptr<PendingInvoke>> invokes = pendingInvokes_->all();
    const Duration now = platform::dispatch::currentClock().uptime();
    const auto timeout = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(watchdogTimeout_));
    auto logSilent = [](const std::string& adapterId) {
        writeLog("Dastrel failed to emit in a timely manner for " + adapterId + " config: <private>");
    };
    for (const auto& subscription : subscriptions) {
        // The age test comes first on purpose: markEmitted changes the subscription, and calling
        // it on one still within its time would use up the mark and suppress a later timeout
        // report.
        if (now - subscription->preparedDate < timeout || !subscription->markEmitted()) continue;
        const auto& wire = subscription->unsubscribable();
        logSilent(wire->adapterId());
        callbackQueue_->async(
            [subscription] { subscription->callback(failure(DataServiceError::executeAdapterTimeout())); });
        // Frees the slot for waiting calls. The subscription itself stays in the list, so a late
        // answer from the library still reaches its callback after the timeout failure.
        if (auto operation = subscription->takeAdapterOperation()) operation->adapterDidEmit();
    }
    // The copy comes in hash map order. Sorting by age makes the timeouts reach the serial
    // callback queue oldest first.
    std::sort(invokes.begin(), invokes.end(),
              [](const auto& a, const auto& b) { return a->preparedDate < b->preparedDate; });
    for (const auto& pending : invokes) {
        // The check for an earlier answer avoids a misleading log line; completeInvoke would
        // ignore a second answer anyway.
        if (now - pending->preparedDate < timeout || pending->firstAnswer.called()) continue;
        logSilent(pending->adapterId);
        completeInvoke(pending, failure(DataServiceError::executeAdapterTimeout()));
    }
}

// MARK: - Replay

void DataService::replay(DataServiceState state) {
    auto context = context_.lock();
    if (!context) {
        failState(std::move(state));
        return;
    }
    std::weak_ptr<DataService> weak = self();
    std::weak_ptr<ScriptContext> weakContext = context;
    // The state moves into a shared_ptr because the replay continues across several queued steps,
    // which all read this one copy.
    context->perform([weak, weakContext, state = std::make_shared<DataServiceState>(std::move(state))] {
        auto service = weak.lock();
        auto context = weakContext.lock();
        if (!service || !context) return;
        if (state->recordTTL) {
            service->setTTLOnQueue(*context, "setUiApiRecordTTL", state->recordTTL->ttlValue,
                                   state->recordTTL->ttlCompletion);
        }
        if (state->metadataTTL) {
            service->setTTLOnQueue(*context, "setMetadataTTL", state->metadataTTL->ttlValue,
                                   state->metadataTTL->ttlCompletion);
        }
        service->replayInvokes(state, 0);
    });
}

// Replays one recorded invoke and continues with the next through the afterCall hook, so next
// counts the invokes already handed over. At the end of the list the uploads and subscriptions
// follow.
void DataService::replayInvokes(const std::shared_ptr<DataServiceState>& state, std::size_t next) {
    if (next == state->mutatingSubscriptions.size()) return replayUploadsAndSubscriptions(state);
    const auto& recorded = state->mutatingSubscriptions[next];
    std::weak_ptr<DataService> weak = self();
    // The next recorded invoke is queued once this one has called the library, so the library sees
    // them in recorded order while each takes a slot of the shared queue like any call.
    enqueueInvoke(replayed(*recorded), mapping(recorded->callback), [weak, state, next] {
        // This runs after the library call, not after the answer, so one slow adapter does not
        // hold back the rest of the replay.
        if (auto service = weak.lock()) return service->replayInvokes(state, next + 1);
        // With the service gone, what was not yet queued is failed here. Given five recorded
        // invokes and next at 1, entries 2, 3 and 4 are failed with the uploads and subscriptions;
        // entry 1 has its own pending invoke to answer it. The time-to-live fields stay empty
        // because they were handled at the start.
        DataServiceState rest{state->subscriptions, {}, state->contentVersionOperations, std::nullopt, std::nullopt};
        rest.mutatingSubscriptions.assign(state->mutatingSubscriptions.begin() + static_cast<std::ptrdiff_t>(next + 1),
                                          state->mutatingSubscriptions.end());
        failState(std::move(rest));
    });
}

void DataService::replayUploadsAndSubscriptions(const std::shared_ptr<DataServiceState>& state) {
    auto context = context_.lock();
    if (!context) {
        failState({state->subscriptions, {}, state->contentVersionOperations, std::nullopt, std::nullopt});
        return;
    }
    std::weak_ptr<DataService> weak = self();
    std::weak_ptr<ScriptContext> weakContext = context;
    // The whole batch runs as one block on the context queue, uploads before subscriptions, and
    // does not take slots of the shared priority queue.
    context->perform([weak, weakContext, state] {
        auto service = weak.lock();
        auto context = weakContext.lock();
        if (!service || !context) return;
        for (const auto& upload : state->contentVersionOperations) {
            std::optional<InvokeRequest> request;
            if (auto* document = std::get_if<CreateContentDocumentAndVersionConfig>(&upload->operation)) {
                request = service->prepareContent("createContentDocumentAndVersion", *document, std::nullopt,
                                                  upload->metadata, upload->callback);
            } else {
                const auto& version = std::get<CreateContentVersionConfig>(upload->operation);
                request = service->prepareContent("createContentVersion", version, version.contentDocumentId,
                                                  upload->metadata, upload->callback);
            }
            // No request means prepareContent has already given the failure to the callback, so
            // nothing is registered for it.
            if (request)
                service->callLibrary(*context, *request,
                                     service->registerInvoke(request->adapterId, mapping(upload->callback)));
        }
        for (const auto& subscription : state->subscriptions) {
            // Preparing comes before adding because a refused subscription is marked as removed,
            // and add then leaves it out.
            service->prepareSnapshotSubscription(subscription, *context);
            service->add(subscription);
        }
    });
}

// Answers everything in the state without a service, directly on the calling thread. The
// time-to-live completions are optional and are checked first; the other callbacks are called as
// they are.
void DataService::failState(DataServiceState state) {
    if (state.recordTTL && state.recordTTL->ttlCompletion) state.recordTTL->ttlCompletion();
    if (state.metadataTTL && state.metadataTTL->ttlCompletion) state.metadataTTL->ttlCompletion();
    for (const auto& recorded : state.mutatingSubscriptions) recorded->callback(failure(DataServiceError::unknown()));
    for (const auto& upload : state.contentVersionOperations) upload->callback(failure(DataServiceError::unknown()));
    for (const auto& subscription : state.subscriptions) subscription->callback(failure(DataServiceError::unknown()));
}

// MARK: - Invokes

std::shared_ptr<DataService::PendingInvoke> DataService::registerInvoke(const std::string& adapterId,
                                                                        AdapterAnswerCallback callback) {
    return pendingInvokes_->add(adapterId, std::move(callback));
}

// For results made on the native side, such as a timeout or a script exception; answerInvoke
// passes on what the library sent. Both go through deliverFirst, so whichever comes first wins.
void DataService::completeInvoke(const std::shared_ptr<PendingInvoke>& pending, AdapterResult result) {
    deliverFirst(pending, [pending, result = std::move(result)]() mutable {
        pending->callback(AdapterAnswer(std::move(result)));
    });
}

void DataService::answerInvoke(const std::shared_ptr<PendingInvoke>& pending, AdapterAnswer answer) {
    deliverFirst(pending, [pending, answer = std::move(answer)]() mutable { pending->callback(std::move(answer)); });
}

// The invoke leaves the list before its delivery is queued, so the watchdog and the native
// callback no longer find it. Moving delivery inside the guarded block is sound because that block
// runs at most once.
void DataService::deliverFirst(const std::shared_ptr<PendingInvoke>& pending, DispatchQueue::Block delivery) {
    pending->firstAnswer([&] {
        pendingInvokes_->remove(*pending);
        callbackQueue_->async(std::move(delivery));
    });
    // Outside the guard, so it also runs for an answer that came too late to be delivered.
    finishOperation(pending);
}

ScriptValue DataService::invokeCallback(ScriptContext& context, const PendingInvoke& pending) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    // One native function serves all invokes of the service and is made on first use. The members
    // need no lock because this method runs only on the context queue.
    if (nativeCallback_.isEmpty()) {
        std::weak_ptr<DataService> weak = self();
        // The function shares ownership of the list, so an answer that arrives after the service
        // is destroyed can still be matched by token and delivered to its caller.
        nativeCallback_ = ScriptValue::makeFunction(
            context, "nativeCallback", [weak, invokes = pendingInvokes_](const std::vector<ScriptValue>& arguments) {
                // The first argument is the bound token; an invoke answered already is gone from the list.
                auto pending = invokes->find(static_cast<std::uint64_t>(arguments.at(0).toNumber()));
                if (!pending) return ScriptValue();
                auto answer = invokeAnswer(arguments);
                if (auto service = weak.lock()) {
                    service->answerInvoke(pending, std::move(answer));
                } else {
                    invokes->remove(*pending);
                    completeDetached(pending, std::move(answer));
                }
                return ScriptValue();
            });
        // Looked up once and kept, so each later invoke costs a single script call to bind its
        // token.
        bindCallback_ = nativeCallback_.property("bind");
    }
    // A bound function is plain script: no native body per invoke to make, keep and clean up.
    return bindCallback_.callOrThrow(
        {ScriptValue::makeUndefined(context), ScriptValue::makeNumber(context, static_cast<double>(pending.token))},
        nativeCallback_);
}

// Calls the library on the context queue. The position of the callback differs by kind: plain
// passes it third, before the request context, while the other two pass their metadata or draft id
// third and the callback last.
void DataService::callLibrary(ScriptContext& context, const InvokeRequest& request,
                              const std::shared_ptr<PendingInvoke>& pending) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    // Making the bound callback runs script too: its failure fails the invoke like the call's.
    try {
        auto nativeCallback = invokeCallback(context, *pending);
        std::vector<ScriptValue> arguments{ScriptValue::makeString(context, request.adapterId),
                                           ScriptValue::makeString(context, request.config)};
        const char* function = "invokeAdapter";
        switch (request.kind) {
            case InvokeRequest::Kind::plain:
                arguments.push_back(nativeCallback);
                arguments.push_back(serializedAdapterRequestContext(request.requestContext, context));
                break;
            case InvokeRequest::Kind::metadata:
                function = "invokeAdapterWithMetadata";
                arguments.push_back(ScriptValue::fromJSON(context, JSON(request.metadata)));
                arguments.push_back(nativeCallback);
                break;
            case InvokeRequest::Kind::replaceDraft:
                function = "invokeAdapterWithDraftToReplace";
                arguments.push_back(ScriptValue::makeString(context, request.draftIdToReplace));
                arguments.push_back(nativeCallback);
                break;
        }
        dastrel_.invokeMethodOrThrow(function, arguments);
    } catch (const ScriptException& exception) {
        // If the library had already answered before it threw, that answer stands and this failure
        // is ignored.
        completeInvoke(pending, failure(DataServiceError::executeAdapter(exception.description())));
    }
}

// Registers the invoke at once, then hands it to the shared queue. The invoke can therefore time
// out while still waiting, and each later stage checks whether it was answered in the meantime.
void DataService::enqueueInvoke(InvokeRequest request, AdapterAnswerCallback callback,
                                std::function<void()> afterCall) {
    auto pending = registerInvoke(request.adapterId, std::move(callback));
    const bool special = request.kind != InvokeRequest::Kind::plain;
    auto operation = AdapterInvokeOperation::make(priorityOf(request.requestContext));
    if (special) {
        // Metadata and replace-draft calls go before every waiting adapter call and hold their slot only
        // while the script function runs.
        operation->setQueuePriority(platform::dispatch::QueuePriority::veryHigh);
    } else {
        // Ties the slot to the answer: a plain call keeps its operation open until deliverFirst or
        // completeDetached finishes it, which limits how many adapters run at a time.
        pending->operation = operation;
    }
    if (afterCall) {
        // Once only: after the library call, or when the operation finishes without running its block.
        auto once = platform::dispatch::makeFirstAnswer();
        // The completion block and the work block share this one guard. Without it, an operation
        // that runs normally would continue the replay twice, once after the call and once on
        // completion.
        afterCall = [once, call = std::move(afterCall)] { once(call); };
        operation->setCompletionBlock(afterCall);
    }
    std::weak_ptr<DataService> weak = self();
    // The operation owns its work block, so a strong pointer inside the block would keep the
    // operation alive forever.
    std::weak_ptr<AdapterInvokeOperation> weakOperation = operation;
    operation->setWorkBlock([weak, weakOperation, pending, request = std::move(request), special,
                             afterCall = std::move(afterCall)]() mutable {
        // Each way out of the work block ends here: it closes a special call's slot, which no
        // answer will close, and lets a replay go on even when this invoke failed.
        auto finishSpecial = [weakOperation, special, afterCall] {
            if (auto operation = weakOperation.lock(); operation && special) operation->adapterDidEmit();
            if (afterCall) afterCall();
        };
        auto service = weak.lock();
        if (!service) {
            completeDetached(pending, AdapterAnswer(failure(DataServiceError::unknown())));
            finishSpecial();
            return;
        }
        auto context = service->context_.lock();
        // The watchdog may have answered while the operation waited. completeInvoke then delivers
        // nothing more but still finishes the operation.
        if (pending->firstAnswer.called() || !context) {
            service->completeInvoke(pending, failure(DataServiceError::unknown()));
            finishSpecial();
            return;
        }
        std::weak_ptr<ScriptContext> weakContext = context;
        // Script may only run on the context queue, so the weak references and the first answer
        // are checked again there. An invoke that timed out in between is not sent to the library.
        context->perform([weak, weakContext, pending, request = std::move(request), finishSpecial] {
            auto service = weak.lock();
            auto context = weakContext.lock();
            if (!service || !context) {
                completeDetached(pending, AdapterAnswer(failure(DataServiceError::unknown())));
            } else if (!pending->firstAnswer.called()) {
                service->callLibrary(*context, request, pending);
            }
            finishSpecial();
        });
    });
    adapterCallQueue_->addOperation(operation);
}

void DataService::invokeAdapter(const std::string& adapterId, const std::string& config,
                                const std::optional<AdapterRequestContext>& requestContext, AdapterCallback callback) {
    enqueueInvoke({InvokeRequest::Kind::plain, adapterId, config, requestContext, {}, {}},
                  mapping(std::move(callback)));
}

void DataService::invokeAdapterForAnswer(const std::string& adapterId, const std::string& config,
                                         const std::optional<AdapterRequestContext>& requestContext,
                                         AdapterAnswerCallback callback) {
    // Passes the answer on unmapped, with its JSON text as the library gave it, for callers that
    // do not want it turned into a result.
    enqueueInvoke({InvokeRequest::Kind::plain, adapterId, config, requestContext, {}, {}}, std::move(callback));
}

void DataService::invokeAdapterWithMetadata(const std::string& adapterId, const std::string& config,
                                            const Metadata& metadata, AdapterCallback callback) {
    enqueueInvoke({InvokeRequest::Kind::metadata, adapterId, config, std::nullopt, metadata, {}},
                  mapping(std::move(callback)));
}

void DataService::invokeAdapterWithDraftToReplace(const std::string& adapterId, const std::string& config,
                                                  const std::string& draftIdToReplace, AdapterCallback callback) {
    enqueueInvoke({InvokeRequest::Kind::replaceDraft, adapterId, config, std::nullopt, {}, draftIdToReplace},
                  mapping(std::move(callback)));
}

// MARK: - Subscriptions

std::function<void()> DataService::subscribeToAdapter(const std::string& adapterId, const std::string& config,
                                                      const std::optional<AdapterRequestContext>& requestContext,
                                                      AdapterCallback callback) {
    auto operation = AdapterInvokeOperation::make(priorityOf(requestContext));
    auto wire = WireSubscription::make(adapterId, config, requestContext, adapterCallQueue_);
    auto subscription = std::make_shared<AdapterSubscription>(std::move(callback), wire);
    subscription->setAdapterOperation(operation);
    std::weak_ptr<DataService> weak = self();
    // The block holds the subscription strongly because it is not yet in subscriptions_, and no
    // other owner in the service keeps it alive until add runs.
    operation->setWorkBlock([weak, subscription] {
        auto service = weak.lock();
        auto context = service ? service->context_.lock() : nullptr;
        // Covers both a missing service and a missing script context. The slot is freed before the
        // failure is reported, and the callback runs on this thread because there may be no
        // service to supply the callback queue.
        if (!context) {
            if (auto operation = subscription->takeAdapterOperation()) operation->adapterDidEmit();
            if (subscription->markEmitted()) subscription->callback(failure(DataServiceError::unknown()));
            return;
        }
        std::weak_ptr<ScriptContext> weakContext = context;
        context->perform([weak, weakContext, subscription] {
            auto service = weak.lock();
            auto context = weakContext.lock();
            if (!service || !context) {
                if (auto operation = subscription->takeAdapterOperation()) operation->adapterDidEmit();
                if (subscription->markEmitted()) subscription->callback(failure(DataServiceError::unknown()));
                return;
            }
            service->prepareSnapshotSubscription(subscription, *context);
            service->add(subscription);
        });
    });
    adapterCallQueue_->addOperation(operation);
    std::weak_ptr<AdapterInvokeOperation> weakOperation = operation;
    std::weak_ptr<AdapterSubscription> weakSubscription = subscription;
    // The returned function covers both stages: a subscription still queued is kept from starting,
    // and one already made is cleaned up through its wire. It holds both weakly, so keeping the
    // function does not keep the subscription alive.
    return [weakOperation, weakSubscription] {
        if (auto operation = weakOperation.lock()) operation->setShouldNotStart(true);
        if (auto subscription = weakSubscription.lock()) subscription->unsubscribable()->cleanupHandle()();
    };
}

// Subscribes at the library and connects its emissions to the native callback. It does not list
// the subscription; the caller must call add afterwards.
void DataService::prepareSnapshotSubscription(const Subscription& subscription, ScriptContext& context) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    // The library may hold the native callback for as long as it likes, so the callback refers
    // weakly to the subscription. Once removed from the list the subscription can be freed, and
    // later emissions are ignored.
    std::weak_ptr<AdapterSubscription> weakSubscription = subscription;
    std::weak_ptr<DataService> weak = self();
    auto nativeCallback = ScriptValue::makeFunction(
        context, "nativeCallback", [weak, weakSubscription](const std::vector<ScriptValue>& arguments) {
            auto subscription = weakSubscription.lock();
            auto service = weak.lock();
            if (!subscription || !service) return ScriptValue();
            // answerObject runs while the capture is being built, so the script value is read on
            // the context queue and only plain JSON crosses to the callback queue.
            service->callbackQueue_->async([subscription, object = answerObject(arguments)] {
                subscription->setHasEmitted(true);
                if (auto operation = subscription->takeAdapterOperation()) operation->adapterDidEmit();
                subscription->callback(mapResult(object, failure(DataServiceError::unknown())));
            });
            return ScriptValue();
        });
    const auto& wire = subscription->unsubscribable();
    try {
        auto unsubscribe = dastrel_.invokeMethodOrThrow(
            "subscribeToAdapter",
            {ScriptValue::makeString(context, wire->adapterId()), ScriptValue::makeString(context, wire->config()),
             nativeCallback, serializedAdapterRequestContext(wire->requestContext(), context)});
        // A library that returns no function is accepted; the wire then simply has no script
        // function to call on unsubscribe.
        if (unsubscribe.isFunction()) wire->setUnsubscribeFunc(unsubscribe);
    } catch (const ScriptException& exception) {
        // The library never accepted the subscription: report the failure once and keep it out of the list.
        wire->setWasRemovedFromDataService(true);
        if (auto operation = subscription->takeAdapterOperation()) operation->adapterDidEmit();
        if (subscription->markEmitted()) {
            callbackQueue_->async([subscription, message = exception.description()] {
                subscription->callback(failure(DataServiceError::executeAdapter(message)));
            });
        }
        return;
    }
    // Set only after the library accepted the subscription, as a refused one has no list entry to
    // take out.
    wire->setCleanupFunc([weak, weakSubscription] {
        auto service = weak.lock();
        auto subscription = weakSubscription.lock();
        if (service && subscription) service->remove(subscription);
    });
}

void DataService::add(const Subscription& subscription) {
    std::lock_guard lock(lock_);
    // The subscriber may have cancelled before the subscription got here, or the library may have
    // refused it. Both leave the removed flag set, and listing it now would keep a dead
    // subscription for good.
    if (subscription->unsubscribable()->wasRemovedFromDataService()) return;
    subscriptions_.push_back(subscription);
}

void DataService::remove(const Subscription& subscription) {
    std::lock_guard lock(lock_);
    // Set under the same lock that add takes, and even when no entry is found. If remove runs
    // first, add sees the flag; if add runs first, the entry is found and erased.
    subscription->unsubscribable()->setWasRemovedFromDataService(true);
    auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& candidate) {
        return candidate->unsubscribable() == subscription->unsubscribable();
    });
    if (it != subscriptions_.end()) subscriptions_.erase(it);
}

// Subscribes and keeps passing results to the callback until it returns true, then unsubscribes.
// Returning false after a first partial result, for example, leaves the subscription open for the
// next one.
std::function<void()> DataService::executeAdapter(const std::string& adapterId, const std::string& config,
                                                  const std::optional<AdapterRequestContext>& requestContext,
                                                  ExecuteCallback callback) {
    // Shared by the result handler and this function, which may run on different threads. pending
    // records that the callback finished before there was an unsubscribe function to call.
    struct Cells {
        std::mutex mutex;
        std::function<void()> unsubscribe;
        bool finished = false;
        bool pending = false;
    };
    auto cells = std::make_shared<Cells>();
    auto unsubscribe = subscribeToAdapter(adapterId, config, requestContext,
                                          [cells, callback = std::move(callback)](AdapterResult result) {
                                              {
                                                  std::lock_guard lock(cells->mutex);
                                                  if (cells->finished) return;
                                              }
                                              // Called without the mutex, so the callback may take
                                              // its time or call the returned unsubscribe
                                              // function.
                                              bool done = callback(std::move(result));
                                              std::function<void()> unsubscribe;
                                              {
                                                  std::lock_guard lock(cells->mutex);
                                                  cells->finished = done;
                                                  if (!done) return;
                                                  // If the first result already ends it and
                                                  // subscribeToAdapter has not returned yet,
                                                  // unsubscribe is still empty: pending becomes true
                                                  // and the code below unsubscribes instead. Otherwise
                                                  // it is copied out and called after the lock is
                                                  // released.
                                                  if (cells->unsubscribe) {
                                                      unsubscribe = cells->unsubscribe;
                                                  } else {
                                                      cells->pending = true;
                                                  }
                                              }
                                              if (unsubscribe) unsubscribe();
                                          });
    bool pending;
    {
        std::lock_guard lock(cells->mutex);
        cells->unsubscribe = unsubscribe;
        // Storing the function and reading pending under one lock means exactly one side sees the
        // other's value, so a finished call is unsubscribed once and not missed.
        pending = cells->pending;
    }
    if (pending) unsubscribe();
    return unsubscribe;
}

// Hands over the listed subscriptions and leaves the service without any. The other fields of the
// state stay empty, so invokes still waiting for an answer are not part of it.
DataServiceState DataService::takeState() {
    DataServiceState state;
    std::lock_guard lock(lock_);
    state.subscriptions = std::move(subscriptions_);
    subscriptions_.clear();
    return state;
}

// Walks a copy because the cleanup function of each subscription calls remove, which takes lock_
// and erases from the very list being walked.
void DataService::unsubscribeAll() {
    std::vector<Subscription> subscriptions;
    {
        std::lock_guard lock(lock_);
        subscriptions = subscriptions_;
    }
    for (const auto& subscription : subscriptions) subscription->unsubscribable()->cleanupHandle()();
}

// MARK: - Time to live

void DataService::setUiApiRecordTTL(int ttl, std::function<void()> completion) {
    setTTL("setUiApiRecordTTL", ttl, std::move(completion));
}

void DataService::setMetadataTTL(int ttl, std::function<void()> completion) {
    setTTL("setMetadataTTL", ttl, std::move(completion));
}

// The completion reports that the attempt is over, not that it worked: it also runs when the
// script context or the service is gone.
void DataService::setTTL(const char* function, int ttl, std::function<void()> completion) {
    auto context = context_.lock();
    if (!context) {
        if (completion) completion();
        return;
    }
    std::weak_ptr<DataService> weak = self();
    std::weak_ptr<ScriptContext> weakContext = context;
    auto once = OnceCallback<void()>(std::move(completion), RepeatPolicy::tolerate).share();
    context->perform([weak, weakContext, function, ttl, once] {
        auto service = weak.lock();
        auto context = weakContext.lock();
        if (!service || !context) {
            once();
            return;
        }
        service->setTTLOnQueue(*context, function, ttl, once);
    });
}

void DataService::setTTLOnQueue(ScriptContext& context, const char* function, int ttl,
                                std::function<void()> completion) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    // Repeats are tolerated because a promise can settle and then can still throw, in which case
    // the completion is asked to run by both paths.
    auto once = OnceCallback<void()>(std::move(completion), RepeatPolicy::tolerate).share();
    try {
        auto result = dastrel_.invokeMethodOrThrow(function, {ScriptValue::makeNumber(context, ttl)});
        // A result with a then member is treated as a promise, and the completion waits for it to
        // settle. Any other result means the library is done, so the completion runs at once.
        if (result.isObject() && result.hasProperty("then")) {
            // A rejected promise runs the completion too: the caller waits for the call to be over.
            auto settle = jsClosure(context, [once] { once(); });
            result.invokeMethodOrThrow("then", {settle, settle});
            return;
        }
    } catch (const ScriptException&) {}
    // Reached for a plain result and for a script exception alike, so a failed call does not leave
    // the caller waiting.
    once();
}

// MARK: - Content uploads

template <class Config>
std::optional<DataService::InvokeRequest> DataService::prepareContent(const char* adapterId, const Config& config,
                                                                      std::optional<std::string> contentDocumentId,
                                                                      const std::optional<Metadata>& metadata,
                                                                      const AdapterCallback& callback) {
    // Each path that returns no request has already called the callback on the calling thread, so
    // callers must not answer it again.
    if (!binaryStore_) {
        callback(failure(DataServiceError::binaryStoreUnavailable()));
        return std::nullopt;
    }
    std::string type = config.mimeType.value_or("application/octet-stream");
    auto size = static_cast<std::int64_t>(config.fileData.size());
    // The file's bytes go to the binary store and the library receives only the handle, inside the
    // JSON config. That is why the store must accept the data before the config can be built.
    std::string handle = binaryStore_->storeBinary(config.fileData, type, static_cast<std::uint64_t>(size));
    // A missing file name falls back to the title, so a config titled "Report" without a file name
    // is sent with "Report" as its name.
    DastrelContentVersionConfig adapterConfig{
        config.title, config.description, std::move(contentDocumentId),
        FileData{handle, config.fileName.value_or(config.title), type, size, true}};
    std::string text;
    try {
        text = JSON(adapterConfig).dump();
    } catch (const JSON::exception&) {
        // No adapter will learn of the handle when the config cannot be turned into text, so the
        // stored bytes are removed here rather than left without an owner.
        binaryStore_->removeBinary(handle);
        callback(failure(DataServiceError::executeAdapterJSON("unable to build json config")));
        return std::nullopt;
    }
    InvokeRequest request{InvokeRequest::Kind::plain, adapterId, std::move(text), std::nullopt, {}, {}};
    // The kind depends only on whether metadata was given; an empty but present Metadata still
    // uses the metadata call.
    if (metadata) {
        request.kind = InvokeRequest::Kind::metadata;
        request.metadata = *metadata;
    }
    return request;
}

void DataService::createContentDocumentAndVersion(const CreateContentDocumentAndVersionConfig& config,
                                                  const std::optional<Metadata>& metadata, AdapterCallback callback) {
    auto request = prepareContent("createContentDocumentAndVersion", config, std::nullopt, metadata, callback);
    // The callback is moved only here, after prepareContent has returned, because preparation may
    // need it to report a failure.
    if (request) enqueueInvoke(std::move(*request), mapping(std::move(callback)));
}

void DataService::createContentVersion(const CreateContentVersionConfig& config,
                                       const std::optional<Metadata>& metadata, AdapterCallback callback) {
    // Passes the existing document's id, where createContentDocumentAndVersion passes none because
    // it names no document yet.
    auto request = prepareContent("createContentVersion", config, config.contentDocumentId, metadata, callback);
    if (request) enqueueInvoke(std::move(*request), mapping(std::move(callback)));
}

// MARK: - Result mapping

AdapterResult DataService::mapResult(const JSON& object, const AdapterResult& fallback) {
    if (!object.is_object() || object.empty()) return fallback;
    auto data = object.find("data");
    if (data != object.end() && data->is_object()) return AdapterResult::success(*data);
    auto error = object.find("error");
    // A null error counts as absent. For {"data": null, "error": null, "errors": ["x"]} the list
    // is used, and the failure carries the text ["x"].
    if (error == object.end() || error->is_null()) error = object.find("errors");
    if (error == object.end() || error->is_null()) return fallback;
    // A string is used as the message itself; dumping it as JSON would add quotes around it.
    if (error->is_string()) return failure(DataServiceError::executeAdapter(error->get<std::string>()));
    // A networkAdapterError with the message "offline" becomes "Network error: offline". Without a
    // readable message it falls through and is reported as its whole JSON text.
    if (error->is_object() && platform::foundation::stringMember(*error, "errorType") == "networkAdapterError") {
        if (auto message = platform::foundation::stringMember(*error, "message")) {
            return failure(DataServiceError::executeAdapter("Network error: " + *message));
        }
    }
    try {
        return failure(DataServiceError::executeAdapterJSON(error->dump()));
    } catch (const JSON::exception&) {
        return fallback;
    }
}

// Same outcome as the overload above, but a successful answer's data is moved out instead of
// copied, which matters for large results. The object is left untouched when there is no data
// object, so the other overload can still read its errors.
AdapterResult DataService::mapResult(JSON&& object, const AdapterResult& fallback) {
    auto data = object.is_object() ? object.find("data") : object.end();
    if (data != object.end() && data->is_object()) return AdapterResult::success(std::move(*data));
    return mapResult(std::as_const(object), fallback);
}

}  // namespace dastrel
