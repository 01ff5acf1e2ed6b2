/*
 * Passes each boot operation on to the manager given at construction, adding no threading, caching
 * or error handling of its own. Arguments taken by value are moved onward, so contexts, locales
 * and completions are not copied again on the way. Results come back just as the manager returned
 * them. The manager is dereferenced without a check, which is why a null one must never be passed
 * in.
 */
#include "Gallowin/Domain/Runtime/BootstrapManagerForwarder.h"

#include <utility>

namespace gallowin {

// Shares ownership, so the manager lives at least as long as this adapter.
BootstrapManagerForwarder::BootstrapManagerForwarder(std::shared_ptr<corvessa::BootstrapManager> manager)
    : manager_(std::move(manager)) {}

void BootstrapManagerForwarder::downloadApp(Context context, corvessa::BootstrapManager::DownloadCompletion completion) {
    manager_->downloadApp(std::move(context), std::move(completion));
}

std::shared_ptr<corvessa::WorkerEnvironment> BootstrapManagerForwarder::workerEnvironment(const std::string& name) {
    return manager_->workerEnvironment(name);
}

void BootstrapManagerForwarder::clearBootstrapData() { manager_->clearBootstrapData(); }

std::vector<std::shared_ptr<outside::cumulex::Plugin>> BootstrapManagerForwarder::plugins() {
    return manager_->plugins();
}

void BootstrapManagerForwarder::bootstrapWorkerEnvironments(Context context,
                                                            corvessa::BootstrapManager::ErrorCompletion completion) {
    manager_->bootstrapWorkerEnvironments(std::move(context), std::move(completion));
}

void BootstrapManagerForwarder::webViewHTML(corvessa::BootstrapManager::PageCompletion completion) {
    manager_->webViewHTML(std::move(completion));
}

void BootstrapManagerForwarder::setAlternateLocale(std::optional<corvessa::Locale> locale,
                                                   std::shared_ptr<platform::web::WebView> webView,
                                                   corvessa::BootstrapManager::ErrorCompletion completion) {
    manager_->setAlternateLocale(std::move(locale), std::move(webView), std::move(completion));
}

// An absent list of actions is passed on as absent, not turned into an empty list.
std::shared_ptr<const corvessa::DebugConsoleView> BootstrapManagerForwarder::debugConsoleView(
    std::optional<std::vector<corvessa::DebugConsoleAction>> customActions) {
    return manager_->debugConsoleView(std::move(customActions));
}

}  // namespace gallowin
