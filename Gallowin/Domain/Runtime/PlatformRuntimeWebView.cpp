/*
 * Shows the runtime's page in one platform web view, fixed at construction, and hands each load
 * straight to it.
 */
#include "Gallowin/Domain/Runtime/PlatformRuntimeWebView.h"

#include "Platform/Web/WebView.h"

#include <utility>

namespace gallowin {

PlatformRuntimeWebView::PlatformRuntimeWebView() : webView_(std::make_shared<platform::web::WebView>()) {}

PlatformRuntimeWebView::PlatformRuntimeWebView(std::shared_ptr<platform::web::WebView> webView)
    : webView_(std::move(webView)) {}

void PlatformRuntimeWebView::loadHTMLString(const std::string& html,
                                            const std::optional<platform::foundation::URL>& baseURL) {
    // Dereferencing the parsed "about:blank" relies on that constant being a valid URL.
    webView_->loadHTML(html, baseURL ? *baseURL : *platform::foundation::URL::fromString("about:blank"));
}

}  // namespace gallowin
