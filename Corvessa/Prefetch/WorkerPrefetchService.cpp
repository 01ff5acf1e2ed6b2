/*
 * Carries prefetch requests to a script worker and brings its reports back, hopping between two
 * queues. A request waits in the pending list until a worker is bound, then is prepared on the
 * worker's queue and passed to the script with three native callbacks. Reports return as JSON text
 * to a serial delivery queue, which is where requests are completed. Several paths may try to
 * finish the same request (a report, a cancel, a rebind, a lost worker); the request's `end()`
 * lets the first through and the others do nothing. The mutex guards the binding, the delegate and
 * both request lists, and is released before script or delegate code is called.
 */
#include "Corvessa/Prefetch/WorkerPrefetchService.h"

#include "Corvessa/Common/Logger.h"
#include "Corvessa/Common/URLResolution.h"
#include "Corvessa/MHC/PageRef.h"
#include "Corvessa/Prefetch/PrefetchError.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptException.h"

#include <algorithm>
#include <utility>

namespace corvessa {

using platform::dispatch::DispatchQueue;
using platform::foundation::ErrorPtr;
using platform::foundation::JSON;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::script::ScriptContext;
using platform::script::ScriptException;
using platform::script::ScriptValue;

namespace {

constexpr const char* kDeliveryQueueLabel = "com.quorvane.velmora.PrefetchService";

// A status made on this side, not by the worker: it has no abandoned list, and its message is the
// error's description.
PrefetchStatus finalStatus(PrefetchStatusState state, const PrefetchError& error) {
    return PrefetchStatus{state, std::nullopt, error.description()};
}

// Needs no service, so the destructor's blocks can use it after the service is gone.
void endWith(const std::shared_ptr<PrefetchRequest>& request, PrefetchStatusState state, const PrefetchError& error) {
    if (request->end()) request->complete(finalStatus(state, error), makeError(error));
}

// Anything but a function becomes an empty value, so later code needs only an `isEmpty` test to
// know whether it can call the member.
ScriptValue functionMember(const ScriptValue& object, const std::string& name) {
    auto value = object.property(name);
    return value.isFunction() ? value : ScriptValue();
}

bool isDownloadable(const URL& url) {
    const auto scheme = url.scheme();
    return (scheme == "http" || scheme == "https") && url.host();
}

// The thrown value's string form ("TypeError: bad"); the exception's own text when that gives nothing.
std::string exceptionText(const ScriptException& exception) {
    // The exception may carry no thrown value, and a value may have an empty string form; both
    // cases fall back to the description.
    std::string text = exception.value() ? exception.value()->toString() : std::string();
    return text.empty() ? exception.description() : text;
}

void logInvalidReport(const std::string& detail) {
    Logger::warning("Invalid prefetch status from worker: " + detail, Logger::Subsystem::worker,
                    Logger::Category::unspecified);
}

void logReportNotJSON() { logInvalidReport("The script value did not give valid JSON."); }

// The report's JSON value (null when the worker gave no argument); nothing, once logged, for text that is
// no JSON.
std::optional<JSON> reportJSON(const std::optional<std::string>& text) {
    // Keeps two cases apart: a missing argument gives a JSON null that the caller goes on to
    // judge, while unreadable text gives nothing and stops the caller.
    auto json = text ? platform::foundation::parseJSON(*text) : std::optional<JSON>(JSON());
    if (!json) logReportNotJSON();
    return json;
}

}  // namespace

// What one worker offers, fixed once bound. Blocks hold it by shared pointer, so a run already
// started keeps its own worker's functions and queue even after a newer worker is bound.
struct WorkerPrefetchService::Binding {
    ScriptValue prefetch;
    ScriptValue cancelPrefetch;
    std::shared_ptr<DispatchQueue> queue;
    std::set<std::string> labelModuleSpecifiers;
};

// The worker's side of one run: the three native callbacks share it. Their reports go to the delivery
// queue; when the worker has let go of all three (its context closed, or the callbacks were collected),
// the run can no longer report and ends in `stopped` unless it has ended already.
class WorkerPrefetchService::Run {
public:
    Run(std::weak_ptr<WorkerPrefetchService> service, RequestPtr request)
        : service_(std::move(service)), request_(std::move(request)) {}
    // A copy would run the destructor below while the callbacks are still in use, and so stop the
    // run early.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // The stop is posted behind the reports already on the serial delivery queue. If "done" was
    // posted before the callbacks were released, it is handled first and this stop finds the
    // request ended. When the service is gone there is nothing to do, as its own destructor stops
    // the open requests.
    ~Run() {
        if (auto service = service_.lock()) {
            service->end(request_, finalStatus(PrefetchStatusState::stopped, PrefetchError::workerGone()),
                         makeError(PrefetchError::workerGone()));
        }
    }

