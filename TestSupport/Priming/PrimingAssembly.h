// The parts of the offline priming stack that sit over a signed-in user, shared by the priming tests,
// benchmarks and the host runner: an in-memory observability session under the user's key; a platform
// API over the host's network and the host's file cache (tarvelle::makeHostFileCache, its cryptor the
// SDK's encryptor) in `dataRoot`/"cache"; the runtime service manager over an encrypted record store in
// `dataRoot`/"records", registered as ("GallowinManager", 1);
// the object metadata service; the real primer aggregator with a WorkerDestinationPrimer over the
// manager's worker; and primers configured with that platform API.
//
// The caller owns the data root, the server and the key: it signs the user in before, and keeps the
// user signed in while the assembly lives.
//
// Thread safety: construct, use and destroy on the main thread.
#pragma once

#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace testsupport {

class PrimingAssembly {
public:
    // Assembles the parts for `user` (signed in, its instance the platform server; not null). Throws
    // std::runtime_error when the user has no key or the service manager cannot be made.
    PrimingAssembly(const std::filesystem::path& dataRoot, const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& user,
                    gallowin::GallowinManager::KeyProvider storeKey);
    // Unregisters the services and the observability session.
    ~PrimingAssembly();
    PrimingAssembly(const PrimingAssembly&) = delete;
    PrimingAssembly& operator=(const PrimingAssembly&) = delete;

    // Hears the end of a sync: the time notice, which ends every sync. The primer holds its listeners
    // weakly, so keep this while waiting.
    class SyncEnd : public quintarel::PrimerListener {
    public:
        void statusUpdated(const std::shared_ptr<quintarel::PrimingProgressStatus>&) override {}
        void primedRecordsUpdated(const std::shared_ptr<quintarel::PrimedRecords>&) override {}
        void lastUpdatedAt(const std::string&) override {
            std::function<void()> wakeUp;
            {
                std::lock_guard lock(mutex_);
                ended_.store(true);
                wakeUp = wakeUp_;
            }
            if (wakeUp) wakeUp();
        }
        bool ended() const { return ended_.load(); }
        // Calls `wakeUp` (on the thread that hears the end) when the sync ends, or at once when it has.
        void setWakeUp(std::function<void()> wakeUp) {
            {
                std::lock_guard lock(mutex_);
                if (!ended_.load()) {
                    wakeUp_ = std::move(wakeUp);
                    return;
                }
            }
            if (wakeUp) wakeUp();
        }

    private:
        std::mutex mutex_;
        std::atomic<bool> ended_{false};
        std::function<void()> wakeUp_;
    };

    // A new primer, configured (as the registry does) with the assembly's platform API.
    std::shared_ptr<quintarel::QuintarelPrimer> makePrimer() const;
    // Starts one sync of `primer` and returns the listener that hears its end.
    static std::shared_ptr<SyncEnd> startSync(quintarel::QuintarelPrimer& primer);

    const std::shared_ptr<gallowin::GallowinManager>& manager() const { return manager_; }
    const std::shared_ptr<tessaline::PlatformAPI>& platformAPI() const { return platformAPI_; }
    const std::shared_ptr<RecordingLogger>& logger() const { return logger_; }
    const std::string& userKey() const { return userKey_; }
    // The folder of the record store.
    std::filesystem::path recordsFolder() const { return dataRoot_ / "records"; }

private:
    const std::filesystem::path dataRoot_;
    std::string userKey_;
    std::shared_ptr<RecordingLogger> logger_ = std::make_shared<RecordingLogger>();
    std::shared_ptr<ServiceRegistry> registry_ = std::make_shared<ServiceRegistry>();
    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
    std::shared_ptr<gallowin::GallowinManager> manager_;
};

}  // namespace testsupport
