/*
 * Serves the requests of a custom URL scheme through a URLSchemeHandler. For each request, start()
 * makes a shared state and a task around it and gives the task to the handler, which may finish or
 * fail it from another thread. The state's once-only callback accepts the first answer and posts
 * it to the main context, where it reaches WebKit unless the task was stopped meanwhile. Closing
 * the registration stops the open tasks and makes later requests fail at once.
 */
#include "Platform/Web/Internal/URLSchemeRegistration.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Web/Internal/MainThread.h"

#include <atomic>
#include <string>
#include <functional>
#include <utility>

namespace platform::web::internal {

namespace {

// Runs `block` later on the main thread, from the GLib default main context.
void onMainContext(std::function<void()> block) {
    // GLib wants a plain function and a pointer, so the block travels on the heap. The destroy
    // notify deletes it after its single run, or when the source is removed without having run.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(block)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

GQuark schemeErrorDomain() { return g_quark_from_static_string("platform-web-url-scheme"); }

}  // namespace

// What the task and the registration share of one WebKit request: the request itself and whether it
// was answered or stopped. Released on any thread; the request is let go on the main thread.
struct URLSchemeTaskState {
    explicit URLSchemeTaskState(WebKitURISchemeRequest* request)
        : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
    URLSchemeTaskState(const URLSchemeTaskState&) = delete;
    URLSchemeTaskState& operator=(const URLSchemeTaskState&) = delete;
    ~URLSchemeTaskState() {
        if (dispatch::MainQueue::isMainThread()) {
            g_object_unref(request);
            return;
        }
        // Captures a copy of the pointer, not `this`, which is gone by the time the block runs.
        onMainContext([request = request] { g_object_unref(request); });
    }

    // Turns false as soon as an answer is accepted, even if its delivery to WebKit is still
    // waiting in the main context.
    bool isOpen() const { return !answer.called() && !stopped.load(); }

    // A state whose first answer is handed to WebKit on the main thread unless the task is stopped by
    // then; later answers do nothing.
    static std::shared_ptr<URLSchemeTaskState> make(WebKitURISchemeRequest* request) {
        auto state = std::make_shared<URLSchemeTaskState>(request);
        // The callback is stored inside the state, so a strong reference here would form a cycle
        // and neither would ever be freed.
        std::weak_ptr<URLSchemeTaskState> weak = state;
        state->answer = dispatch::OnceCallback<void(std::function<void(WebKitURISchemeRequest*)>)>(
                            [weak](std::function<void(WebKitURISchemeRequest*)> deliver) {
                                // The caller holds the state, so it is alive here.
                                auto held = weak.lock();
                                if (!held) return;
                                // Posted even from the main thread, so WebKit is never answered
                                // from inside the handler's own call. Holding the state keeps the
                                // request alive until delivery.
                                onMainContext([held, deliver = std::move(deliver)] {
                                    // Checked at delivery, not when the answer is given: if
                                    // finish() is called and the task is stopped before this block
                                    // runs, the data is dropped.
                                    if (!held->stopped.load()) deliver(held->request);
                                });
                            },
                            dispatch::RepeatPolicy::tolerate)
                            .share();
        return state;
    }

    WebKitURISchemeRequest* const request;
    dispatch::SharedOnceCallback<void(std::function<void(WebKitURISchemeRequest*)>)> answer;
    std::atomic<bool> stopped{false};  // written on the main thread
};

namespace {

// Must run on the main thread. The error stays owned here, so it is freed after the call.
void failRequest(WebKitURISchemeRequest* request, const std::string& description) {
    GError* failure = g_error_new_literal(schemeErrorDomain(), 0, description.c_str());
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
}

}  // namespace

// One WebKit request as a task. A task let go without an answer fails its request, so that the page
// never waits for ever.
class WebKitURLSchemeTask final : public URLSchemeTask {
public:
    explicit WebKitURLSchemeTask(std::shared_ptr<URLSchemeTaskState> state)
        : state_(std::move(state)),
          url_(foundation::URL::fromString(webkit_uri_scheme_request_get_uri(state_->request))) {}

