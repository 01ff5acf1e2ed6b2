// The registry service ("GallowinManager", 1) that brings the signed-in user's web runtime up. Made once
// per user by the host's root set-up, it assembles the runtime stack: the encrypted record store keyed by
// the host's providers, the user's observability session, the host app, the runtime configuration, the
// boot manager and the bootstrapper. It does not boot: the host boots through `bootstrapper()`, or the
// first draft-queue request without a draft queue does.
//
// The worker-side services come from the boot manager's environment "worker", made on first use, so what
// is handed out before a boot belongs to the environment that the next worker boot makes live.
//
// Thread safety: `make` runs on the caller's thread (the host's main thread). The request operations may
// be called from any thread; all but `requestDraftQueue` call back at once on the caller's thread.
#pragma once

#include "Corvessa/BootManager/BootstrapManagerParts.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Gallowin/Domain/Service/GallowinManaging.h"
#include "Gallowin/Export.h"
#include "Platform/Foundation/Result.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceIdentifier.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace corvessa {
class BootstrapConfiguration;
class WorkerEnvironment;
}  // namespace corvessa

namespace gallowin {

class GALLOWIN_EXPORT GallowinManager final : public GallowinManaging,
                                              public std::enable_shared_from_this<GallowinManager> {
public:
    using KeyProvider = dastrel::SQLiteStore::MaterialProvider;
    using Made = platform::foundation::Result<std::shared_ptr<GallowinManager>>;

    // How long a draft-queue request waits, after a successful boot, for the worker to report ready.
    static constexpr std::chrono::seconds kDraftQueueReadyTimeout{30};

    static tessaline::ServiceIdentifier serviceIdentifier() { return {"GallowinManager", 1}; }

    // The boot configuration the manager gives the boot manager: API v58.0, app
    // "velmoramobileruntime/app", module bundling, two days of binary data, runtime logs captured, offline
    // images in the page unless `disableOfflineImages`, every cache and prefetch on, no proxy.
    static corvessa::BootstrapConfiguration bootConfiguration(const platform::foundation::URL& instanceURL,
                                                              bool disableOfflineImages);

    // Builds the stack, or gives null after one "[Gallowin] " error line: no current user, no https
    // instance URL, no per-user key, a record store that does not open (a provider that throws included;
    // a second line gives the reason), no observability session registered under the per-user key, a boot
    // manager or a bootstrapper that cannot be made. The store is keyed by `keyProvider` alone, or with
    // `saltProvider` when given, each asked with creation allowed only while the store's file holds nothing
    // (SQLiteStore::open). The offline-images flag is read once, here, from the feature flag manager of
    // `platformAPI`'s registry (false without one). `parts` reaches the boot manager (tests replace its
    // components).
    static std::shared_ptr<GallowinManager> make(std::filesystem::path storageDirectory, KeyProvider keyProvider,
                                                 KeyProvider saltProvider = nullptr,
                                                 std::shared_ptr<tessaline::PlatformAPI> platformAPI = nullptr,
                                                 corvessa::BootstrapManagerParts parts = {});
    // The same, or why there is none: for a record store that does not open, what its opening threw when
    // it says why (a provider's GallowinManagerErrors, the store's platform::security::SecurityError);
    // otherwise a GenericError with the text of the error line.
    static Made makeOrError(std::filesystem::path storageDirectory, KeyProvider keyProvider,
                            KeyProvider saltProvider = nullptr,
                            std::shared_ptr<tessaline::PlatformAPI> platformAPI = nullptr,
                            corvessa::BootstrapManagerParts parts = {});
    GallowinManager(const GallowinManager&) = delete;
    GallowinManager& operator=(const GallowinManager&) = delete;

    std::shared_ptr<tessaline::PlatformAPI> platformAPI() const;
    void setPlatformAPI(std::shared_ptr<tessaline::PlatformAPI> platformAPI);
    // Does nothing: the manager keeps the platform API it was made with.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;

    std::shared_ptr<VSDKBootstrapper> bootstrapper() const override { return bootstrapper_; }

    void requestPrefetchService(Callback<corvessa::PrefetchService> callback) override;
    void requestDataService(Callback<dastrel::DataServiceProtocol> callback) override;
    void requestDraftManager(Callback<dastrel::DraftManagerProtocol> callback) override;
    // The worker's draft queue at once when it has one. Otherwise boots from the cache (downloading when it
    // is empty) and answers the boot's error; after a successful boot it waits for the worker's ready
    // report (at most kDraftQueueReadyTimeout on the dispatch clock) and answers the draft queue, or an
    // error when the worker has none or is not ready in time. A manager released before its boot completes
    // answers the boot's error, or an error of its own. Never answers with neither.
    void requestDraftQueue(Callback<dastrel::DraftQueue> callback) override;

private:
    struct Token {};

public:
    GallowinManager(Token, std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                    std::shared_ptr<VSDKBootstrapper> bootstrapper);

private:
    std::shared_ptr<corvessa::WorkerEnvironment> workerEnvironment() const;
    static void answerWhenReady(const std::shared_ptr<corvessa::WorkerEnvironment>& environment,
                                Callback<dastrel::DraftQueue> callback);

    mutable std::mutex mutex_;  // guards platformAPI_
    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    const std::shared_ptr<VSDKBootstrapper> bootstrapper_;
};

}  // namespace gallowin
