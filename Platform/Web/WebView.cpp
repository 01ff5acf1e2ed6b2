/*
 * Wraps a WebKit page in an offscreen GTK window and turns WebKit's callbacks into completions
 * that receive a Result. The public methods require the main thread before they touch the engine.
 * A script call is tracked by an Evaluation that both the view and WebKit's pending call hold, so
 * either can answer it; a snapshot has no such record and relies on WebKit answering even when
 * cancelled. Objects handed to C callbacks travel as heap allocations which the callback takes
 * over and frees. The destructor cancels what is pending and takes the parts down in a fixed
 * order.
 */
#include "Platform/Web/WebView.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/Internal/GtkSetup.h"
#include "Platform/Web/Internal/JSONVariant.h"
#include "Platform/Web/Internal/NavigationEvents.h"
#include "Platform/Web/Internal/ScriptMessages.h"
#include "Platform/Web/Internal/UserAgent.h"
#include "Platform/Web/Internal/MainThread.h"
#include "Platform/Web/Internal/URLSchemeRegistration.h"
#include "Platform/Web/WebViewError.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace platform::web {

using foundation::JSON;
using foundation::Result;

namespace internal {

// One evaluation's completion, shared by the view and WebKit's pending call: whichever comes first (the
// answer, or the view closing) takes it, so it runs exactly once. A closed page's calls may never be
// answered; the view then completes them itself.
struct Evaluation {
    // Empty once the evaluation has been answered; startEvaluation() and the destructor of the
    // view read it that way.
    WebView::EvaluationCompletion completion;

    void complete(Result<JSON> result) {
        if (!completion) return;
        // The member is cleared before the call, so a callback that starts another evaluation or
        // destroys the view finds this one already answered. The explicit null is needed because a
        // move alone need not leave the source empty.
        auto taken = std::move(completion);
        completion = nullptr;
        taken(std::move(result));
    }
};

}  // namespace internal

using internal::Evaluation;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

Result<JSON> evaluationResult(JSCValue* value) {
    gchar* json = jsc_value_to_json(value, 0);
    // A value without a JSON form, such as undefined, gives null here and counts as a success with
    // a null JSON value.
    if (!json) return Result<JSON>::success(JSON());
    auto parsed = foundation::parseJSON(json);
    g_free(json);
    if (!parsed) return Result<JSON>::failure(foundation::makeError(WebViewError("the result is not JSON")));
    return Result<JSON>::success(std::move(*parsed));
}

// Completes `evaluation` with what the engine finished with: the value, or the error (`fallback` when
// the engine gives no text).
void completeEvaluation(Evaluation& evaluation, JSCValue* value, GError* error, const char* fallback) {
    // Takes over both `value` and `error`. The message belongs to the error, so it is copied
    // before the error is cleared.
    if (!value) {
        std::string text = error ? error->message : fallback;
        g_clear_error(&error);
        evaluation.complete(Result<JSON>::failure(foundation::makeError(WebViewError(text))));
        return;
    }
    auto result = evaluationResult(value);
    // The value is released before the completion runs, since the result no longer refers to it.
    g_object_unref(value);
    evaluation.complete(std::move(result));
}

void evaluationFinished(GObject* source, GAsyncResult* asyncResult, gpointer data) {
    // Takes over the shared pointer allocated when the call was started. It keeps the Evaluation
    // alive to the end of this function, even if the view that listed it has been destroyed.
    std::unique_ptr<std::shared_ptr<Evaluation>> evaluation(static_cast<std::shared_ptr<Evaluation>*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), asyncResult, &error);
    completeEvaluation(**evaluation, value, error, "the evaluation failed");
}

// The counterpart of evaluationFinished() for async function calls; WebKit requires the finish
// function that matches the call started.
void asyncFunctionFinished(GObject* source, GAsyncResult* asyncResult, gpointer data) {
    std::unique_ptr<std::shared_ptr<Evaluation>> evaluation(static_cast<std::shared_ptr<Evaluation>*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), asyncResult, &error);
    completeEvaluation(**evaluation, value, error, "the call failed");
}

