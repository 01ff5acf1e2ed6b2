// The host of the web application being prepared: the web view's page, or one named worker of the
// manifest's `workers`. `bootstrap` walks the manifest in a fixed order and hands each piece to a
// HostEnvironmentBootstrapper.
//
// Thread safety: a plain value; `bootstrap` runs wholly on the caller's thread.
#pragma once

#include "Corvessa/Bootstrap/HostEnvironmentBootstrapper.h"
#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <optional>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT HostEnvironment {
public:
    static HostEnvironment webView();
    // The worker whose name is `name`, a key of the manifest's `workers`.
    static HostEnvironment worker(std::string name);

    bool isWebView() const { return !workerName_; }
    // The worker's name; nothing for the web view.
    const std::optional<std::string>& workerName() const { return workerName_; }

    // Runs the walk on `bootstrapper`:
    // 1. applyBaseURL(baseURL's absolute text);
    // 2. web view: loadModule(bootstrapModule), then loadModule for each preload module in order;
    //    worker: applyRootComponent(its entry's specifier) when `workers` has an entry under its name,
    //    then loadModule(bootstrapModule) (never the preload modules nor its own entry);
    // 3. applyResource for each resource in order; 4. applyModule(); 5. applyMetaTag for each meta tag
    //    in order, when the manifest has `meta`.
    // The first operation that throws ends the walk and its error leaves unchanged; what was applied
    // before stays in the bootstrapper.
    void bootstrap(HostEnvironmentBootstrapper& bootstrapper, const Manifest& manifest,
                   const platform::foundation::URL& baseURL) const;

    bool operator==(const HostEnvironment&) const = default;

private:
    explicit HostEnvironment(std::optional<std::string> workerName) : workerName_(std::move(workerName)) {}

    std::optional<std::string> workerName_;
};

}  // namespace corvessa