    // Worker queue: posts the report, as JSON text, to `receive` on the delivery queue. The worker queue only
    // takes the report's text; it is read on the delivery queue, off the worker's way.
    ScriptValue post(const std::vector<ScriptValue>& arguments, Receiver receive) const {
        auto service = service_.lock();
        // Spares the conversion to text for reports nobody will receive. The receivers test again,
        // since the request may end while the block waits.
        if (!service || request_->hasEnded()) return {};
        std::optional<std::string> text;
        try {
            // Converting the value can throw; the report is then logged and dropped, and the run
            // goes on without it.
            text = arguments.empty() ? std::nullopt : arguments[0].toJSONText();
        } catch (const ScriptException& exception) {
            logInvalidReport(exception.description());
            return {};
        }
        // The block owns the service, so the member call stays valid even if the last other owner
        // lets go meanwhile.
        service->deliveryQueue_->async(
            [service, request = request_, text = std::move(text), receive] { ((*service).*receive)(request, text); });
        return {};
    }

private:
    const std::weak_ptr<WorkerPrefetchService> service_;
    const RequestPtr request_;
};

std::shared_ptr<WorkerPrefetchService> WorkerPrefetchService::make(URL baseURL, ImageDownloader imageDownloader,
                                                                   LabelModuleDownloader labelModuleDownloader,
                                                                   bool disableImagePrefetch) {
    // The constructor has to be public for `make_shared`, but its private `Token` keeps outsiders
    // from naming it. Shared ownership matters because `shared_from_this` is used later.
    return std::make_shared<WorkerPrefetchService>(Token{}, std::move(baseURL), std::move(imageDownloader),
                                                   std::move(labelModuleDownloader), disableImagePrefetch);
}

WorkerPrefetchService::WorkerPrefetchService(Token, URL baseURL, ImageDownloader imageDownloader,
                                             LabelModuleDownloader labelModuleDownloader, bool disableImagePrefetch)
    : baseURL_(std::move(baseURL)),
      imageDownloader_(std::move(imageDownloader)),
      labelModuleDownloader_(std::move(labelModuleDownloader)),
      disableImagePrefetch_(disableImagePrefetch),
      deliveryQueue_(DispatchQueue::makeSerial(kDeliveryQueueLabel)) {}

// No lock is needed, because the last owner is gone and no other member call can be under way. The
// blocks capture only the request, never the dying service.
WorkerPrefetchService::~WorkerPrefetchService() {
    auto open = pending_;
    for (const auto& [id, request] : running_) open.push_back(request);
    for (const auto& request : open) {
        deliveryQueue_->async(
            [request] { endWith(request, PrefetchStatusState::stopped, PrefetchError::workerGone()); });
    }
}

void WorkerPrefetchService::setStaticResourceDelegate(std::weak_ptr<StaticResourceOperationDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

// Returns an owning pointer and drops the lock before the caller uses it, so a delegate may call
// back into the service without deadlock on the mutex.
std::shared_ptr<StaticResourceOperationDelegate> WorkerPrefetchService::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

// Swaps the worker in under one lock, then ends the old runs and starts the recorded ones outside
// it. A request submitted at the same time is therefore either in the pending list taken here or
// sees the new binding; it cannot fall between the two.
void WorkerPrefetchService::bind(const ScriptValue& environment, std::set<std::string> labelModuleSpecifiers) {
    auto context = environment.context();
    auto binding = std::make_shared<Binding>(Binding{functionMember(environment, "prefetch"),
                                                     functionMember(environment, "cancelPrefetch"), context->queue(),
                                                     std::move(labelModuleSpecifiers)});
    std::vector<RequestPtr> replaced;
    std::vector<RequestPtr> recorded;
    {
        std::lock_guard lock(mutex_);
        binding_ = binding;
        for (const auto& [id, request] : running_) replaced.push_back(request);
        running_.clear();
        recorded.swap(pending_);
        if (!binding->prefetch.isEmpty()) {
            // Listed as running before the start is posted, so that a cancel arriving in between
            // still finds the request.
            for (const auto& request : recorded) running_[request->id()] = request;
        }
    }
    // The replaced requests have already left the running list, so a cancel for one of them no
    // longer does anything.
    for (const auto& request : replaced) {
        end(request, finalStatus(PrefetchStatusState::stopped, PrefetchError::workerReplaced()),
            makeError(PrefetchError::workerReplaced()));
    }
    for (const auto& request : recorded) {
        if (binding->prefetch.isEmpty()) {
            end(request, finalStatus(PrefetchStatusState::error, PrefetchError::noPrefetchFunction()),
                makeError(PrefetchError::noPrefetchFunction()));
        } else {
            start(request, binding);
        }
    }
}

std::optional<std::string> WorkerPrefetchService::prefetch(const std::vector<PageRef>& pageRefs, PrefetchConfig config,
                                                           const std::optional<Locale>& additionalLocale) {
    // With no page references no request is made, and the caller gets no id.
    if (pageRefs.empty()) return std::nullopt;
    return submit(std::make_shared<PrefetchRequest>(pageRefs, std::move(config), additionalLocale, deliveryQueue_));
}

std::optional<std::string> WorkerPrefetchService::prefetchWithText(std::vector<PageRef> pageRefs,
                                                                   std::shared_ptr<const std::string> pageRefsText,
                                                                   PrefetchConfig config) {
    if (pageRefs.empty()) return std::nullopt;
    // Same path as `prefetch`, except that the request brings its page references as ready JSON
    // text, so `run` need not write them again.
    return submit(std::make_shared<PrefetchRequest>(std::move(pageRefs), std::move(config), std::nullopt,
                                                      deliveryQueue_, std::move(pageRefsText)));
}

// Has three outcomes. Without a worker the request is recorded and its id returned; with a usable
// worker it is started and its id returned; with a worker that has no prefetch function the caller
// gets no id, though the request is still completed with an error.
std::optional<std::string> WorkerPrefetchService::submit(const RequestPtr& request) {
    BindingPtr binding;
    {
        // Reading the binding and listing the request happen under one lock, so `bind` cannot take
        // the pending list between the two steps.
        std::lock_guard lock(mutex_);
        binding = binding_;
        if (!binding) {
            pending_.push_back(request);
            return request->id();
        }
        if (!binding->prefetch.isEmpty()) running_[request->id()] = request;
    }
    if (binding->prefetch.isEmpty()) {
        end(request, finalStatus(PrefetchStatusState::error, PrefetchError::noPrefetchFunction()),
            makeError(PrefetchError::noPrefetchFunction()));
        return std::nullopt;
    }
    start(request, binding);
    return request->id();
}

// Takes the request out of whichever list holds it. An unknown id, or one whose request was
// already taken out, does nothing.
void WorkerPrefetchService::cancel(const std::string& requestId) {
    RequestPtr request;
    BindingPtr binding;
    {
        std::lock_guard lock(mutex_);
        auto pending = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const RequestPtr& candidate) { return candidate->id() == requestId; });
        if (pending != pending_.end()) {
            request = *pending;
            pending_.erase(pending);
        } else if (auto running = running_.find(requestId); running != running_.end()) {
            request = running->second;
            running_.erase(running);
            // Set only for a running request: a pending one was never handed to a worker, so no
            // script needs to hear of the cancel.
            binding = binding_;
        }
    }
    if (!request) return;
    if (binding && !binding->cancelPrefetch.isEmpty()) {
        // The script must be called on its own queue, and its context may have closed by the time
        // the block runs, hence the test inside.
        binding->queue->async([cancelPrefetch = binding->cancelPrefetch, requestId] {
            if (auto context = cancelPrefetch.context()) {
                cancelPrefetch.call({ScriptValue::makeString(*context, requestId)});
            }
        });
    }
    // Does not wait for the worker's reaction; reports that arrive after this stop takes effect
    // are dropped.
    end(request, finalStatus(PrefetchStatusState::stopped, PrefetchError::cancelled()),
        makeError(PrefetchError::cancelled()));
}

