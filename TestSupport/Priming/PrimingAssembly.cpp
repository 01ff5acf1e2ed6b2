/*
 * Builds the priming services around one user in a fixed order, each step using what the earlier
 * ones made. The user's key names the observability session, the platform API goes into the
 * manager and the other services, and the destination primer reaches the manager's worker only
 * when it is asked to prime. The registry is shared state: the platform API receives it before the
 * services are added to it here. Teardown empties the registry before it removes the session.
 */
#include "TestSupport/Priming/PrimingAssembly.h"

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Hestrand/Classes/Services/Hestrand.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Tarvelle/Sources/HostFileCache.h"
#include "TestSupport/Priming/WorkerDestinationPrimer.h"

#include <stdexcept>

namespace testsupport {

namespace {

constexpr int kUserKeyScope = 2;
constexpr double kMetadataTimeoutSeconds = 604800;

std::string keyOf(const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& user) {
    auto key = outside::quorvanesdk::QVKeyForUserAndScope(user,
                                                          kUserKeyScope);
    if (!key) throw std::runtime_error("the user has no key");
    return *key;
}

}  // namespace

// The key is read in the initializer list, so a user without one throws before any session is
// registered and nothing has to be undone.
PrimingAssembly::PrimingAssembly(const std::filesystem::path& dataRoot, const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& user,
                                 gallowin::GallowinManager::KeyProvider storeKey)
    : dataRoot_(dataRoot), userKey_(keyOf(user)) {
    outside::observability::VelmoraInstrumentation::registerSession(
        userKey_, outside::observability::InMemoryInstrumentedSession::make());
    platformAPI_ = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User(user->userId(), tessaline::Org(user->orgId(), std::nullopt), "q@example.com", "Q", std::nullopt,
                        std::nullopt),
        nullptr, std::make_shared<outside::tessalineimplementation::NetworkProvider>(),
        tarvelle::makeHostFileCache(dataRoot_ / "cache"), nullptr, nullptr,
        logger_, registry_);
    manager_ = gallowin::GallowinManager::make(recordsFolder(), std::move(storeKey), nullptr, platformAPI_);
    // A constructor that throws never reaches the destructor, so the session registered above has
    // to be removed by hand here.
    if (!manager_) {
        outside::observability::VelmoraInstrumentation::removeSession(userKey_);
        throw std::runtime_error("no service manager");
    }
    registry_->add(gallowin::GallowinManager::serviceIdentifier(), manager_);
    registry_->registerService(hestrand::Hestrand::create(*platformAPI_, kMetadataTimeoutSeconds, "theme4",
                                                          platform::dispatch::DispatchQueue::makeConcurrent(
                                                              hestrand::Hestrand::Constants::queueLabel)),
                               platformAPI_);
    auto aggregator = std::make_shared<almsbury::DestinationPrimerAggregatorService>();
    registry_->registerService(aggregator, platformAPI_);
    // The weak pointer keeps the primer's lambda from holding the manager alive. The service is
    // looked up at each call because the worker may boot long after this constructor; once the
    // manager is gone the lambda yields null.
    std::weak_ptr<gallowin::GallowinManager> weakManager = manager_;
    aggregator->add(std::make_shared<WorkerDestinationPrimer>([weakManager]() -> std::shared_ptr<dastrel::PrimingService> {
        auto manager = weakManager.lock();
        return manager ? manager->bootstrapper()->workerEnvironment()->primingService() : nullptr;
    }));
}

PrimingAssembly::~PrimingAssembly() {
    registry_->removeAll();
    outside::observability::VelmoraInstrumentation::removeSession(userKey_);
}

std::shared_ptr<quintarel::QuintarelPrimer> PrimingAssembly::makePrimer() const {
    auto primer = quintarel::QuintarelPrimer::make();
    primer->configure(platformAPI_);
    return primer;
}

std::shared_ptr<PrimingAssembly::SyncEnd> PrimingAssembly::startSync(quintarel::QuintarelPrimer& primer) {
    auto end = std::make_shared<SyncEnd>();
    // Added before the sync starts, so an end announced while performSync() is still running is
    // heard too.
    primer.addListener(end);
    primer.performSync();
    return end;
}

}  // namespace testsupport
