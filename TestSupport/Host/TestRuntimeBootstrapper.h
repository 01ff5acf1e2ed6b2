// A runtime bootstrapper for container tests: boot() asks the boot manager for the page (webViewHTML)
// and loads it into the web view it was given, with the instance URL as base URL. A page failure is the
// boot's error; a loaded page completes without one (readiness then comes from the page).
//
// The web view is set after construction (a container makes its web view after its bootstrapper) and
// held weakly; without one, boot() completes with an error.
//
// Thread safety: boot() and setWebView() on the main queue; the load happens there; the completion is
// called once, on the main queue.
#pragma once

#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/MHC/RuntimeBootstrapper.h"
#include "Platform/Web/WebView.h"

#include <atomic>
#include <memory>

namespace corvessa::testing {

class TestRuntimeBootstrapper : public RuntimeBootstrapper {
public:
    explicit TestRuntimeBootstrapper(std::shared_ptr<BootstrapManager> manager) : manager_(std::move(manager)) {}

    void setWebView(std::weak_ptr<platform::web::WebView> webView) { webView_ = std::move(webView); }
    void boot(std::function<void(platform::foundation::ErrorPtr)> completion) override;

    // How many boots were asked for.
    int boots() const { return boots_.load(); }

private:
    std::shared_ptr<BootstrapManager> manager_;
    std::weak_ptr<platform::web::WebView> webView_;
    std::atomic<int> boots_{0};
};

}  // namespace corvessa::testing