// Posts even when already on the worker's queue, so `bind` returns before any recorded request
// runs. The block keeps the service alive until then.
void WorkerPrefetchService::start(const RequestPtr& request, const BindingPtr& binding) {
    binding->queue->async([self = shared_from_this(), request, binding] { self->run(request, binding); });
}

// Prepares the two JSON texts, then calls the worker directly or after loading label modules for
// the extra locale.
void WorkerPrefetchService::run(const RequestPtr& request, const BindingPtr& binding) {
    // The request may have been cancelled while its block waited in the queue.
    if (request->hasEnded()) return;
    // Comes before the texts are written, so the delegate also hears of a run that then fails to
    // serialise.
    if (auto delegate = this->delegate()) delegate->prefetchWillBegin();
    std::shared_ptr<const std::string> pageRefs = request->pageRefsText();
    std::shared_ptr<const std::string> config;
    try {
        // Strict writing: text that is not UTF-8 fails here instead of reaching the worker altered.
        if (!pageRefs) pageRefs = std::make_shared<const std::string>(pageRefsJSONText(request->pageRefs()));
        config = std::make_shared<const std::string>(request->config().workerJSON(request->additionalLocale()).dump());
    } catch (const JSON::exception& exception) {
        const auto error = PrefetchError::serialisationFailed(exception.what());
        end(request, finalStatus(PrefetchStatusState::error, error), makeError(error));
        return;
    }
    if (request->additionalLocale() && labelModuleDownloader_) {
        downloadLabelModules(request, binding, std::move(pageRefs), std::move(config));
    } else {
        callWorker(request, binding, *pageRefs, *config);
    }
}

