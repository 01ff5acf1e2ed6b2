// The runtime's page in a platform web view: a new view of its own, or a view someone else owns (the
// hybrid container's). A page without a base URL is loaded as "about:blank", which has no origin.
//
// Thread safety: made, used and destroyed on the main thread, like the web view.
#pragma once

#include "Gallowin/Domain/Runtime/RuntimeWebView.h"
#include "Gallowin/Export.h"

#include <memory>

namespace platform::web {
class WebView;
}

namespace gallowin {

class GALLOWIN_EXPORT PlatformRuntimeWebView : public RuntimeWebView {
public:
    // A new web view. Throws platform::web::WebViewError when there is no display.
    PlatformRuntimeWebView();
    // REQUIRES: `webView` is not null.
    explicit PlatformRuntimeWebView(std::shared_ptr<platform::web::WebView> webView);
    PlatformRuntimeWebView(const PlatformRuntimeWebView&) = delete;
    PlatformRuntimeWebView& operator=(const PlatformRuntimeWebView&) = delete;

    void loadHTMLString(const std::string& html, const std::optional<platform::foundation::URL>& baseURL) override;

    const std::shared_ptr<platform::web::WebView>& webView() const { return webView_; }

private:
    const std::shared_ptr<platform::web::WebView> webView_;
};

}  // namespace gallowin
