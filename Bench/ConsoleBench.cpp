// The console's module cache browser over the fixture application generated with 1,000 modules,
// downloaded and promoted into the encrypted file stores from the local platform server: (a) opening the
// screen (the link's push and first render) beside its floor, the least program that shows the same list:
// reading and decoding the same definitions from the same store, then a bare list of their specifiers
// rendered in a host with a phone's viewport, building the rows of its window (Bench/BareList.h); (b) one
// more keystroke while the search shows a handful of modules beside (a): the definitions are read once per
// screen, never per keystroke.
#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Console/Views/ModuleCacheView.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/InputModifiers.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/Clock.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include "Bench/BareList.h"
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

namespace {

namespace d = platform::declarative;
using bench::secondsSince;
using platform::foundation::URL;

constexpr int kModules = 1000;

// The generated application, downloaded and promoted once for every benchmark of the process.
struct Booted {
    Booted() {
        server.start();
        testsupport::serveWebRuntimeApp(server, testsupport::WebRuntimeApp::generated(kModules, 50));
        auto host = std::make_shared<corvessa::testing::NetworkTestHostApp>(
            server.certificateAuthorityPEM(),
            corvessa::testing::NetworkTestHostApp::encryptedFileStores("ConsoleBench"));
        auto configuration = corvessa::BootstrapConfiguration::standard(
            corvessa::VWRConfiguration(*URL::fromString(server.baseURL()), corvessa::ServerAPIVersion::v58,
                                       "velmoramobileruntime/app"),
            false, 3600, false, false, false, false, false, false, false);
        manager = corvessa::BootstrapManager::make(host, outside::observability::InMemoryInstrumentedSession::make(),
                                                   configuration);
        auto result = testsupport::awaitOnMain(testsupport::futureOf<platform::foundation::Result<bool>>(
                                                   [&](auto done) { manager->downloadApp(nullptr, done); }),
                                               std::chrono::minutes(5), "the download");
        if (!result.isSuccess()) throw std::runtime_error("download failed");
        manager->promoteCachesIfReady();
    }

    std::shared_ptr<corvessa::DuoCacheStore> modules() const { return manager->moduleManager()->moduleStore(); }

    testsupport::TemporaryDataRoot root{"console-bench-"};
    testsupport::PlatformServer server;
    std::shared_ptr<corvessa::BootstrapManager> manager;
};

Booted& booted() {
    static Booted instance;
    return instance;
}

// What the screen reads: every key of the production store decoded as a module definition; answers their
// specifiers.
std::vector<std::string> readDefinitions(const corvessa::DuoCacheStore& store) {
    std::vector<std::string> specifiers;
    for (const auto& key : store.productionCache()->keys().value_or(std::vector<std::string>{})) {
        const auto url = URL::fromString(key);
        if (!url) continue;
        if (auto definition = store.moduleDefinition(*url, corvessa::CacheType::production))
            specifiers.push_back(std::move(definition->specifier));
    }
    return specifiers;
}

// The floor of the screen's opening: the definitions read and their specifiers listed; answers the rows built.
std::size_t listDefinitions(const corvessa::DuoCacheStore& store) {
    const auto specifiers = readDefinitions(store);
    return bench::renderBareList(specifiers.size(),
                                 [&specifiers](std::size_t index) { return std::vector<std::string>{specifiers[index]}; });
}

// A navigation stack whose one link opens the module cache browser.
struct Screen {
    explicit Screen(std::shared_ptr<corvessa::DuoCacheStore> store)
        : host(d::navigationStack(d::navigationLink(
              d::text("Module cache"), [store] { return d::component<corvessa::ModuleCacheView>(store); }))),
          driver(host, clock) {
        platform::dispatch::setClock(clock);
        driver.settle();
    }
    ~Screen() { platform::dispatch::resetClock(); }

    platform::foundation::ManualClock clock;
    d::Host host;
    d::Driver driver;
};

void BM_ModuleCacheOpenBesideFloor(benchmark::State& state) {
    auto store = booted().modules();
    Screen screen(store);
    double readSeconds = 0, openSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(listDefinitions(*store));
        readSeconds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        screen.driver.tap(screen.driver.findText("Module cache"));
        openSeconds += secondsSince(start);
        screen.driver.back();
        screen.driver.settle();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = readSeconds * 1000 / iterations;
    state.counters["open_ms"] = openSeconds * 1000 / iterations;
    state.counters["open_to_floor"] = openSeconds / readSeconds;
}

// The search "gen/m12" shows gen/m12 and gen/m120 to gen/m129; the keystroke types "3".
void BM_KeystrokeBesideOpening(benchmark::State& state) {
    auto store = booted().modules();
    Screen screen(store);
    double openSeconds = 0, keySeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        screen.driver.tap(screen.driver.findText("Module cache"));
        openSeconds += secondsSince(start);
        screen.driver.search("gen/m12");

        start = std::chrono::steady_clock::now();
        screen.driver.search("3");
        keySeconds += secondsSince(start);
        screen.driver.back();
        screen.driver.settle();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["open_ms"] = openSeconds * 1000 / iterations;
    state.counters["keystroke_ms"] = keySeconds * 1000 / iterations;
    state.counters["keystroke_to_open_ratio"] = keySeconds / openSeconds;
}

}  // namespace

BENCHMARK(BM_ModuleCacheOpenBesideFloor)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_KeystrokeBesideOpening)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCH_PROGRAM_MAIN()
