// The components a boot manager makes but does not define: the binary data cache, the local static
// resource server over it, and the module-management bridge plugins (one for the web view, one per
// worker). A host or a test hands a filled set to BootstrapManager::make.
//
// Thread safety: the factories are called on the thread that makes the manager or asks it for a worker
// environment.
#pragma once

#include "Corvessa/BootManager/BinaryDataCache.h"
#include "Corvessa/BootManager/LocalResourceServer.h"
#include "Corvessa/Bootstrap/ResourceDownloader.h"
#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Outside/Cumulex/Plugin.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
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
    // Given the unwrapped host (for the "BinaryCache" and "DastrelBinaryStore" stores), the downloader,
    // the default maximum age in seconds and the disable-cache switch. May throw the host's store error.
    std::function<std::shared_ptr<BinaryDataCache>(std::shared_ptr<HostApp> host,
                                                   std::shared_ptr<ResourceDownloader> downloader,
                                                   std::int64_t defaultMaxAge, bool disableCache)>
        makeBinaryDataCache;
    // Given the server base URL and the cache that serves the static resources; not started.
    std::function<std::shared_ptr<LocalResourceServer>(const platform::foundation::URL& baseURL,
                                                       std::shared_ptr<BinaryDataCache> cache)>
        makeLocalServer;
    // A plugin that holds the module manager weakly and starts with no locale.
    std::function<ModulePluginHandle(std::weak_ptr<ModuleManager> moduleManager)> makeModulePlugin;
};

}  // namespace corvessa
