#include "Platform/Web/WebView.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/Internal/GtkSetup.h"
#include "Platform/Web/Internal/MainThread.h"
#include "Platform/Web/Internal/URLSchemeRegistration.h"
#include "Platform/Web/WebViewError.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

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
    WebView::EvaluationCompletion completion;

    void complete(Result<JSON> result) {
        if (!completion) return;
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
    if (!json) return Result<JSON>::success(JSON());
    auto parsed = foundation::parseJSON(json);
    g_free(json);
    if (!parsed) return Result<JSON>::failure(foundation::makeError(WebViewError("the result is not JSON")));
    return Result<JSON>::success(std::move(*parsed));
}

void evaluationFinished(GObject* source, GAsyncResult* asyncResult, gpointer data) {
    std::unique_ptr<std::shared_ptr<Evaluation>> evaluation(static_cast<std::shared_ptr<Evaluation>*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), asyncResult, &error);
    if (!value) {
        std::string text = error ? error->message : "the evaluation failed";
        g_clear_error(&error);
        (*evaluation)->complete(Result<JSON>::failure(foundation::makeError(WebViewError(text))));
        return;
    }
    auto result = evaluationResult(value);
    g_object_unref(value);
    (*evaluation)->complete(std::move(result));
}

// Completes an evaluation of a closed view, from the default main context like any answer.
gboolean completeClosed(gpointer data) {
    std::unique_ptr<std::shared_ptr<Evaluation>> evaluation(static_cast<std::shared_ptr<Evaluation>*>(data));
    (*evaluation)->complete(Result<JSON>::failure(foundation::makeError(WebViewError("the web view was closed"))));
    return G_SOURCE_REMOVE;
}

}  // namespace

struct WebView::Impl {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    GCancellable* cancellable = nullptr;
    // Evaluations started and perhaps not answered yet (answered ones are dropped at the next start).
    std::vector<std::shared_ptr<Evaluation>> evaluations;
    // The registered URL schemes.
    std::map<std::string, std::shared_ptr<internal::URLSchemeRegistration>> schemes;
};

WebView::WebView() : impl_(std::make_unique<Impl>()) {
    internal::requireMainThread("WebView");
    internal::ensureGtk();
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    impl_->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    g_object_unref(context);
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(impl_->view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    impl_->window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(impl_->window), kWidth, kHeight);
    gtk_container_add(GTK_CONTAINER(impl_->window), GTK_WIDGET(impl_->view));
    gtk_widget_show_all(impl_->window);
    impl_->cancellable = g_cancellable_new();
    // A new document stops the URL scheme tasks of the one it replaces.
    auto loadChanged = +[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event != WEBKIT_LOAD_STARTED) return;
        for (const auto& [scheme, registration] : static_cast<Impl*>(data)->schemes) registration->stopOpenTasks();
    };
    g_signal_connect(impl_->view, "load-changed", G_CALLBACK(loadChanged), impl_.get());
}

WebView::~WebView() {
    g_cancellable_cancel(impl_->cancellable);
    g_object_unref(impl_->cancellable);
    g_signal_handlers_disconnect_by_data(impl_->view, impl_.get());
    for (const auto& [scheme, registration] : impl_->schemes) registration->close();
    gtk_widget_destroy(impl_->window);
    for (const auto& evaluation : impl_->evaluations) {
        if (evaluation->completion) g_idle_add(completeClosed, new std::shared_ptr<Evaluation>(evaluation));
    }
}

void WebView::loadHTML(const std::string& html, const foundation::URL& baseURL) {
    internal::requireMainThread("WebView::loadHTML");
    webkit_web_view_load_html(impl_->view, html.c_str(), baseURL.absoluteString().c_str());
}

void WebView::evaluateScript(const std::string& script, EvaluationCompletion completion) {
    internal::requireMainThread("WebView::evaluateScript");
    std::erase_if(impl_->evaluations, [](const auto& evaluation) { return !evaluation->completion; });
    auto evaluation = std::make_shared<Evaluation>(Evaluation{std::move(completion)});
    impl_->evaluations.push_back(evaluation);
    webkit_web_view_evaluate_javascript(impl_->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, impl_->cancellable, evaluationFinished,
                                        new std::shared_ptr<Evaluation>(std::move(evaluation)));
}

}  // namespace platform::web

namespace platform::web {

void WebView::setURLSchemeHandler(std::shared_ptr<URLSchemeHandler> handler, const std::string& scheme) {
    internal::requireMainThread("WebView::setURLSchemeHandler");
    if (impl_->schemes.contains(scheme)) {
        throw std::invalid_argument("the web view already has a handler for the scheme " + scheme);
    }
    impl_->schemes.emplace(scheme, internal::URLSchemeRegistration::registerOn(
                                       webkit_web_view_get_context(impl_->view), scheme, std::move(handler)));
}

}  // namespace platform::web
