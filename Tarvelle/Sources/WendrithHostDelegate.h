// The shell's settings commands, carried out by the host: the record-data lifetimes of the running
// runtime, a rebuild, a cache clear with a rebuild, and the version list.
//
// Thread safety: main thread. setTTL's completions log from the data service's threads.
#pragma once

#include "Tarvelle/Export.h"
#include "Wendrith/Classes/AppHostDelegate.h"

#include <memory>

namespace tarvelle {

class ApplicationResetting;
class ConfigurableApplication;

class TARVELLE_EXPORT WendrithHostDelegate : public wendrith::AppHostDelegate {
public:
    static constexpr const char* kLogType = "Tarvelle/WendrithHostDelegate";

    // `container` must outlive the delegate.
    explicit WendrithHostDelegate(ApplicationResetting& container) : container_(container) {}
    WendrithHostDelegate(const WendrithHostDelegate&) = delete;
    WendrithHostDelegate& operator=(const WendrithHostDelegate&) = delete;

    // Asks the running application's ("GallowinManager", 1) for its data service and sets the record
    // lifetime, then the metadata lifetime, to `ttl` (clamped to the library's integer range); each
    // completion logs its line. Without an application or a service manager, logs a debug line only.
    void setTTL(std::int64_t ttl) override;
    // A rebuild without any reset.
    void reload() override;
    // Resets the application (its steps run on the main queue) and rebuilds it; `completion` runs once
    // the reset's steps have run.
    void clearCache(platform::dispatch::OnceCallback<void()> completion) override;
    // The main bundle's "CFBundleName" with its "CFBundleShortVersionString"; empty when either is missing
    // or not a text.
    std::vector<wendrith::SettingsVersionInfo> versionInfo() override;

    std::weak_ptr<ConfigurableApplication> wendrithApp;

private:
    ApplicationResetting& container_;
};

}  // namespace tarvelle