// Completes an evaluation of a closed view, from the default main context like any answer.
gboolean completeClosed(gpointer data) {
    // If WebKit's own answer to the cancelled call came first, the completion is already empty and
    // complete() does nothing.
    std::unique_ptr<std::shared_ptr<Evaluation>> evaluation(static_cast<std::shared_ptr<Evaluation>*>(data));
    (*evaluation)->complete(Result<JSON>::failure(foundation::makeError(WebViewError("the web view was closed"))));
    // The source must run once: `data` is freed on return, and a second run would use it again.
    return G_SOURCE_REMOVE;
}

// A call refused before it reached the page, completed from the default main context like any answer.
struct RefusedCall {
    std::shared_ptr<Evaluation> evaluation;
    // A copy of the text, because the caught error is gone by the time the idle callback runs.
    std::string reason;
};

gboolean completeRefused(gpointer data) {
    std::unique_ptr<RefusedCall> call(static_cast<RefusedCall*>(data));
    call->evaluation->complete(Result<JSON>::failure(foundation::makeError(WebViewError(call->reason))));
    return G_SOURCE_REMOVE;
}

// Appends what cairo writes to a std::string.
cairo_status_t appendPNGBytes(void* closure, const unsigned char* bytes, unsigned int length) {
    // Cairo delivers the file in consecutive pieces, so each call adds to the end.
    static_cast<foundation::Data*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
    return CAIRO_STATUS_SUCCESS;
}

// Takes over `surface` and destroys it whether or not the encoding succeeds, so the caller must
// not use it afterwards.
Result<foundation::Data> pngOf(cairo_surface_t* surface) {
    foundation::Data png;
    const auto status = cairo_surface_write_to_png_stream(surface, appendPNGBytes, &png);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        return Result<foundation::Data>::failure(foundation::makeError(
            WebViewError(std::string("the snapshot was not encoded: ") + cairo_status_to_string(status))));
    }
    return Result<foundation::Data>::success(std::move(png));
}

// WebKit answers every snapshot request once, a cancelled one (the view closed) with an error.
void snapshotFinished(GObject* source, GAsyncResult* asyncResult, gpointer data) {
    // Frees the completion on the failure path; on success it moves on into the encoding task.
    std::unique_ptr<WebView::SnapshotCompletion> completion(static_cast<WebView::SnapshotCompletion*>(data));
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), asyncResult, &error);
    if (!surface) {
        // Both null is possible to express in this interface, so a fixed text stands by for a
        // missing error.
        std::string text = error ? error->message : "the view was not drawn";
        g_clear_error(&error);
        (*completion)(Result<foundation::Data>::failure(foundation::makeError(WebViewError("no snapshot: " + text))));
        return;
    }
    // Encoding a page-sized picture takes tens of milliseconds: it runs off the main thread, and the answer
    // comes back to it.
    dispatch::DispatchQueue::global()->async(
        [surface, completion = std::shared_ptr<WebView::SnapshotCompletion>(std::move(completion))]() mutable {
            // Neither the surface nor the completion refers to the view, so the view may close
            // while this runs. The result sits behind a shared pointer so that the inner lambda,
            // whose captures are const, can still move it out.
            auto png = std::make_shared<Result<foundation::Data>>(pngOf(surface));
            // Moving the completion leaves this worker's closure without a reference, so what the
            // caller captured is not released from here.
            dispatch::DispatchQueue::main()->async(
                [completion = std::move(completion), png] { (*completion)(std::move(*png)); });
        });
}

}  // namespace

