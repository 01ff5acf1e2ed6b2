// What the runtime service manager and its bootstrapper need of the boot manager: downloads, worker
// environments and their boot, the page, the page's plugins, the alternate locale, clearing the caches and
// the developer console's root screen.
// BootstrapManagerForwarder serves it over the runtime's boot manager; tests script it.
//
// Thread safety: as the boot manager's operations (any thread; see corvessa::BootstrapManager for where
// each completion runs).
#pragma once

#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Gallowin/Export.h"
#include "Outside/Cumulex/Plugin.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::web {
class WebView;
}

namespace corvessa {
class DebugConsoleView;
}

namespace gallowin {

class GALLOWIN_EXPORT BootstrapProtocol {
public:
    using Context = corvessa::BootstrapManager::Context;

    virtual ~BootstrapProtocol() = default;

    // Success: whether new application data was downloaded.
    virtual void downloadApp(Context context, corvessa::BootstrapManager::DownloadCompletion completion) = 0;
    // The environment of `name`; made (not booted) when there is none yet. Never null.
    virtual std::shared_ptr<corvessa::WorkerEnvironment> workerEnvironment(const std::string& name) = 0;
    virtual void clearBootstrapData() = 0;
    // The bridge plugins of the page.
    virtual std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins() = 0;
    // Empty error: every worker of the production manifest booted.
    virtual void bootstrapWorkerEnvironments(Context context,
                                             corvessa::BootstrapManager::ErrorCompletion completion) = 0;
    virtual void webViewHTML(corvessa::BootstrapManager::PageCompletion completion) = 0;
    virtual void setAlternateLocale(std::optional<corvessa::Locale> locale,
                                    std::shared_ptr<platform::web::WebView> webView,
                                    corvessa::BootstrapManager::ErrorCompletion completion) = 0;
    // The developer console's root screen with the host's custom actions. REQUIRES: the main thread.
    virtual std::shared_ptr<const corvessa::DebugConsoleView> debugConsoleView(
        std::optional<std::vector<corvessa::DebugConsoleAction>> customActions) = 0;
};

}  // namespace gallowin
