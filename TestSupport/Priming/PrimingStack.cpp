#include "TestSupport/Priming/PrimingStack.h"

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Dastrel/Sources/SqliteStore/SQLiteConnection.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Hestrand/Classes/Services/Hestrand.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/FileCacheProvider.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URLRequest.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/Priming/WorkerDestinationPrimer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

using outside::quorvanesdk::QVUserAccountManager;
using platform::foundation::ErrorPtr;
using Clock = std::chrono::steady_clock;

constexpr int kUserKeyScope = 2;
constexpr double kMetadataTimeoutSeconds = 604800;

// Drains the main queue (boot completions run there) until `done` holds; throws after the timeout.
void drainUntil(const std::function<bool()>& done, const std::string& what) {
    drainMainUntil(done, PrimingStack::kTimeout, what);
}

template <class T, class Start>
T awaitOnMain(Start start, const std::string& what) {
    return testsupport::awaitOnMain(futureOf<T>(std::move(start)), PrimingStack::kTimeout, what);
}

// Counts the time notices, which end every sync.
class SyncEnds : public quintarel::PrimerListener {
public:
    void statusUpdated(const std::shared_ptr<quintarel::PrimingProgressStatus>&) override {}
    void primedRecordsUpdated(const std::shared_ptr<quintarel::PrimedRecords>&) override {}
    void lastUpdatedAt(const std::string&) override { ++count; }

    std::atomic<int> count{0};
};

}  // namespace

PrimingStack::PrimingStack(const std::string& rootPrefix) : root_(rootPrefix) {
    server_.keepConnectionsAlive();
    server_.start();
    serveWebRuntimeApp(server_, WorkerFixture::load().app());
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server_.certificateAuthorityPEM());
    outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
    endpoints.instanceUrl = platform::foundation::URL::fromString(server_.baseURL());
    auto user = std::make_shared<outside::quorvanesdk::QVUserAccount>(
        "005Q", "00DQ", std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, "token"));
    QVUserAccountManager::shared().setCurrentUser(user);
    userKey_ = *outside::quorvanesdk::QVKeyForUserAndScope(user, kUserKeyScope);
    outside::observability::VelmoraInstrumentation::registerSession(
        userKey_, outside::observability::InMemoryInstrumentedSession::make());
    platformAPI_ = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005Q", tessaline::Org("00DQ", std::nullopt), "q@example.com", "Q", std::nullopt, std::nullopt),
        nullptr, std::make_shared<outside::tessalineimplementation::NetworkProvider>(),
        std::make_shared<outside::tessalineimplementation::FileCacheProvider>(root_.path() / "cache"), nullptr,
        nullptr, logger_, registry_);
    manager_ = gallowin::GallowinManager::make(root_.path() / "records",
                                               [] { return platform::foundation::Data(32, '\x2B'); },
                                               nullptr, platformAPI_);
    if (!manager_) throw std::runtime_error("no service manager");
    registry_->add(gallowin::GallowinManager::serviceIdentifier(), manager_);
    registry_->registerService(hestrand::Hestrand::create(*platformAPI_, kMetadataTimeoutSeconds, "theme4",
                                                          platform::dispatch::DispatchQueue::makeConcurrent(
                                                              hestrand::Hestrand::Constants::queueLabel)),
                               platformAPI_);
    auto aggregator = std::make_shared<almsbury::DestinationPrimerAggregatorService>();
    registry_->registerService(aggregator, platformAPI_);
    std::weak_ptr<gallowin::GallowinManager> weakManager = manager_;
    aggregator->add(std::make_shared<WorkerDestinationPrimer>([weakManager]() -> std::shared_ptr<dastrel::PrimingService> {
        auto manager = weakManager.lock();
        return manager ? manager->bootstrapper()->workerEnvironment()->primingService() : nullptr;
    }));
}

PrimingStack::~PrimingStack() {
    registry_->removeAll();
    QVUserAccountManager::shared().setCurrentUser(nullptr);
    outside::observability::VelmoraInstrumentation::removeSession(userKey_);
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
}

void PrimingStack::setRecordSet(const std::map<std::string, long>& counts, long pageSize) {
    platform::foundation::URLRequest request(*platform::foundation::URL::fromString(server_.url("/test/priming/records")));
    request.setHTTPMethod("PUT");
    request.setHTTPBody(platform::foundation::JSON{{"types", counts}, {"pageSize", pageSize}}.dump());
    request.setValue("application/json", "Content-Type");
    std::promise<bool> done;
    platformAPI_->network()->sendRequest(tessaline::NetRequest(request),
                                         [&done](auto data, auto error, auto) { done.set_value(data && !error); });
    auto answer = done.get_future();
    if (answer.wait_for(kTimeout) != std::future_status::ready || !answer.get())
        throw std::runtime_error("the record set was not taken");
}

void PrimingStack::boot() {
    const auto& bootManager = manager_->bootstrapper()->containerManager();
    using Downloaded = platform::foundation::Result<bool>;
    auto downloaded = awaitOnMain<Downloaded>([&](auto done) { bootManager->downloadApp(nullptr, done); }, "download");
    if (downloaded.isFailure()) throw std::runtime_error(downloaded.error()->description());
    if (auto error = awaitOnMain<ErrorPtr>([&](auto done) { bootManager->bootstrapWorkerEnvironments(nullptr, done); },
                                           "worker boot"))
        throw std::runtime_error(error->description());
    const auto environment = manager_->bootstrapper()->workerEnvironment();
    drainUntil([&] { return environment->primingService() != nullptr; }, "worker ready");
}

std::shared_ptr<quintarel::QuintarelPrimer> PrimingStack::makePrimer() {
    auto primer = quintarel::QuintarelPrimer::make();
    primer->configure(platformAPI_);
    return primer;
}

void PrimingStack::sync(quintarel::QuintarelPrimer& primer) {
    auto ends = std::make_shared<SyncEnds>();
    primer.addListener(ends);
    primer.performSync();
    drainUntil([&] { return ends->count > 0; }, "sync");
}

std::filesystem::path PrimingStack::storeFile() const {
    return root_.path() / "records" / dastrel::SQLiteConnection::kDatabaseFileName;
}

std::string PrimingStack::storeKey() { return std::string(32, '\x2B'); }

}  // namespace testsupport