// Its address is the user data of the load-changed handler, so it has to stay in place as long as
// that handler is connected. The GTK and GLib pointers are released by the destructor of WebView,
// not by this struct.
struct WebView::Impl {
    GtkWidget* window = nullptr;
    // Owned by `window` once it has been added there, so it is not released separately.
    WebKitWebView* view = nullptr;
    // Shared by the script calls and snapshots of this view, and cancelled once, when the view is
    // destroyed.
    GCancellable* cancellable = nullptr;
    // Evaluations started and perhaps not answered yet (answered ones are dropped at the next start).
    std::vector<std::shared_ptr<Evaluation>> evaluations;
    // The registered URL schemes.
    std::map<std::string, std::shared_ptr<internal::URLSchemeRegistration>> schemes;
    std::unique_ptr<internal::NavigationEvents> navigation;
    // Built with a reference to `navigation`, so it must be destroyed first.
    std::unique_ptr<internal::ScriptMessages> messages;

    // Registers a new evaluation; answered ones are dropped.
    std::shared_ptr<Evaluation> startEvaluation(EvaluationCompletion completion) {
        // Keeps the list from growing with each call: with three entries of which two are
        // answered, it holds two after this start. An evaluation started with an empty completion
        // counts as answered.
        std::erase_if(evaluations, [](const auto& evaluation) { return !evaluation->completion; });
        auto evaluation = std::make_shared<Evaluation>(Evaluation{std::move(completion)});
        evaluations.push_back(evaluation);
        return evaluation;
    }
};

