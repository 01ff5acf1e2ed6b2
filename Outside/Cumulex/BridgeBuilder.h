// Makes bridges that expose plugins to script.
//
// Thread safety: the script context form may be called from any thread; the web view form on the main
// thread.
#pragma once

#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/JSContextBridge.h"
#include "Outside/Cumulex/Plugin.h"
#include "Outside/Cumulex/WebViewBridge.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Web/WebView.h"

#include <memory>
#include <vector>

namespace outside::cumulex {

class OUTSIDE_CUMULEX_EXPORT BridgeBuilder {
public:
    BridgeBuilder() = delete;

    // Binds every plugin, in order, and installs their methods in `context` as
    // `__cumulex.plugins.<namespace>.<method>` (read-only properties). The methods run on the context's
    // own queue, which is the bridge's queue. Installing happens on that queue: inline when called there,
    // else through a sync onto it.
    // Throws CumulexError when two plugins share a namespace, a namespace is already installed in the
    // context, or a plugin binds a method name twice; nothing is installed then.
    static std::shared_ptr<JSContextBridge> createBridge(std::shared_ptr<platform::script::ScriptContext> context,
                                                         std::vector<std::shared_ptr<Plugin>> plugins);

    // Binds every plugin, in order, and answers the web view's script message handler "cumulex": script
    // in the page calls `__cumulex.plugins.<namespace>.<method>(...)`, which the runtime script defines.
    // With `injectRuntime` the bridge adds that script to the web view (document start, top frame only);
    // without it, the page must run WebViewBridge::runtimeScript() itself. Bound methods run on the main
    // thread. Throws CumulexError as the other form does.
    // REQUIRES: the main thread.
    static std::shared_ptr<WebViewBridge> createBridge(std::shared_ptr<platform::web::WebView> webView,
                                                       std::vector<std::shared_ptr<Plugin>> plugins,
                                                       bool injectRuntime);
};

}  // namespace outside::cumulex
