// Page open in the runtime plugin's shared container, with the runtime booted from the local platform
// server: a record's view page (the plugin's page controller with its action-bar data source over the
// quick action service, warm from its cache) from its creation until the route succeeded and the bar
// shows the layout's actions, beside a bare hybrid view controller routing the same page reference on
// the same container until its route succeeded. Runs alternate, each after the previous one's leftover
// work (the bar's network refresh) has ended; the counters are the medians (ms) and their ratio. Runs
// under xvfb-run.
#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Container/HybridViewController.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Make.h"
#include "Platform/Web/MainLoop.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/Worker/WorkerFixture.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/PageReferenceRepresentable.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"

#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace {

using bench::median;
using bench::secondsSince;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(60);
constexpr const char* kAccountView =
    R"({"type":"standard__quickAction","attributes":{"actionName":"Account.view"},"state":{"recordId":"001A","objectApiName":"Account"}})";

tessaline::PageReference pageReference(const std::string& json) {
    auto destination = tessaline::DestinationFactory::create(json, std::nullopt, std::nullopt);
    auto representable = dynamic_cast<const tessaline::PageReferenceRepresentable*>(destination.get());
    if (!representable) throw std::runtime_error("no page reference");
    return representable->pageReference();
}

// The bare controller's routing reports.
class RouteWatcher : public corvessa::HybridViewRoutingDelegate {
public:
    bool routeTo(const corvessa::PageReferenceRoute&, corvessa::HybridViewController&, RouteCompletion) override {
        return false;
    }
    void routeDidStart(corvessa::HybridViewController&, const corvessa::PageReferenceRoute&) override {}
    void routeDidSucceed(corvessa::HybridViewController&, const corvessa::PageReferenceRoute&) override { succeeded = true; }
    void routeDidFail(corvessa::HybridViewController&, const corvessa::PageReferenceRoute&,
                      platform::foundation::ErrorPtr) override {
        failed = true;
    }
    bool succeeded = false;
    bool failed = false;
};

class PageOpenBench {
public:
    PageOpenBench() : root_("PageOpenBench.") {
        server_.start();
        testsupport::serveWebRuntimeApp(server_, testsupport::WorkerFixture::load().app());
        signIn();
        services_ = gallowin::GallowinManager::make(root_.path() / "records",
                                                    [](auto) { return platform::foundation::Data(32, '\x2B'); });
        quickActions_->setNetwork(std::make_shared<outside::tessalineimplementation::NetworkProvider>());
        quickActions_->setCache(std::make_shared<testsupport::InMemoryCache>());
        bootRuntime();
        manager_ = nolvaren::NolvarenHybridContainerManager::make(services_->bootstrapper(), navigation_, nullptr,
                                                                  [](auto, bool) {});
        runUntil([&] {
            return manager_->hybridContainer()->runtimeController()->state().kind == corvessa::RuntimeState::Kind::ready;
        });
    }
    ~PageOpenBench() {
        manager_.reset();
        services_.reset();
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(nullptr);
        outside::observability::VelmoraInstrumentation::removeSession(userKey_);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    // The plugin's view page from its creation until routed with its bar filled.
    double pluginPage() {
        const auto start = Clock::now();
        auto page = platform::ui::make<nolvaren::NolvarenViewController>(pageReference(kAccountView), nullptr);
        page->setHybridContainer(manager_->hybridContainer());
        page->setNavigation(navigation_);
        page->setActionsDataSource(std::make_shared<nolvaren::NolvarenActionBarDataSource>(quickActions_, "Account"));
        page->view();
        page->viewWillAppear(false);
        runUntil([&] {
            return page->navigationIsSucess().has_value() && page->actionBar()->getActionViews().size() == 2;
        });
        if (page->navigationIsSucess() != true) throw std::runtime_error("the page did not route");
        return secondsSince(start);
    }

    // Lets the work a page leaves behind (the bar's network refresh) end before the next run.
    void settle() { loop_.runUntil([] { return false; }, std::chrono::milliseconds(30)); }

    // A bare hybrid view controller routing the same page reference until its route succeeded.
    double bareController() {
        const auto start = Clock::now();
        auto watcher = std::make_shared<RouteWatcher>();
        auto controller = platform::ui::make<corvessa::HybridViewController>(
            corvessa::PageReferenceRoute{platform::foundation::JSON::parse(kAccountView).get<corvessa::PageRef>()},
            manager_->hybridContainer(), std::nullopt, std::nullopt);
        controller->setRoutingDelegate(watcher);
        controller->view();
        runUntil([&] { return watcher->succeeded || watcher->failed; });
        if (!watcher->succeeded) throw std::runtime_error("the bare route failed");
        return secondsSince(start);
    }

private:
    void signIn() {
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server_.certificateAuthorityPEM());
        outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
        endpoints.instanceUrl = platform::foundation::URL::fromString(server_.baseURL());
        auto user = std::make_shared<outside::quorvanesdk::QVUserAccount>(
            "005A", "00DA", std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, "token"));
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(user);
        userKey_ = *outside::quorvanesdk::QVKeyForUserAndScope(user, 2);
        outside::observability::VelmoraInstrumentation::registerSession(
            userKey_, outside::observability::InMemoryInstrumentedSession::make());
    }
    void bootRuntime() {
        auto booted = std::make_shared<std::atomic<bool>>(false);
        services_->bootstrapper()->bootstrap(true, nullptr, [booted](platform::foundation::ErrorPtr error) {
            if (error) throw std::runtime_error(error->description());
            booted->store(true);
        });
        runUntil([&] { return booted->load() && services_->bootstrapper()->isVWRBootstrapped(); });
    }
    // Runs the loop until `predicate` holds, looking again at least every 5 ms (answers from other threads
    // need not wake the loop).
    void runUntil(const std::function<bool()>& predicate) {
        const auto deadline = Clock::now() + kTimeout;
        while (!loop_.runUntil(predicate, std::chrono::milliseconds(5))) {
            if (Clock::now() > deadline) throw std::runtime_error("no answer in time");
        }
    }

    testsupport::TemporaryDataRoot root_;
    testsupport::PlatformServer server_;
    std::string userKey_;
    platform::web::MainLoop loop_;
    std::shared_ptr<testsupport::RecordingNavigation> navigation_ = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<pellimore::QuickActionService> quickActions_ = std::make_shared<pellimore::QuickActionService>();
    std::shared_ptr<gallowin::GallowinManager> services_;
    std::shared_ptr<nolvaren::NolvarenHybridContainerManager> manager_;
};

void BM_PageOpen(benchmark::State& state) {
    PageOpenBench bench;
    bench.pluginPage();  // fills the quick action service's cache and warms both paths
    bench.bareController();
    std::vector<double> plugin, bare;
    for (auto _ : state) {
        bare.push_back(bench.bareController());
        bench.settle();
        plugin.push_back(bench.pluginPage());
        bench.settle();
    }
    state.counters["plugin_page_ms"] = median(plugin) * 1000;
    state.counters["bare_route_ms"] = median(bare) * 1000;
    state.counters["ratio"] = median(plugin) / median(bare);
}

BENCHMARK(BM_PageOpen)->Iterations(31)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