// Puts a wait between `run` and `callWorker`: the downloader is started here and its completion
// continues the run. Both texts are shared pointers because they must outlive this call.
void WorkerPrefetchService::downloadLabelModules(const RequestPtr& request, const BindingPtr& binding,
                                                 std::shared_ptr<const std::string> pageRefs,
                                                 std::shared_ptr<const std::string> config) {
    auto child = ConsoleTask::make(ConsoleTask::Name::downloadLabelModules);
    child->setNote("locale: " + request->additionalLocale()->urlFragment());
    // Attached before the download starts, so the request's task already has the child when the
    // completion ends it.
    request->task()->addChildTask(child);
    const auto& context = request->config().instrumentationContext;
    auto parent = context ? std::make_shared<const outside::observability::InstrumentationContext>(*context) : nullptr;
    labelModuleDownloader_(binding->labelModuleSpecifiers, *request->additionalLocale(), CacheType::production,
                           std::move(parent),
                           [self = shared_from_this(), request, binding, child, pageRefs,
                            config](std::optional<ModuleManagerError> error) {
                               // A failed download is noted on the child task only; the worker is
                               // still called.
                               if (error) child->setError(error->description());
                               child->end();
                               // The completion may come on another thread, while `callWorker`
                               // touches script values and so belongs on the worker's queue.
                               binding->queue->async([self, request, binding, pageRefs, config] {
                                   self->callWorker(request, binding, *pageRefs, *config);
                               });
                           });
}

void WorkerPrefetchService::callWorker(const RequestPtr& request, const BindingPtr& binding,
                                       const std::string& pageRefs, const std::string& config) {
    // Tested again because the label module download may have taken long enough for a cancel or a
    // rebind to end the request.
    if (request->hasEnded()) return;
    auto context = binding->prefetch.context();
    if (!context) {
        end(request, finalStatus(PrefetchStatusState::stopped, PrefetchError::workerGone()),
            makeError(PrefetchError::workerGone()));
        return;
    }
    // Holds the service weakly, so callbacks kept by a script do not keep the service alive.
    auto run = std::make_shared<const Run>(weak_from_this(), request);
    auto callback = [&](const char* name, Receiver receive) {
        // Each function owns a share of `run`. Once this method returns, those shares are the only
        // ones left, and releasing the last one triggers the stop in the destructor.
        return ScriptValue::makeFunction(*context, name, [run, receive](const std::vector<ScriptValue>& arguments) {
            return run->post(arguments, receive);
        });
    };
    try {
        binding->prefetch.callOrThrow(
            {ScriptValue::makeString(*context, request->id()), ScriptValue::fromJSONText(*context, pageRefs),
             ScriptValue::fromJSONText(*context, config), callback("onStatus", &WorkerPrefetchService::receiveStatus),
             callback("onAddressProcessed", &WorkerPrefetchService::receiveAddress),
             callback("onImageUrls", &WorkerPrefetchService::receiveImageURLs)});
    } catch (const ScriptException& exception) {
        // The local `run` is still alive here, so this error is posted before the destructor's
        // stop and wins over it.
        const auto text = exceptionText(exception);
        end(request, PrefetchStatus{PrefetchStatusState::error, std::nullopt, text},
            makeError(PrefetchError::workerReported(text)));
    }
}

