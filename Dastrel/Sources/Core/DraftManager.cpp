/*
 * Drives the worker's draft manager object from native code and brings its change events back.
 * Calls are posted through onContext to the script context's queue, where the library function is
 * called and its promise is turned into one Result for the caller. Change events travel the other
 * way: a script function registered at creation decodes them and passes them to the listeners on a
 * serial notification queue. Listeners, the executor and the started flag live in a batch record
 * under that record's mutex, while lock_ guards the worker's two unsubscribe functions. create()
 * has to be used, as it registers the change listener and then replays calls recorded earlier.
 */
#include "Dastrel/Sources/Core/DraftManager.h"

#include "Dastrel/Sources/Core/DraftManagerNativeError.h"
#include "Outside/Cumulex/CumulexError.h"
#include "Outside/Cumulex/JSValueDecoder.h"
#include "Outside/Cumulex/JSValueEncoder.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Script/ScriptException.h"
#include "Platform/Script/ScriptPromise.h"

namespace dastrel {

using platform::dispatch::DispatchQueue;
using platform::dispatch::OnceCallback;
using platform::dispatch::RepeatPolicy;
using platform::dispatch::SharedOnceCallback;
using platform::foundation::JSON;
using platform::foundation::Result;
using platform::script::ScriptContext;
using platform::script::ScriptException;
using platform::script::ScriptValue;

namespace {

template <class T>
Result<T> draftFailure(DraftManagerNativeError error) {
    return Result<T>::failure(platform::foundation::makeError(std::move(error)));
}

// Calls a completion at most once, whichever path answers first; the worker may settle a promise after
// another path answered, which is ignored.
template <class T>
SharedOnceCallback<void(Result<T>)> once(std::function<void(Result<T>)> completion) {
    return OnceCallback<void(Result<T>)>(std::move(completion), RepeatPolicy::tolerate).share();
}

// The rejection reason as text, or `fallback` when it has none.
std::string reasonText(const ScriptValue& reason, const std::string& fallback) {
    // Converting undefined or null to a string would give the words "undefined" or "null", which
    // tell the caller nothing, so the fallback is used for both.
    if (reason.isUndefined() || reason.isNull()) return fallback;
    return reason.toString();
}

ScriptValue metadataObject(ScriptContext& context, const DraftMetadata& metadata) {
    return ScriptValue::fromJSON(context, JSON(metadata));
}

// The executor's answer in the worker's form; a result that cannot be encoded becomes a client error.
ScriptValue encodeActionResult(const CustomActionResult& result, ScriptContext& context) {
    outside::cumulex::JSValueEncoder encoder;
    try {
        return encoder.encode(result, context);
    } catch (const std::exception& error) {
        // The replacement is built from fixed values alone, so it does not depend on the result
        // that failed to encode, and the worker still gets an answer for its action.
        return encoder.encode(
            CustomActionResult{CustomActionResultType::failure,
                               CustomActionError{CustomActionErrorType::clientError, "Unable to encode action result"}},
            context);
    }
}

// No destructor: worker callbacks may still run as the process exits.
constexpr const char* kContextGone = "the worker's script context is gone";

// `completion` called on `queue`, or on the answering thread when there is no queue.
DraftVoidCallback deliveredOn(std::shared_ptr<DispatchQueue> queue, DraftVoidCallback completion) {
    // The result is captured by value in the queued block because the answering path may have
    // finished by the time the queue runs it. An empty completion is accepted and simply drops the
    // result.
    return [queue = std::move(queue), completion = std::move(completion)](Result<void> result) {
        if (!completion) return;
        if (!queue) return completion(result);
        queue->async([completion, result] { completion(result); });
    };
}

// Gives the worker's callback for one external action its answer, on the callback's context queue.
std::function<void(const CustomActionResult&)> actionAnswer(ScriptValue callback) {
    return [callback = std::move(callback)](const CustomActionResult& result) {
        // The value gives no context once the worker's is gone; there is then nobody left to
        // answer, so the result is dropped.
        auto context = callback.context();
        if (!context) return;
        // The executor may answer from any thread, but script values may only be built and called
        // on the context's queue. The context is looked up again inside the block, as it can go
        // away between posting and running.
        context->perform([callback, result] {
            if (auto context = callback.context()) callback.call({encodeActionResult(result, *context)});
        });
    };
}

// Hands one action from the worker (its item and callback) to the executor, whose answers after the first
// are ignored; an item that does not decode is answered a client error.
ScriptValue runExternalAction(const ExternalActionExecutor& executor, const std::vector<ScriptValue>& arguments) {
    // With fewer than two arguments there is no callback to answer through, so not even an error
    // can be reported to the worker.
    if (arguments.size() < 2) return ScriptValue();
    auto answer = actionAnswer(arguments[1]);
    std::optional<DraftQueueItem> item;
    try {
        item = outside::cumulex::JSValueDecoder().decode<DraftQueueItem>(arguments[0]);
    } catch (const outside::cumulex::CumulexError&) {
        answer(CustomActionResult{CustomActionResultType::failure, CustomActionError{CustomActionErrorType::clientError,
                                                                                     "Unable to decode draft item"}});
        return ScriptValue();
    }
    // The executor is called directly, inside the worker's call into native code, so slow work
    // should move to another thread. It may keep the shared answer callback and use it later; the
    // return value below does not carry the result.
    executor(*item, OnceCallback<void(const CustomActionResult&)>(answer, RepeatPolicy::tolerate).share());
    return ScriptValue();
}

}  // namespace

// Registration needs shared_from_this(), which does not work until a shared_ptr owns the object,
// so it happens here and not in the constructor. The change listener is requested before the
// replay, ahead of the recorded calls that may alter the queue. `batching` may be null, and then
// nothing is replayed.
std::shared_ptr<DraftManager> DraftManager::create(ScriptValue draftManager,
                                                   std::shared_ptr<DraftManagerBatch> batching,
                                                   std::shared_ptr<DispatchQueue> queue) {
    auto manager = std::make_shared<DraftManager>(Token{}, std::move(draftManager));
    manager->registerChangeListener();
    if (batching) manager->replay(batching, queue);
    return manager;
}

// context_ is read from the member, since the parameter has been moved from by then. Members are
// initialised in declaration order, so draftManager_ has to stay declared before context_.
DraftManager::DraftManager(Token, ScriptValue draftManager)
    : draftManager_(std::move(draftManager)),
      context_(draftManager_.context()),
      notificationQueue_(
          DispatchQueue::makeSerial("DraftManagerNotification", platform::dispatch::QualityOfService::userInitiated)) {}

// Copies the unsubscribe functions under the lock and calls them later on the context's queue. The
// block captures only those copies, never `this`, because the manager may already be destroyed
// when it runs.
DraftManager::~DraftManager() {
    std::vector<ScriptValue> functions;
    {
        std::lock_guard lock(lock_);
        if (unsubscribe_) functions.push_back(*unsubscribe_);
        if (externalActionUnsubscribe_) functions.push_back(*externalActionUnsubscribe_);
    }
    auto context = context_.lock();
    if (!context || functions.empty()) return;
    context->perform([functions] {
        for (const auto& function : functions) {
            // The stored values are whatever the worker returned, so each is checked before it is
            // called.
            if (function.isFunction()) function.call({});
        }
    });
}

// Runs `work` on the context's queue, or `contextGone` when the context no longer exists. That is
// tested twice: at once, where contextGone runs on the calling thread, and again inside the block,
// where it runs on the thread executing the block. Callers with a completion pass a contextGone
// that fails it; the others pass an empty function and the call is dropped silently.
void DraftManager::onContext(std::function<void(ScriptContext&)> work, std::function<void()> contextGone) {
    auto context = context_.lock();
    if (!context) {
        if (contextGone) contextGone();
        return;
    }
    // The block holds the context weakly, so work that is still queued does not extend the
    // context's life.
    std::weak_ptr<ScriptContext> weakContext = context;
    context->perform([weakContext, work = std::move(work), contextGone = std::move(contextGone)] {
        if (auto context = weakContext.lock()) {
            work(*context);
        } else if (contextGone) {
            contextGone();
        }
    });
}

// MARK: - Change events

void DraftManager::registerChangeListener() {
    // The worker keeps the handler for as long as it is registered. A strong reference in it would
    // keep the manager alive, and the destructor that unregisters the handler would not run.
    std::weak_ptr<DraftManager> weak = shared_from_this();
    onContext(
        [weak](ScriptContext& context) {
            auto manager = weak.lock();
            if (!manager) return;
            auto handler = ScriptValue::makeFunction(
                context, "draftQueueChanged", [weak](const std::vector<ScriptValue>& arguments) {
                    auto manager = weak.lock();
                    // State and operation type are both required: an event lacking either, or with
                    // one that does not decode, is dropped. The item is optional, so an event
                    // whose third argument is missing or unreadable still reaches the listeners,
                    // without an item.
                    if (!manager || arguments.size() < 2) return ScriptValue();
                    outside::cumulex::JSValueDecoder decoder;
                    DraftManagerState state;
                    DraftQueueItemOperationType type;
                    try {
                        state = decoder.decode<DraftManagerState>(arguments[0]);
                        type = decoder.decode<DraftQueueItemOperationType>(arguments[1]);
                    } catch (const outside::cumulex::CumulexError&) {
                        return ScriptValue();
                    }
                    std::optional<DraftQueueItem> item;
                    if (arguments.size() > 2) {
                        try {
                            item = decoder.decode<DraftQueueItem>(arguments[2]);
                        } catch (const outside::cumulex::CumulexError&) {
                            item.reset();
                        }
                    }
                    manager->callListeners(state, type, item);
                    return ScriptValue();
                });
            try {
                auto unsubscribe =
                    manager->draftManager_.invokeMethodOrThrow("registerDraftQueueChangedListener", {handler});
                // This runs on the context's queue while the destructor may run on another thread,
                // so the function is stored under lock_. The lock is taken only after the script
                // call has returned.
                std::lock_guard lock(manager->lock_);
                manager->unsubscribe_ = unsubscribe;
            } catch (const ScriptException& exception) {
                // Nobody waits for this registration, so the exception goes to the context's own
                // reporting. The manager stays usable for calls, but this handler was not
                // confirmed.
                context.reportException(exception);
            }
        },
        {});
}

// Takes a snapshot of the listeners under the lock and calls them later without it, so a listener
// can register or remove listeners from its callback without deadlocking. The snapshot shares
// ownership, which means a listener removed after it was taken can still receive this event. The
// serial queue keeps events in the order they were posted.
void DraftManager::callListeners(const DraftManagerState& state, DraftQueueItemOperationType type,
                                 const std::optional<DraftQueueItem>& item) {
    std::vector<std::shared_ptr<DraftListenerSubscription>> listeners;
    {
        std::lock_guard lock(batching_->mutex);
        for (const auto& [key, listener] : batching_->subscriptions) listeners.push_back(listener);
    }
    notificationQueue_->async([listeners = std::move(listeners), state, type, item] {
        for (const auto& listener : listeners) listener->callback(state, type, item);
    });
}

std::shared_ptr<DraftManagerUnsubscribe> DraftManager::registerOnChangedListener(DraftChangeListener listener) {
    return registerListener(batching_, std::move(listener));
}

void DraftManager::moveListener(const std::string& key, const std::shared_ptr<DraftListenerSubscription>& listener) {
    std::lock_guard lock(batching_->mutex);
    // The key from the old batch is kept, so the handle's removal closure finds the same entry
    // here. An entry already stored under that key would be replaced.
    batching_->subscriptions[key] = listener;
    // Ends the registration in the batch it came from (that batch's lock, taken after ours), then points
    // the caller's handle at this manager.
    listener->setUnsubscribe(listenerRemoval(batching_, key));
}

// MARK: - Promise operations

template <class T>
void DraftManager::callJSFunction(const char* name, ArgumentsBuilder arguments,
                                  std::function<void(Result<T>)> completion) {
    // The queue is captured on its own, so an answer can be delivered even if the manager has gone
    // by then.
    auto queue = notificationQueue_;
    // The once-guard sits outside the posting step: the first answer wins when it arrives, and
    // later ones never reach the queue. Completions share the serial queue with change events, so
    // the two do not run at the same time.
    auto deliver = once<T>([queue, completion = std::move(completion)](Result<T> result) {
        queue->async([completion, result = std::move(result)] {
            if (completion) completion(result);
        });
    });
    // keepAlive holds the manager until the block has run, which is what makes the use of `this`
    // inside it valid.
    onContext(
        [this, keepAlive = shared_from_this(), name, arguments = std::move(arguments),
         deliver](ScriptContext& context) {
            ScriptValue result;
            try {
                // The arguments come from a builder because script values need the context and its
                // queue; the callers can supply only plain strings and maps. An exception thrown
                // by the library is reported as a promise rejection, so callers handle both
                // failures alike.
                result = draftManager_.invokeMethodOrThrow(name, arguments(context));
            } catch (const ScriptException& exception) {
                deliver(draftFailure<T>(DraftManagerNativeError::promiseRejection(exception.description())));
                return;
            }
            bool isPromise = platform::script::then(
                result,
                [deliver](const ScriptValue& value) {
                    try {
                        deliver(Result<T>::success(outside::cumulex::JSValueDecoder().decode<T>(value)));
                    } catch (const outside::cumulex::CumulexError& error) {
                        deliver(draftFailure<T>(DraftManagerNativeError::decodingPromiseError(error.description())));
                    }
                },
                [deliver](const ScriptValue& reason) {
                    deliver(draftFailure<T>(
                        DraftManagerNativeError::promiseRejection(reasonText(reason, "An unspecified error occured"))));
                });
            // then() reports whether the result was a promise. If it was not, neither handler will
            // run, so the completion has to be failed here; for getQueue the text is "getQueue did
            // not return a promise".
            if (!isPromise) {
                deliver(draftFailure<T>(
                    DraftManagerNativeError::unknownError(std::string(name) + " did not return a promise")));
            }
        },
        [deliver] { deliver(draftFailure<T>(DraftManagerNativeError::unknownError(kContextGone))); });
}

void DraftManager::getQueue(DraftStateCallback response) {
    callJSFunction<DraftManagerState>(
        "getQueue", [](ScriptContext&) { return std::vector<ScriptValue>{}; }, std::move(response));
}

// Succeeds with the state of the whole queue, as getQueue does, whereas replace, merge and
// setMetadata succeed with a single item.
void DraftManager::removeItem(const std::string& id, DraftStateCallback completion) {
    callJSFunction<DraftManagerState>(
        "removeDraftAction",
        [id](ScriptContext& context) { return std::vector<ScriptValue>{ScriptValue::makeString(context, id)}; },
        std::move(completion));
}

void DraftManager::replaceItem(const std::string& actionId, const std::string& withId, DraftItemCallback completion) {
    callJSFunction<DraftQueueItem>(
        "replaceAction",
        [actionId, withId](ScriptContext& context) {
            return std::vector<ScriptValue>{ScriptValue::makeString(context, actionId),
                                            ScriptValue::makeString(context, withId)};
        },
        std::move(completion));
}

void DraftManager::mergeAction(const std::string& sourceId, const std::string& targetId, DraftItemCallback completion) {
    // The worker takes the target first and the merged action second.
    callJSFunction<DraftQueueItem>(
        "mergeActions",
        [sourceId, targetId](ScriptContext& context) {
            // For example, mergeAction("a", "b") calls mergeActions("b", "a"): the arguments are
            // swapped here, so callers keep the source-first order.
            return std::vector<ScriptValue>{ScriptValue::makeString(context, targetId),
                                            ScriptValue::makeString(context, sourceId)};
        },
        std::move(completion));
}

void DraftManager::setMetadata(const std::string& actionId, const DraftMetadata& metadata,
                               DraftItemCallback completion) {
    callJSFunction<DraftQueueItem>(
        "setMetadata",
        [actionId, metadata](ScriptContext& context) {
            return std::vector<ScriptValue>{ScriptValue::makeString(context, actionId),
                                            metadataObject(context, metadata)};
        },
        std::move(completion));
}

// MARK: - Queue control

void DraftManager::startQueue() {
    onContext(
        [keepAlive = shared_from_this()](ScriptContext&) { keepAlive->draftManager_.invokeMethod("startQueue", {}); },
        {});
    // The flag records what was last asked for and is set without waiting for the worker, so it
    // does not prove that the queue is running.
    std::lock_guard lock(batching_->mutex);
    batching_->started = true;
}

void DraftManager::stopQueue() {
    onContext(
        [keepAlive = shared_from_this()](ScriptContext&) { keepAlive->draftManager_.invokeMethod("stopQueue", {}); },
        {});
    std::lock_guard lock(batching_->mutex);
    batching_->started = false;
}

// MARK: - External actions

void DraftManager::addExternalAction(const std::string& targetId, const DraftMetadata& metadata,
                                     DraftItemCallback completion) {
    // Unlike callJSFunction, this guard does not post to the notification queue. The completion
    // runs on whichever thread answers: the one settling the promise, or the calling thread when
    // the context is already gone.
    auto deliver = once<DraftQueueItem>(std::move(completion));
    onContext(
        [keepAlive = shared_from_this(), targetId, metadata, deliver](ScriptContext& context) {
            ScriptValue result;
            try {
                // The action is added under the same handler id that installExecutor registers its
                // bridge with, so the two must stay equal.
                result = keepAlive->draftManager_.invokeMethodOrThrow(
                    "addCustomAction", {ScriptValue::makeString(context, externalActionHandlerId),
                                        ScriptValue::makeString(context, targetId),
                                        ScriptValue::makeString(context, ""), metadataObject(context, metadata)});
            } catch (const ScriptException& exception) {
                deliver(
                    draftFailure<DraftQueueItem>(DraftManagerNativeError::promiseRejection(exception.description())));
                return;
            }
            bool isPromise = platform::script::then(
                result,
                [deliver](const ScriptValue& value) {
                    try {
                        deliver(Result<DraftQueueItem>::success(
                            outside::cumulex::JSValueDecoder().decode<DraftQueueItem>(value)));
                    } catch (const outside::cumulex::CumulexError&) {
                        // The decoder's own text is replaced by a fixed message here and reported
                        // as an unknown error, not as the decoding error callJSFunction uses.
                        deliver(draftFailure<DraftQueueItem>(
                            DraftManagerNativeError::unknownError("Unable to decode added item")));
                    }
                },
                [deliver](const ScriptValue& reason) {
                    deliver(draftFailure<DraftQueueItem>(DraftManagerNativeError::promiseRejection(
                        reasonText(reason, "uknown error adding custom action"))));
                });
            if (!isPromise) {
                deliver(draftFailure<DraftQueueItem>(
                    DraftManagerNativeError::unknownError("addCustomAction did not return a promise")));
            }
        },
        [deliver] { deliver(draftFailure<DraftQueueItem>(DraftManagerNativeError::unknownError(kContextGone))); });
}

void DraftManager::setExternalActionExecutor(ExternalActionExecutor executor, DraftVoidCallback completion) {
    // Without a delivery queue the completion runs directly on the answering thread; only replay()
    // passes a queue.
    registerExecutor(std::move(executor), std::move(completion), nullptr);
}

void DraftManager::registerExecutor(ExternalActionExecutor executor, DraftVoidCallback completion,
                                    std::shared_ptr<DispatchQueue> deliveryQueue) {
    // The executor is recorded before the worker is asked, so the batch record holds it even if
    // the registration later fails. recordExecutor takes copies, which leaves both arguments free
    // to be moved below.
    auto previous = recordExecutor(executor, completion);
    DraftVoidCallback deliver = once<void>(deliveredOn(std::move(deliveryQueue), std::move(completion)));
    std::weak_ptr<DraftManager> weak = shared_from_this();
    onContext(
        [weak, executor = std::move(executor), previous, deliver](ScriptContext& context) {
            auto manager = weak.lock();
            // A manager that went away while the block was queued is reported with the same error
            // as a lost context, so the caller still gets an answer.
            if (!manager) return deliver(draftFailure<void>(DraftManagerNativeError::unknownError(kContextGone)));
            manager->installExecutor(context, executor, previous, deliver);
        },
        [deliver] { deliver(draftFailure<void>(DraftManagerNativeError::unknownError(kContextGone))); });
}

std::optional<ScriptValue> DraftManager::recordExecutor(const ExternalActionExecutor& executor,
                                                        const DraftVoidCallback& completion) {
    {
        // The two mutexes are taken one after the other and never together, so this function
        // imposes no order between them. The result is empty until a first registration has been
        // fulfilled.
        std::lock_guard lock(batching_->mutex);
        batching_->externalActionExecutor = BatchExternalActionExecutor{executor, completion};
    }
    std::lock_guard lock(lock_);
    return externalActionUnsubscribe_;
}

void DraftManager::installExecutor(ScriptContext& context, const ExternalActionExecutor& executor,
                                   const std::optional<ScriptValue>& previous, const DraftVoidCallback& deliver) {
    // The old registration is ended before the new one is made. Both use the same handler id, so
    // ending it afterwards could take the new executor away.
    if (previous && previous->isFunction()) previous->call({});
    // The bridge owns a copy of the executor and no reference to the manager, so it keeps working
    // for as long as the worker holds the function.
    auto bridge = ScriptValue::makeFunction(
        context, "externalActionExecutor",
        [executor](const std::vector<ScriptValue>& arguments) { return runExternalAction(executor, arguments); });
    ScriptValue result;
    try {
        result = draftManager_.invokeMethodOrThrow("setCustomActionExecutor",
                                                   {ScriptValue::makeString(context, externalActionHandlerId), bridge});
    } catch (const ScriptException& exception) {
        deliver(draftFailure<void>(DraftManagerNativeError::promiseRejection(exception.description())));
        return;
    }
    settleExecutorRegistration(result, deliver);
}

void DraftManager::settleExecutorRegistration(const ScriptValue& promise, const DraftVoidCallback& deliver) {
    std::weak_ptr<DraftManager> weak = shared_from_this();
    bool isPromise = platform::script::then(
        promise,
        [weak, deliver](const ScriptValue& value) {
            // The fulfilled value is the worker's function for ending this registration, kept for
            // the next registration and the destructor. The guard's scope closes before deliver is
            // called, because the completion may run right there and could register another
            // executor, which takes lock_ again.
            if (auto manager = weak.lock()) {
                std::lock_guard lock(manager->lock_);
                manager->externalActionUnsubscribe_ = value;
            }
            deliver(Result<void>::success());
        },
        [deliver](const ScriptValue& reason) {
            deliver(draftFailure<void>(
                DraftManagerNativeError::promiseRejection(reasonText(reason, "uknown error when setting executor"))));
        });
    if (!isPromise) {
        deliver(
            draftFailure<void>(DraftManagerNativeError::unknownError("addExternalAction did not return a promise")));
    }
}

// MARK: - Replay

void DraftManager::replay(const std::shared_ptr<DraftManagerBatch>& batch,
                          const std::shared_ptr<DispatchQueue>& queue) {
    std::optional<bool> started;
    std::optional<BatchExternalActionExecutor> executor;
    std::vector<BatchExternalAction> externalActions;
    std::map<std::string, std::shared_ptr<DraftListenerSubscription>> listeners;
    std::vector<DraftStateCallback> queueRequests;
    std::map<std::string, DraftStateCallback> removals;
    std::vector<BatchReplaceAction> replacements;
    std::vector<BatchMergeAction> merges;
    std::map<std::string, std::pair<DraftMetadata, DraftItemCallback>> metadataRequests;
    {
        // Everything is copied out first and the lock released before any call is made.
        // moveListener ends the old registration, which takes this batch's lock again, and holding
        // it here would deadlock.
        std::lock_guard lock(batch->mutex);
        started = batch->started;
        executor = batch->externalActionExecutor;
        externalActions = batch->externalActions;
        listeners = batch->subscriptions;
        queueRequests = batch->queueRequest;
        removals = batch->removeRequest;
        replacements = batch->replaceRequest;
        merges = batch->mergeRequests;
        metadataRequests = batch->setMetadataRequest;
    }
    // Three cases: an unset value leaves the worker's queue as it is, true starts it and false
    // stops it.
    if (started) *started ? startQueue() : stopQueue();
    // The executor is requested before the external actions, so its registration is posted ahead
    // of the actions meant for it. `queue` serves this completion alone; the other calls deliver
    // as they do outside a replay.
    if (executor) registerExecutor(executor->executor, executor->completion, queue);
    for (const auto& action : externalActions) addExternalAction(action.targetId, action.metadata, action.completion);
    for (const auto& [key, listener] : listeners) moveListener(key, listener);
    for (const auto& request : queueRequests) getQueue(request);
    // Removals and metadata requests are kept in maps, so there is one per id and they are issued
    // in id order: requests for "b" and then "a" go out as "a", "b". The vectors are replayed in
    // their stored order.
    for (const auto& [id, callback] : removals) removeItem(id, callback);
    for (const auto& replacement : replacements) {
        replaceItem(replacement.actionId, replacement.withActionId, replacement.completion);
    }
    for (const auto& merge : merges) mergeAction(merge.sourceId, merge.targetId, merge.completion);
    for (const auto& [id, request] : metadataRequests) setMetadata(id, request.first, request.second);
}

}  // namespace dastrel