WebView::WebView() : impl_(std::make_unique<Impl>()) {
    internal::requireMainThread("WebView");
    internal::ensureGtk();
    // Each view gets a context of its own that keeps its data in memory. Allowed certificates and
    // URL schemes are set on the context, so they do not reach other views.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    impl_->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    // The view holds its own reference to the context.
    g_object_unref(context);
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(impl_->view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    impl_->window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(impl_->window), kWidth, kHeight);
    // The container takes over the floating reference of the new view.
    gtk_container_add(GTK_CONTAINER(impl_->window), GTK_WIDGET(impl_->view));
    // The window is never shown, so the engine's copy of the page into it is waste; and while the page's
    // process starts, that copy waits for it on the main thread, up to half a second.
    g_signal_connect(impl_->view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    // An offscreen window puts nothing on the screen, but it has to be shown in GTK's sense for
    // the view in it to be laid out and drawn.
    gtk_widget_show_all(impl_->window);
    impl_->cancellable = g_cancellable_new();
    // A new document stops the URL scheme tasks of the one it replaces.
    auto loadChanged = +[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        // The later events of the same load must pass: stopping tasks on them would cut off
        // requests of the new document itself.
        if (event != WEBKIT_LOAD_STARTED) return;
        for (const auto& [scheme, registration] : static_cast<Impl*>(data)->schemes) registration->stopOpenTasks();
    };
    g_signal_connect(impl_->view, "load-changed", G_CALLBACK(loadChanged), impl_.get());
    // The navigation events must exist before the script messages, which are given a reference to
    // them.
    impl_->navigation = std::make_unique<internal::NavigationEvents>(impl_->view);
    impl_->messages = std::make_unique<internal::ScriptMessages>(impl_->view, *impl_->navigation);
}

WebView::~WebView() {
    // Reverse order of construction: the messages refer to the navigation events, and both were
    // given the view, which goes with the window below.
    impl_->messages.reset();
    impl_->navigation.reset();
    // The engine's answers to cancelled calls arrive later through the main context. Their
    // callbacks use only their own heap data, so they may run after this object is gone.
    g_cancellable_cancel(impl_->cancellable);
    g_object_unref(impl_->cancellable);
    // Disconnects the load-changed handler, found by its data pointer, so that no event during the
    // teardown reaches the Impl. The draw handler has null data and stays connected; it uses no
    // state.
    g_signal_handlers_disconnect_by_data(impl_->view, impl_.get());
    for (const auto& [scheme, registration] : impl_->schemes) registration->close();
    gtk_widget_destroy(impl_->window);
    for (const auto& evaluation : impl_->evaluations) {
        // Posted and not called directly, so that the caller's code does not run inside this
        // destructor. The new shared pointer keeps the evaluation alive after the list is gone.
        if (evaluation->completion) g_idle_add(completeClosed, new std::shared_ptr<Evaluation>(evaluation));
    }
}

void WebView::loadHTML(const std::string& html, const foundation::URL& baseURL) {
    internal::requireMainThread("WebView::loadHTML");
    // Passed as a C string, so the page ends at the first null character in `html`. The call only
    // starts the load; observers learn how it ends.
    webkit_web_view_load_html(impl_->view, html.c_str(), baseURL.absoluteString().c_str());
}

void WebView::evaluateScript(const std::string& script, EvaluationCompletion completion) {
    internal::requireMainThread("WebView::evaluateScript");
    auto evaluation = impl_->startEvaluation(std::move(completion));
    // The length is given, so the script is not cut at a null character. The null world name means
    // the page's own world, where the script sees the variables the page has set.
    webkit_web_view_evaluate_javascript(impl_->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, impl_->cancellable, evaluationFinished,
                                        new std::shared_ptr<Evaluation>(std::move(evaluation)));
}

void WebView::load(const foundation::URL& url) {
    internal::requireMainThread("WebView::load");
    webkit_web_view_load_uri(impl_->view, url.absoluteString().c_str());
}

void WebView::callAsyncJavaScriptFunction(const std::string& body, const JSON& arguments,
                                          EvaluationCompletion completion) {
    internal::requireMainThread("WebView::callAsyncJavaScriptFunction");
    auto evaluation = impl_->startEvaluation(std::move(completion));
    GVariant* variant = nullptr;
    try {
        // The conversion comes before the engine call, so arguments it rejects never reach the
        // page. The error goes to the completion and not to the caller as an exception.
        variant = internal::argumentsVariant(arguments);
    } catch (const WebViewError& error) {
        // The evaluation also stays in the view's list. If the view closes before this runs, a
        // second completion is posted, and the one that runs first takes the answer.
        g_idle_add(completeRefused, new RefusedCall{evaluation, error.description()});
        return;
    }
    webkit_web_view_call_async_javascript_function(impl_->view, body.data(), static_cast<gssize>(body.size()), variant,
                                                   nullptr, nullptr, impl_->cancellable, asyncFunctionFinished,
                                                   new std::shared_ptr<Evaluation>(std::move(evaluation)));
}

void WebView::setPageSize(int width, int height, double zoom) {
    internal::requireMainThread("WebView::setPageSize");
    // Written as !(zoom > 0) so that NaN is refused too; zoom <= 0 would let it through.
    if (width < 1 || height < 1 || !(zoom > 0)) throw std::invalid_argument("setPageSize: a size of at least 1 and a zoom above 0");
    // The widget is sized in device pixels and the zoom scales the page back: 390 at zoom 2 gives
    // a view 780 pixels wide that the page sees as 390. A small product such as 1 × 0.25 rounds to
    // 0 and is raised to 1.
    const int pixelsWide = std::max(1, static_cast<int>(std::lround(width * zoom)));
    const int pixelsHigh = std::max(1, static_cast<int>(std::lround(height * zoom)));
    // The size request sets the least size the view accepts, and the resize applies to the window,
    // which is already shown. GTK performs the new layout on a later turn of the loop, so a script
    // run right away may still see the old width.
    gtk_widget_set_size_request(GTK_WIDGET(impl_->view), pixelsWide, pixelsHigh);
    gtk_window_set_default_size(GTK_WINDOW(impl_->window), pixelsWide, pixelsHigh);
    gtk_window_resize(GTK_WINDOW(impl_->window), pixelsWide, pixelsHigh);
    gtk_widget_queue_resize(impl_->window);
    webkit_web_view_set_zoom_level(impl_->view, zoom);
}

void WebView::snapshot(SnapshotCompletion completion) {
    internal::requireMainThread("WebView::snapshot");
    // The visible region gives a picture of the view's size, not of the whole document. The heap
    // copy of the completion is freed by snapshotFinished().
    webkit_web_view_get_snapshot(impl_->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 impl_->cancellable, snapshotFinished, new SnapshotCompletion(std::move(completion)));
}

void WebView::addUserScript(const std::string& source) {
    internal::requireMainThread("WebView::addUserScript");
    // Runs in the top frame only, before the page's own scripts. The two null lists put no limit
    // on the addresses it applies to.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(impl_->view), script);
    // The content manager keeps its own reference to the script.
    webkit_user_script_unref(script);
}

std::string WebView::userAgent() const {
    internal::requireMainThread("WebView::userAgent");
    // The text belongs to the settings, so the caller gets a copy; null becomes an empty string.
    const gchar* userAgent = webkit_settings_get_user_agent(webkit_web_view_get_settings(impl_->view));
    return userAgent ? userAgent : "";
}

void WebView::setUserAgent(const std::string& userAgent) {
    internal::requireMainThread("WebView::setUserAgent");
    // Checked first, so a refused text leaves the current user agent in place.
    if (!internal::isValidUserAgent(userAgent)) throw WebViewError("the user agent is not valid: " + userAgent);
    webkit_settings_set_user_agent(webkit_web_view_get_settings(impl_->view), userAgent.c_str());
}

void WebView::allowTLSCertificateForHost(const std::string& certificatePEM, const std::string& host) {
    internal::requireMainThread("WebView::allowTLSCertificateForHost");
    GError* error = nullptr;
    // The length -1 tells GLib that the text ends at its null character.
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(certificatePEM.c_str(), -1, &error);
    if (!certificate) {
        std::string text = error ? error->message : "no certificate";
        g_clear_error(&error);
        throw WebViewError("the certificate is not valid: " + text);
    }
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(impl_->view), certificate,
                                                      host.c_str());
    g_object_unref(certificate);
}

