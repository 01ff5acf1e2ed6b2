// The runtime's host app: what the boot manager asks of its host. It answers stores itself (the SDK's
// encrypted key-value file store named "velmoramobileruntime_app_" + the store id), network availability
// (always true), the log sink (every runtime line logged as info with the prefix "[Gallowin] ") and the
// idle signal (a log line, then the idle provider). Requests, module invalidations and the worker plugin
// list go to the delegate (the bootstrapper); without one, a request fails (from a global queue), an
// invalidation is dropped and the plugin list is empty. Delegate and idle provider are held weakly.
//
// Thread safety: every call may come from any thread at the same time; each runs on its caller's thread.
// The weak references are guarded by a mutex that is never held while calling out.
#pragma once

#include "Gallowin/Domain/Runtime/GallowinAppProtocol.h"
#include "Gallowin/Export.h"
#include "Platform/Foundation/URL.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gallowin {

class GALLOWIN_EXPORT GallowinApp : public GallowinAppProtocol {
public:
    static constexpr const char* appName = "velmoramobileruntime/app";

    // No delegate, no idle provider.
    explicit GallowinApp(platform::foundation::URL baseURL);
    GallowinApp(const GallowinApp&) = delete;
    GallowinApp& operator=(const GallowinApp&) = delete;

    // `appName` with "/" replaced by "_", then "_" and `storeID` (kept as it is).
    static std::string storeName(const std::string& storeID);

    const platform::foundation::URL& baseURL() const { return baseURL_; }

    std::shared_ptr<GallowinAppDelegate> delegate() const override;
    void setDelegate(const std::weak_ptr<GallowinAppDelegate>& delegate) override;
    std::shared_ptr<VSDKOnIdleProvider> onIdleProvider() const override;
    void setOnIdleProvider(const std::weak_ptr<VSDKOnIdleProvider>& provider) override;

    // Asks the delegate each time (a new network adapter backing per list); empty without a delegate.
    std::vector<corvessa::WorkerPlugin> workerPlugins() const override;
    void invalidateModule(const std::string& name) override;
    bool isNetworkAvailable() const override { return true; }
    // The shared file store of storeName(storeID). Throws platform::foundation::GenericError when the
    // SDK gives no store.
    std::shared_ptr<corvessa::KeyValueStore> cache(const std::string& storeID) override;
    // Forwarded to the delegate; without one it completes with an error, from a global queue.
    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext> context,
                     SendCompletion completion) override;
    void logMessage(const std::string& message, corvessa::LogLevel level) override;
    void onIdle(double timestamp) override;

private:
    const platform::foundation::URL baseURL_;
    mutable std::mutex mutex_;  // guards delegate_ and onIdleProvider_
    std::weak_ptr<GallowinAppDelegate> delegate_;
    std::weak_ptr<VSDKOnIdleProvider> onIdleProvider_;
};

}  // namespace gallowin
