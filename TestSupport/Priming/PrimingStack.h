// The offline priming stack end to end, for tests and benchmarks: the local HTTPS platform server
// serving the worker fixture application and a generated priming record set; a signed-in SDK user
// whose instance is that server (trust anchor and observability session set); the runtime service
// manager over an encrypted record store in a data root, registered as ("GallowinManager", 1); the
// object metadata service over the server; the real primer aggregator with a WorkerDestinationPrimer over the manager's worker; and primers configured
// with a platform API over the host's network and the host's file cache.
//
// The manager's own boot manager downloads the application and boots its worker (no web view).
//
// Thread safety: construct, use and destroy on one thread (the main queue is drained on it while
// waiting); one stack at a time, as it sets the SDK's current user.
#pragma once

#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/Priming/PrimingAssembly.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace testsupport {

class PrimingStack {
public:
    static constexpr std::chrono::seconds kTimeout{600};

    // Starts the server and assembles the stack. Throws std::runtime_error when a part cannot be made.
    explicit PrimingStack(const std::string& rootPrefix);
    ~PrimingStack();
    PrimingStack(const PrimingStack&) = delete;
    PrimingStack& operator=(const PrimingStack&) = delete;

    // Sets the server's generated record set: `counts` records per object type, `pageSize` a page.
    void setRecordSet(const std::map<std::string, long>& counts, long pageSize);

    // Downloads the application and boots the worker until it offers its priming service. Throws
    // std::runtime_error on a failure or after kTimeout.
    void boot();

    // A new primer, configured (as the registry does) with the stack's platform API over the cache
    // folder, which outlives the primer.
    std::shared_ptr<quintarel::QuintarelPrimer> makePrimer();

    // Runs one sync of `primer` and waits for its end (the time notice). Throws std::runtime_error
    // after kTimeout. While it waits it holds the main queue's wake-up handler (and clears it after),
    // so no host main loop may be running.
    void sync(quintarel::QuintarelPrimer& primer);

    PlatformServer& server() { return server_; }
    const std::shared_ptr<gallowin::GallowinManager>& manager() const { return assembly_->manager(); }
    const std::shared_ptr<RecordingLogger>& logger() const { return assembly_->logger(); }
    // The platform API over the host's network and the host's file cache.
    const std::shared_ptr<tessaline::PlatformAPI>& platformAPI() const { return assembly_->platformAPI(); }
    // The record store's database file and the key it is encrypted with.
    std::filesystem::path storeFile() const;
    static std::string storeKey();

private:
    TemporaryDataRoot root_;
    PlatformServer server_;
    std::unique_ptr<PrimingAssembly> assembly_;
};

}  // namespace testsupport
