// The outcome of fetching one module URL: the definitions it delivered (and whether they came from a
// module store) or the download error.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/Module/ModuleDefinition.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"

#include <utility>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT ModuleFetchResult {
public:
    static ModuleFetchResult success(platform::foundation::URL url, std::vector<ModuleDefinition> modules,
                                     bool fromCache) {
        return ModuleFetchResult(std::move(url), std::move(modules), fromCache, nullptr);
    }
    // REQUIRES: `error` is set (a DownloadError).
    static ModuleFetchResult failure(platform::foundation::URL url, platform::foundation::ErrorPtr error) {
        return ModuleFetchResult(std::move(url), {}, false, std::move(error));
    }

    bool isSuccess() const { return error_ == nullptr; }
    // The URL the definitions came from (after redirects, the last one), or the URL that failed.
    const platform::foundation::URL& url() const { return url_; }
    const std::vector<ModuleDefinition>& modules() const { return modules_; }
    bool fromCache() const { return fromCache_; }
    const platform::foundation::ErrorPtr& error() const { return error_; }

private:
    ModuleFetchResult(platform::foundation::URL url, std::vector<ModuleDefinition> modules, bool fromCache,
                      platform::foundation::ErrorPtr error)
        : url_(std::move(url)), modules_(std::move(modules)), fromCache_(fromCache), error_(std::move(error)) {}

    platform::foundation::URL url_;
    std::vector<ModuleDefinition> modules_;
    bool fromCache_;
    platform::foundation::ErrorPtr error_;
};

}  // namespace corvessa
