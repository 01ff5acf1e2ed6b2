// The downloads a worker environment hands to its prefetch service: images the worker names (the boot
// manager passes its binary data manager, without the from-cache flag) and label modules for an extra
// locale (the module manager's downloadLabelModules).
//
// Thread safety: declarations only; the functions are called from the prefetch service's queues.
#pragma once

#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Common/CacheType.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <functional>
#include <set>
#include <string>

namespace corvessa {

using ImageDownloader = std::function<void(const platform::foundation::URL& url,
                                           std::function<void(platform::foundation::Result<BinaryData>)> completion)>;

using LabelModuleDownloader =
    std::function<void(const std::set<std::string>& specifiers, const Locale& locale, CacheType cacheType,
                       ModuleManager::Context context, ModuleManager::ErrorCompletion completion)>;

}  // namespace corvessa