    ~WebKitURLSchemeTask() override {
        // Does nothing after an earlier finish() or fail(), since the callback tolerates repeats
        // and keeps the first answer.
        state_->answer([](WebKitURISchemeRequest* request) { failRequest(request, "the request was not answered"); });
    }

    std::optional<foundation::URL> requestURL() const override { return url_; }
    bool isStopped() const override { return state_->stopped.load(); }

    void finish(foundation::Data data, std::string mimeType) override {
        state_->answer([data = std::move(data), mimeType = std::move(mimeType)](WebKitURISchemeRequest* request) {
                // g_bytes_new copies the data, so the stream does not depend on the lambda's
                // capture, which is destroyed after delivery.
                GBytes* bytes = g_bytes_new(data.data(), data.size());
                GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
                WebKitURISchemeResponse* response =
                    webkit_uri_scheme_response_new(stream, static_cast<gint64>(data.size()));
                webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
                webkit_uri_scheme_response_set_status(response, 200, nullptr);
                webkit_uri_scheme_request_finish_with_response(request, response);
                // Drops only the local references; the request and the response hold their own for
                // as long as WebKit reads.
                g_object_unref(response);
                g_object_unref(stream);
                g_bytes_unref(bytes);
            });
    }

    void fail(const foundation::Error& error) override {
        // The description is copied out now because `error` is a reference that may be gone when
        // the block runs.
        state_->answer([description = error.description()](WebKitURISchemeRequest* request) {
            failRequest(request, description);
        });
    }

private:
    const std::shared_ptr<URLSchemeTaskState> state_;
    const std::optional<foundation::URL> url_;
};

// WebKit's callback data is a heap-allocated shared_ptr, so the registration lives at least as
// long as the context keeps the scheme, even if the caller drops the returned pointer.
std::shared_ptr<URLSchemeRegistration> URLSchemeRegistration::registerOn(WebKitWebContext* context,
                                                                         const std::string& scheme,
                                                                         std::shared_ptr<URLSchemeHandler> handler) {
    auto registration = std::make_shared<URLSchemeRegistration>(std::move(handler));
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(),
        [](WebKitURISchemeRequest* request, gpointer data) {
            (*static_cast<std::shared_ptr<URLSchemeRegistration>*>(data))->start(request);
        },
        new std::shared_ptr<URLSchemeRegistration>(registration),
        [](gpointer data) { delete static_cast<std::shared_ptr<URLSchemeRegistration>*>(data); });
    // Makes WebKit treat the scheme as secure, so that HTTPS pages may load from it without
    // counting as mixed content.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          scheme.c_str());
    return registration;
}

URLSchemeRegistration::URLSchemeRegistration(std::shared_ptr<URLSchemeHandler> handler)
    : handler_(std::move(handler)) {}

void URLSchemeRegistration::start(WebKitURISchemeRequest* request) {
    requireMainThread("URLSchemeRegistration::start");
    if (closed_) {
        failRequest(request, "the web view was closed");
        return;
    }
    // Answered and stopped entries are dropped only here, on the next request, so the list can
    // hold finished ones in between.
    std::erase_if(tasks_, [](const OpenTask& open) { return !open.state->isOpen(); });
    auto state = URLSchemeTaskState::make(request);
    auto task = std::make_shared<WebKitURLSchemeTask>(state);
    // Listed before the handler runs, so a stop from within start() finds the task. The entry
    // refers weakly to the task: once the handler lets it go, its destructor can fail the request.
    tasks_.push_back({task, std::move(state)});
    handler_->start(task);
}

void URLSchemeRegistration::stopOpenTasks() {
    requireMainThread("URLSchemeRegistration::stopOpenTasks");
    // Takes the list away first, so a handler that causes tasks_ to change during stop() does not
    // invalidate the loop.
    auto tasks = std::exchange(tasks_, {});
    for (const auto& open : tasks) {
        if (!open.state->isOpen()) continue;
        // Set before the handler hears of it, so an answer given from inside stop() is no longer
        // delivered.
        open.state->stopped.store(true);
        if (auto task = open.task.lock()) handler_->stop(task);
    }
}

void URLSchemeRegistration::close() {
    // Set before stopping, so a request that arrives while handlers are being told is refused
    // instead of starting a new task.
    closed_ = true;
    stopOpenTasks();
}

}  // namespace platform::web::internal
