// The components a boot manager makes over its own: the local static-resource server and the
// module-management bridge plugins (one for the web view, one per worker). An unset factory means the
// running system's component (`completed`); tests set a factory to substitute a double.
//
// Thread safety: the factories are called on the thread that makes the manager or asks it for a worker
// environment.
#pragma once

#include "Corvessa/Binary/BinaryDataManager.h"
#include "Corvessa/BootManager/LocalResourceServer.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Outside/Cumulex/Plugin.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Platform/Foundation/URL.h"

#include <functional>
#include <memory>
#include <optional>

namespace corvessa {

class ModuleManager;

// One module-management plugin and the way to set the locale it serves modules for (none: the default).
struct CORVESSA_EXPORT ModulePluginHandle {
    std::shared_ptr<outside::cumulex::Plugin> plugin;
    std::function<void(std::optional<Locale>)> setLocale;
};

struct CORVESSA_EXPORT BootstrapManagerParts {
    // Given the server base URL and the binary data manager that serves the static resources; not
    // started. May throw platform::foundation::Error.
    std::function<std::shared_ptr<LocalResourceServer>(const platform::foundation::URL& baseURL,
                                                       std::shared_ptr<BinaryDataManager> binaryDataManager)>
        makeLocalServer;
    // A plugin that holds the module manager weakly and starts with no locale.
    std::function<ModulePluginHandle(std::weak_ptr<ModuleManager> moduleManager)> makeModulePlugin;

    // These parts with each unset factory replaced by the running system's: a LocalStaticResourceServer,
    // and a ModuleManagementPlugin that records its activities in `session`.
    BootstrapManagerParts completed(std::shared_ptr<outside::observability::InstrumentedSession> session) &&;
};

}  // namespace corvessa
