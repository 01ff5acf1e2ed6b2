// The bridge between plugins and the page of one web view: made by BridgeBuilder, it answers the page's
// calls posted to the web view's script message handler "cumulex" (see WebViewRuntimeScript.h for the
// wire).
//
// A call runs its bound function on the main thread with arguments decoded by the Binder rules: a call
// whose arguments do not decode does not run (the failure object goes to its last function argument,
// else rejects the call's promise). The result is the call's reply. Each call is answered once. A message
// without the runtime's token (a sub frame's) is dropped and rejected. Which pages may call at all is the
// web view's script message origin.
//
// Callbacks may be called from any thread, any number of times; each call hops to the main thread and
// reaches the page through `__cumulex.deliver`, with the values passed as a call argument (JSON text),
// never written into script. Calls for a page that has gone, or a web view that has gone, do nothing.
//
// Ownership: the web view holds the bridge's message handler, which holds the plugins; the bridge and
// its callbacks hold the web view weakly.
//
// Thread safety: made on the main thread; plugins() and runtimeScript() may be read from any thread.
#pragma once

#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/Plugin.h"
#include "Outside/Cumulex/PluginMethods.h"
#include "Platform/Web/WebView.h"

#include <memory>
#include <string>
#include <vector>

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT WebViewBridge {
public:
    // Registers the message handler "cumulex" on `webView`. Throws WebViewError when the web view has a
    // bridge already. REQUIRES: the main thread.
    static std::shared_ptr<WebViewBridge> make(const std::shared_ptr<platform::web::WebView>& webView,
                                               std::vector<PluginMethods> methods,
                                               std::vector<std::shared_ptr<Plugin>> plugins);
    WebViewBridge(const WebViewBridge&) = delete;
    WebViewBridge& operator=(const WebViewBridge&) = delete;

    // The registered plugins in registration order.
    const std::vector<std::shared_ptr<Plugin>>& plugins() const { return plugins_; }
    // The page's runtime for these plugins (see WebViewRuntimeScript.h).
    const std::string& runtimeScript() const { return runtimeScript_; }

private:
    WebViewBridge(std::vector<std::shared_ptr<Plugin>> plugins, std::string runtimeScript);

    std::vector<std::shared_ptr<Plugin>> plugins_;
    std::string runtimeScript_;
};

}  // namespace outside::cumulex