void WebView::setNavigationDelegate(std::weak_ptr<NavigationPolicyDelegate> delegate) {
    internal::requireMainThread("WebView::setNavigationDelegate");
    impl_->navigation->setDelegate(std::move(delegate));
}

// A weak pointer keeps nothing alive, so the caller has to own the observer for as long as it
// wants events.
void WebView::addLoadObserver(std::weak_ptr<MainFrameLoadObserver> observer) {
    internal::requireMainThread("WebView::addLoadObserver");
    impl_->navigation->addObserver(std::move(observer));
}

void WebView::addScriptMessageHandler(const std::string& name, ScriptMessageHandler handler) {
    internal::requireMainThread("WebView::addScriptMessageHandler");
    impl_->messages->addHandler(name, std::move(handler));
}

void WebView::setScriptMessageOrigin(const foundation::URL& origin) {
    internal::requireMainThread("WebView::setScriptMessageOrigin");
    impl_->messages->setOrigin(origin);
}

}  // namespace platform::web

namespace platform::web {

void WebView::setURLSchemeHandler(std::shared_ptr<URLSchemeHandler> handler, const std::string& scheme) {
    internal::requireMainThread("WebView::setURLSchemeHandler");
    // Tested before the registration, because emplace() evaluates its arguments first: a duplicate
    // would be registered on the context before the map turned it down.
    if (impl_->schemes.contains(scheme)) {
        throw std::invalid_argument("the web view already has a handler for the scheme " + scheme);
    }
    // Kept in the map so that a new load can stop the open tasks of this scheme and the destructor
    // can close it.
    impl_->schemes.emplace(scheme, internal::URLSchemeRegistration::registerOn(
                                       webkit_web_view_get_context(impl_->view), scheme, std::move(handler)));
}

}  // namespace platform::web
