// Page boot in the hybrid container, for the worker fixture application downloaded once from the local
// platform server: from the container's bootstrap() with the page already cached until the page reports
// "Lifecycle" "ready", beside the same page HTML loaded into a bare web view (no bridge, no injected
// script, no scheme handler) until its load event (its document's ready state is "complete"). Runs of
// each kind alternate in one run; the counters are the medians (ms) and their ratio. Runs under xvfb-run.
#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Container/HybridContainer.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "TestSupport/Host/TestRuntimeBootstrapper.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/TestImages.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include "Bench/BarePageView.h"
#include "Bench/BenchTiming.h"
#include "Bench/DownloadedPage.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace {

using bench::median;
using bench::secondsSince;
using namespace corvessa;
using platform::foundation::URL;

constexpr auto kTimeout = std::chrono::seconds(60);

using Clock = std::chrono::steady_clock;

// Counts the container's boots that ended, and notes whether one failed.
class BootCounter : public ContainerInstrumentation {
public:
    void bootDidEnd(platform::foundation::ErrorPtr error) override {
        failed = failed || error;
        ++count;
    }
    int count = 0;
    bool failed = false;
};

class PageBootBench {
public:
    PageBootBench() : root_("PageBootBench.") {
        server_.start();
        testsupport::serveWebRuntimeApp(server_, testsupport::WorkerFixture::load().app());
        server_.on("GET", "/fixture/image.png", [](const testsupport::RecordedRequest&) {
            return testsupport::ServerResponse::text(testsupport::kTwoByThreePNG, 200, "image/png");
        });
        host_ = std::make_shared<testing::NetworkTestHostApp>(server_.certificateAuthorityPEM());
        manager_ = BootstrapManager::make(
            host_, outside::observability::InMemoryInstrumentedSession::make(),
            BootstrapConfiguration::standard(VWRConfiguration(*URL::fromString(server_.baseURL()),
                                                              ServerAPIVersion::v58, "velmoramobileruntime/app"),
                                             true, 3600, false, false, false, false, false, false, false));
        html_ = bench::downloadedPageHTML(*manager_, kTimeout);

        loop_.emplace();
        auto bootstrapper = std::make_shared<testing::TestRuntimeBootstrapper>(manager_);
        container_ = HybridContainer::make("Bench", manager_, bootstrapper, {}, {}, true, false);
        bootstrapper->setWebView(container_->webView());
        container_->setInstrumentation(boots_);
        bare_.emplace(*loop_, kTimeout);
    }

    // bootstrap() until the page's ready report.
    double containerBoot() {
        const int before = boots_->count;
        const auto start = Clock::now();
        container_->bootstrap();
        runUntil([&] { return boots_->count > before; });
        const double seconds = secondsSince(start);
        if (boots_->failed) throw std::runtime_error("the runtime failed");
        return seconds;
    }

    // The same HTML under the same base URL in the bare view, until its load event.
    double bareLoad() { return bare_->load(html_, manager_->configuration().vwrConfiguration.baseURL()); }

private:

    void runUntil(const std::function<bool()>& predicate) {
        if (!loop_->runUntil(predicate, kTimeout)) throw std::runtime_error("no answer in time");
    }

    testsupport::TemporaryDataRoot root_;
    testsupport::PlatformServer server_;
    std::shared_ptr<testing::NetworkTestHostApp> host_;
    std::shared_ptr<BootstrapManager> manager_;
    std::string html_;
    std::optional<platform::web::MainLoop> loop_;
    std::shared_ptr<HybridContainer> container_;
    std::shared_ptr<BootCounter> boots_ = std::make_shared<BootCounter>();
    std::optional<bench::BarePageView> bare_;
};

void BM_PageBoot(benchmark::State& state) {
    Logger::setLogAction(nullptr);
    PageBootBench bench;
    bench.containerBoot();  // both views warm up once: the web processes start
    bench.bareLoad();
    std::vector<double> container, bare;
    for (auto _ : state) {
        bare.push_back(bench.bareLoad());
        container.push_back(bench.containerBoot());
    }
    state.counters["container_ms"] = median(container) * 1000;
    state.counters["bare_ms"] = median(bare) * 1000;
    state.counters["ratio"] = median(container) / median(bare);
}

BENCHMARK(BM_PageBoot)->Iterations(41)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