// Only a "running" status leaves the request open; the other three try to end it.
void WorkerPrefetchService::receiveStatus(const RequestPtr& request, const std::optional<std::string>& text) {
    const auto json = reportJSON(text);
    if (!json || request->hasEnded()) return;
    PrefetchStatus status;
    try {
        // A null, a non-object or an unknown state throws here. The bad report is logged and the
        // run stays open, so a later valid status can still end it.
        status = json->get<PrefetchStatus>();
    } catch (const JSON::exception& exception) {
        logInvalidReport(exception.what());
        return;
    }
    switch (status.state) {
        case PrefetchStatusState::running: request->report(status); break;
        case PrefetchStatusState::done: finishDone(request, status); break;
        case PrefetchStatusState::error:
            // A worker error without a message gets the text "Prefetch failed" in the error
            // object, while the status is passed on as received.
            endNow(request, status,
                   makeError(PrefetchError::workerReported(status.message.value_or("Prefetch failed"))));
            break;
        case PrefetchStatusState::stopped: endNow(request, status, makeError(PrefetchError::cancelled())); break;
    }
}

// One a page reference, many a run: read straight from the text, without its JSON value.
void WorkerPrefetchService::receiveAddress(const RequestPtr& request, const std::optional<std::string>& text) {
    // A missing argument is marked as JSON with a problem text, so it is logged as a bad status
    // and not as unreadable text.
    auto reading = text ? readAddressStatus(*text) : AddressStatusReading{std::nullopt, true, "no address status"};
    if (!reading.isJSON) logReportNotJSON();
    if (!reading.isJSON || request->hasEnded()) return;
    if (reading.status) {
        request->report(*reading.status);
    } else {
        logInvalidReport(reading.problem);
    }
}

void WorkerPrefetchService::receiveImageURLs(const RequestPtr& request, const std::optional<std::string>& text) {
    const auto json = reportJSON(text);
    // A value that is not an array is ignored without a log line.
    if (!json || request->hasEnded() || disableImagePrefetch_ || !json->is_array()) return;
    for (const auto& element : *json) {
        if (!element.is_string()) continue;
        auto url = URL::fromString(element.get_ref<const std::string&>());
        if (url && isDownloadable(*url)) download(request, *url);
    }
}

// Ends the request first and completes it later. From `end()` on, further reports and cancels have
// no effect, yet completion waits for the downloads. Image URLs reported before "done" have
// already entered the group, because the delivery queue is serial.
void WorkerPrefetchService::finishDone(const RequestPtr& request, const PrefetchStatus& status) {
    if (!request->end()) return;
    forget(request->id());
    auto delegate = this->delegate();
    if (delegate && delegate->shouldPrefetchStaticResources()) {
        for (const auto& text : delegate->foundStaticResourceUrls()) {
            // Unlike the worker's image URLs, these may be relative, so they are resolved against
            // the base URL before the test.
            auto url = makeURL(text, baseURL_);
            if (url && isDownloadable(*url)) download(request, *url);
        }
    }
    // Must follow the loop above, so that the static resources have entered the group before the
    // wait is set up. With no downloads open, the completion is posted at once.
    request->downloads().notify(deliveryQueue_, [request, status] { request->complete(status, nullptr); });
}

void WorkerPrefetchService::download(const RequestPtr& request, const URL& url) {
    // Returns before entering the group; an enter without a matching leave would hold back the
    // completion for good.
    if (!imageDownloader_) return;
    request->downloads().enter();
    auto leave = [request] { request->downloads().leave(); };
    // The result is not looked at: a failed download leaves the group just as a successful one
    // does, so it cannot turn a finished run into an error.
    auto done =
        platform::dispatch::OnceCallback<void(Result<BinaryData>)>([leave](Result<BinaryData>) { leave(); }, leave)
            .share();
    imageDownloader_(url, [done](Result<BinaryData> result) { done(std::move(result)); });
}

// For callers already on the delivery queue: ends the request in place, so it takes effect before
// the next queued report is handled.
void WorkerPrefetchService::endNow(const RequestPtr& request, const PrefetchStatus& status, ErrorPtr error) {
    if (!request->end()) return;
    forget(request->id());
    request->complete(status, std::move(error));
}

// For callers on any thread: posts the ending, so it takes its turn behind reports already queued.
// The service is held weakly, and the request is completed even when the service has gone; only
// the list clean-up is skipped.
void WorkerPrefetchService::end(const RequestPtr& request, const PrefetchStatus& status, ErrorPtr error) {
    deliveryQueue_->async([weak = weak_from_this(), request, status, error] {
        if (!request->end()) return;
        if (auto self = weak.lock()) self->forget(request->id());
        request->complete(status, error);
    });
}

// Clears the id from both lists and accepts one that is in neither, as after a cancel, which has
// already removed it.
void WorkerPrefetchService::forget(const std::string& requestId) {
    std::lock_guard lock(mutex_);
    running_.erase(requestId);
    std::erase_if(pending_, [&](const RequestPtr& request) { return request->id() == requestId; });
}

}  // namespace corvessa
