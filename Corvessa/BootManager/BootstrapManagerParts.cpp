#include "Corvessa/BootManager/BootstrapManagerParts.h"

#include "Corvessa/BootManager/LocalStaticResourceServer.h"
#include "Corvessa/Module/ModuleManagementPlugin.h"

#include <utility>

namespace corvessa {

BootstrapManagerParts BootstrapManagerParts::completed(
    std::shared_ptr<outside::observability::InstrumentedSession> session) && {
    if (!makeLocalServer) {
        makeLocalServer = [](const platform::foundation::URL& baseURL, std::shared_ptr<BinaryDataManager> binaryDataManager) {
            return std::make_shared<LocalStaticResourceServer>(baseURL, std::move(binaryDataManager));
        };
    }
    if (!makeModulePlugin) {
        makeModulePlugin = [session = std::move(session)](std::weak_ptr<ModuleManager> moduleManager) {
            auto plugin = std::make_shared<ModuleManagementPlugin>(std::move(moduleManager), session);
            return ModulePluginHandle{plugin, [plugin](std::optional<Locale> locale) { plugin->setLocale(std::move(locale)); }};
        };
    }
    return std::move(*this);
}

}  // namespace corvessa
