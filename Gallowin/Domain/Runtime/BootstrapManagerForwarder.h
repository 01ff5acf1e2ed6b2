// BootstrapProtocol over the runtime's boot manager: each operation forwards to the manager's operation of
// the same name, unchanged. The manager cannot know Gallowin's protocol, so this adapter stands between.
//
// Thread safety: as the boot manager (any thread).
#pragma once

#include "Gallowin/Domain/Runtime/BootstrapProtocol.h"
#include "Gallowin/Export.h"

#include <memory>

namespace gallowin {

class GALLOWIN_EXPORT BootstrapManagerForwarder : public BootstrapProtocol {
public:
    // REQUIRES: `manager` is not null.
    explicit BootstrapManagerForwarder(std::shared_ptr<corvessa::BootstrapManager> manager);
    BootstrapManagerForwarder(const BootstrapManagerForwarder&) = delete;
    BootstrapManagerForwarder& operator=(const BootstrapManagerForwarder&) = delete;

    void downloadApp(Context context, corvessa::BootstrapManager::DownloadCompletion completion) override;
    std::shared_ptr<corvessa::WorkerEnvironment> workerEnvironment(const std::string& name) override;
    void clearBootstrapData() override;
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins() override;
    void bootstrapWorkerEnvironments(Context context, corvessa::BootstrapManager::ErrorCompletion completion) override;
    void webViewHTML(corvessa::BootstrapManager::PageCompletion completion) override;
    void setAlternateLocale(std::optional<corvessa::Locale> locale, std::shared_ptr<platform::web::WebView> webView,
                            corvessa::BootstrapManager::ErrorCompletion completion) override;
    std::shared_ptr<const corvessa::DebugConsoleView> debugConsoleView(
        std::optional<std::vector<corvessa::DebugConsoleAction>> customActions) override;

    const std::shared_ptr<corvessa::BootstrapManager>& manager() const { return manager_; }

private:
    const std::shared_ptr<corvessa::BootstrapManager> manager_;
};

}  // namespace gallowin
