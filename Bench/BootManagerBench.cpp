// Boot of the web runtime through the boot manager, with the host's stores in the SDK stand-in's
// encrypted file stores, for the worker fixture application plus N generated modules (static
// dependencies of the worker's root module and of the page's preload module, so both steps carry them):
// - cold: a manager over empty stores runs downloadApp, bootstrapWorkerEnvironments until the worker's
//   ready binding has run, and webViewHTML. Its floor is the least program that downloads the same bytes,
//   keeps them and boots the worker: it GETs, with plain requests, every target the runtime fetched (once
//   each, in the same three waves: manifest; resources and mapping; bundles), writes each answer's body
//   into a new encrypted file store of the host's kind (the writes deferred and flushed to disk together
//   at the end, as a download must leave them durable), then boots the worker in a bare context as the
//   warm floor does;
// - warm: a new manager over the filled stores runs the last two steps. Its floor opens the same stores
//   and reads the values a warm boot reads (learnt from one untimed warm boot whose stores note each
//   read), then evaluates the worker's script texts in order in a fresh bare context until its stand-in
//   for the ready binding has run (as WorkerBootBench's floor does), each module's text handed into script
//   from native code when the boot asks for it.
// The page's HTML (generated from the modules on a cold boot, read from its cache on a warm one) has no
// part in either floor: the warm one's store read covers reading it.
// Runs of each kind alternate in one run; the counters are the medians (ms), their ratios, the floors'
// parts, and the slowest cold run and cold floor as a multiple of their median (a stall shows there).
#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Common/Logger.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/Host/EncryptedFileKeyValueStore.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include "Bench/BareWorkerScript.h"
#include "Bench/BenchTiming.h"
#include "Bench/PlainSession.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::median;
using bench::secondsSince;
using namespace corvessa;
using platform::foundation::Result;
using platform::foundation::URL;
using testsupport::WebRuntimeApp;

constexpr int kModulesPerBundle = 10;
constexpr int kCodeBytes = 2000;
constexpr const char* kAppName = "bench/bootManager";
constexpr const char* kFloorAppName = "bench/bootManagerFloor";
constexpr auto kTimeout = std::chrono::seconds(120);

using Clock = std::chrono::steady_clock;

template <class T>
T awaitOnMain(std::future<T> future) {
    return testsupport::awaitOnMain(std::move(future), kTimeout);
}

// The worker fixture with `moduleCount` generated modules as static dependencies of its worker and page.
WebRuntimeApp benchApp(int moduleCount) {
    auto app = testsupport::WorkerFixture::load().app();
    const auto generated = WebRuntimeApp::generated(moduleCount, kModulesPerBundle, kCodeBytes);
    for (const auto& module : generated.modules) {
        if (!module.specifier.starts_with("gen/")) continue;
        for (auto& dependent : app.modules) {
            if (dependent.specifier == "c/recordWorker" || dependent.specifier == "c/page")
                dependent.dependencies.emplace_back("static", module.specifier);
        }
        app.modules.push_back(module);
    }
    return app;
}

// The proxy is off in this configuration, so the server is never started.
class UnusedLocalServer : public LocalResourceServer {
public:
    int start() override { throw platform::foundation::GenericError("not used"); }
    void stop() override {}
    bool isRunning() const override { return false; }
    int port() const override { return 0; }
    std::string permissionUserAgentValue() const override { return {}; }
    std::string certificatePEM() const override { return {}; }
};

// A store that notes what is read of it (the keys listed, each value asked for), passing every call on.
class ReadNotingStore final : public KeyValueStore {
public:
    struct Reads {
        std::mutex mutex;
        std::map<std::string, std::vector<std::string>> values;  // by store id, in the order first read
        std::set<std::string> listed;                            // stores whose keys were listed
    };

    ReadNotingStore(std::shared_ptr<KeyValueStore> store, std::shared_ptr<Reads> reads)
        : store_(std::move(store)), reads_(std::move(reads)) {}

    std::string storeID() const override { return store_->storeID(); }
    bool isEmpty() const override { return store_->isEmpty(); }
    std::optional<std::vector<std::string>> keys() const override {
        std::lock_guard lock(reads_->mutex);
        reads_->listed.insert(store_->storeID());
        return store_->keys();
    }
    void setValue(const std::string& value, const std::string& key) override { store_->setValue(value, key); }
    std::optional<std::string> value(const std::string& key) const override {
        {
            std::lock_guard lock(reads_->mutex);
            auto& read = reads_->values[store_->storeID()];
            if (std::find(read.begin(), read.end(), key) == read.end()) read.push_back(key);
        }
        return store_->value(key);
    }
    bool removeValue(const std::string& key) override { return store_->removeValue(key); }
    void removeAll() override { store_->removeAll(); }
    std::int64_t count() const override { return store_->count(); }
    void deferDurability() override { store_->deferDurability(); }
    bool makeDurable() override { return store_->makeDurable(); }

private:
    const std::shared_ptr<KeyValueStore> store_;
    const std::shared_ptr<Reads> reads_;
};

// The running system's parts but the local server, which the proxy-off configuration never starts.
BootstrapManagerParts benchParts() {
    BootstrapManagerParts parts;
    parts.makeLocalServer = [](auto, auto) { return std::make_shared<UnusedLocalServer>(); };
    return parts;
}

class BootBench {
public:
    explicit BootBench(int moduleCount)
        : app_(benchApp(moduleCount)),
          workerFloor_(bench::workerFloor(testsupport::WorkerFixture::load().withApp(app_))) {
        server_.start();
        testsupport::serveWebRuntimeApp(server_, app_);
        plainSession_ = bench::plainSession(server_.certificateAuthorityPEM());
    }

    // A cold boot into a fresh data root, which then stays the current root for the warm runs.
    double coldBoot() {
        root_.reset();
        root_ = std::make_unique<testsupport::TemporaryDataRoot>("BootManagerBench.");
        settleFileSystem(root_->path());
        storeIDs_ = std::make_shared<std::set<std::string>>();
        server_.clearRequests();
        auto host = makeHost();
        const auto start = Clock::now();
        auto manager = makeManager(host);
        auto downloaded = awaitOnMain(testsupport::futureOf<Result<bool>>([&](auto done) { manager->downloadApp(nullptr, done); }));
        if (downloaded.isFailure()) throw std::runtime_error(downloaded.error()->description());
        bootAndPage(*manager);
        const double seconds = secondsSince(start);
        recordFetchedTargets();
        return seconds;
    }

    // A new manager over the stores the last cold boot filled.
    double warmBoot() {
        auto host = makeHost();
        const auto start = Clock::now();
        auto manager = makeManager(host);
        bootAndPage(*manager);
        return secondsSince(start);
    }

    // The parts of the cold floor, in seconds.
    struct ColdFloor {
        double fetch = 0;
        double write = 0;
        double script = 0;
        double total() const { return fetch + write + script; }
    };

    // The targets of the last cold boot with plain requests, in its three waves, their bodies written
    // durably into a new encrypted file store, then the worker's boot in a bare context.
    ColdFloor coldFloor() const {
        settleFileSystem(root_->path());
        ColdFloor floor;
        auto start = Clock::now();
        std::vector<std::pair<std::string, std::string>> bodies;
        for (const auto& wave : waves_) {
            for (auto& body : fetchAll(wave)) bodies.push_back(std::move(body));
        }
        floor.fetch = secondsSince(start);
        start = Clock::now();
        testing::EncryptedFileKeyValueStore store(kFloorAppName, "downloaded");
        store.deferDurability();
        for (const auto& [target, body] : bodies) store.setValue(body, target);
        if (!store.makeDurable()) throw std::runtime_error("the floor's store could not be flushed");
        floor.write = secondsSince(start);
        floor.script = scriptFloor();
        return floor;
    }

    // Notes what a warm boot reads of the stores: one untimed warm boot over stores that note their reads.
    void learnWarmReads() {
        warmReads_ = std::make_shared<ReadNotingStore::Reads>();
        auto host = makeHost(warmReads_);
        auto manager = makeManager(host);
        bootAndPage(*manager);
    }

    // What a warm boot reads of the stores the cold boot made, read through fresh stores of the host's kind.
    double storeReadFloor() const {
        if (!warmReads_) throw std::runtime_error("no warm boot's reads were noted");
        const auto start = Clock::now();
        std::size_t bytes = 0;
        for (const auto& storeID : *storeIDs_) {
            testing::EncryptedFileKeyValueStore store(kAppName, storeID);
            if (warmReads_->listed.contains(storeID)) benchmark::DoNotOptimize(store.keys());
            if (const auto read = warmReads_->values.find(storeID); read != warmReads_->values.end()) {
                for (const auto& key : read->second) bytes += store.value(key).value_or("").size();
            }
        }
        const double seconds = secondsSince(start);
        if (bytes == 0) throw std::runtime_error("a warm boot reads nothing");
        return seconds;
    }

    // The worker's script texts evaluated in a fresh bare context.
    double scriptFloor() const { return bench::evaluateInBareContext(workerFloor_); }

private:
    // Commits the file system's pending changes (the last run's data root removed) before a cold boot is
    // timed, so its first flush does not pay for them.
    static void settleFileSystem(const std::filesystem::path& folder) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("the data root cannot be opened");
        ::syncfs(fd);
        ::close(fd);
    }

    // The application's host, made before a boot starts: its stores are the encrypted file stores, noting
    // what is read of them when `reads` is given.
    std::shared_ptr<testing::NetworkTestHostApp> makeHost(std::shared_ptr<ReadNotingStore::Reads> reads = nullptr) const {
        auto makeStore = testing::NetworkTestHostApp::encryptedFileStores(kAppName);
        return std::make_shared<testing::NetworkTestHostApp>(
            server_.certificateAuthorityPEM(),
            [makeStore, ids = storeIDs_, reads](const std::string& storeID) -> std::shared_ptr<KeyValueStore> {
                ids->insert(storeID);
                auto store = makeStore(storeID);
                if (!reads) return store;
                return std::make_shared<ReadNotingStore>(std::move(store), reads);
            });
    }

    std::shared_ptr<BootstrapManager> makeManager(std::shared_ptr<HostApp> host) const {
        auto configuration = BootstrapConfiguration::standard(
            VWRConfiguration(*URL::fromString(server_.baseURL()), ServerAPIVersion::v58, "velmoramobileruntime/app"),
            true, 3600, false, false, false, false, false, false, false);
        return BootstrapManager::make(host, outside::observability::InMemoryInstrumentedSession::make(), configuration,
                                      benchParts());
    }

    static void bootAndPage(BootstrapManager& manager) {
        using platform::foundation::ErrorPtr;
        if (auto error =
                awaitOnMain(testsupport::futureOf<ErrorPtr>([&](auto done) { manager.bootstrapWorkerEnvironments(nullptr, done); })))
            throw std::runtime_error(error->description());
        const auto environment = manager.workerEnvironment("worker");
        const auto deadline = Clock::now() + kTimeout;
        while (!environment->boundContext()) {
            if (Clock::now() > deadline) throw std::runtime_error("the worker never became ready");
            std::this_thread::yield();
        }
        auto page = awaitOnMain(testsupport::futureOf<Result<std::string>>([&](auto done) { manager.webViewHTML(done); }));
        if (page.isFailure()) throw std::runtime_error(page.error()->description());
    }

    // Splits the cold boot's distinct GET targets into waves: the manifest, then resources and the
    // mapping, then the rest (bundles).
    void recordFetchedTargets() {
        waves_.assign(3, {});
        std::set<std::string> seen;
        for (const auto& request : server_.requests()) {
            const auto target = request.path + (request.query.empty() ? "" : "?" + request.query);
            if (request.method != "GET" || !seen.insert(target).second) continue;
            const int wave = request.path == WebRuntimeApp::kManifestPath ? 0
                             : app_.resources.contains(request.path) || request.path.find("/mp/") != std::string::npos
                                 ? 1
                                 : 2;
            waves_[wave].push_back(*URL::fromString(server_.url(target)));
        }
    }

    // Each URL's body, by the URL's text; the requests are all sent before the first answer is awaited.
    std::vector<std::pair<std::string, std::string>> fetchAll(const std::vector<URL>& urls) const {
        std::vector<std::future<Result<platform::net::Response>>> answers;
        for (const auto& url : urls) {
            answers.push_back(testsupport::futureOf<Result<platform::net::Response>>(
                [&](auto done) { plainSession_->dataTask(platform::foundation::URLRequest(url), done); }));
        }
        std::vector<std::pair<std::string, std::string>> bodies;
        for (std::size_t index = 0; index < answers.size(); ++index) {
            if (answers[index].wait_for(kTimeout) != std::future_status::ready) throw std::runtime_error("no answer in time");
            auto response = answers[index].get();
            if (response.isFailure() || response.value().body.empty()) throw std::runtime_error("a plain GET failed");
            bodies.emplace_back(urls[index].absoluteString(), std::move(response.value().body));
        }
        return bodies;
    }

    const WebRuntimeApp app_;
    const bench::WorkerFloor workerFloor_;
    testsupport::PlatformServer server_;
    std::shared_ptr<platform::net::URLSession> plainSession_;
    std::unique_ptr<testsupport::TemporaryDataRoot> root_;
    std::shared_ptr<std::set<std::string>> storeIDs_;
    std::vector<std::vector<URL>> waves_;
    std::shared_ptr<ReadNotingStore::Reads> warmReads_;
};

void BM_BootManagerBoot(benchmark::State& state) {
    Logger::setLogAction(nullptr);
    BootBench bench(static_cast<int>(state.range(0)));
    std::vector<double> cold, coldFloor, coldFetch, coldWrite, coldScript, warm, warmFloor, storeFloor, scriptFloor;
    for (auto _ : state) {
        cold.push_back(bench.coldBoot());
        if (cold.size() == 1) bench.learnWarmReads();
        const auto floor = bench.coldFloor();
        coldFloor.push_back(floor.total());
        coldFetch.push_back(floor.fetch);
        coldWrite.push_back(floor.write);
        coldScript.push_back(floor.script);
        warm.push_back(bench.warmBoot());
        storeFloor.push_back(bench.storeReadFloor());
        scriptFloor.push_back(bench.scriptFloor());
        warmFloor.push_back(storeFloor.back() + scriptFloor.back());
    }
    state.counters["cold_ms"] = median(cold) * 1000;
    state.counters["cold_floor_ms"] = median(coldFloor) * 1000;
    state.counters["cold_ratio"] = median(cold) / median(coldFloor);
    state.counters["cold_floor_fetch_ms"] = median(coldFetch) * 1000;
    state.counters["cold_floor_write_ms"] = median(coldWrite) * 1000;
    state.counters["cold_floor_script_ms"] = median(coldScript) * 1000;
    state.counters["warm_ms"] = median(warm) * 1000;
    state.counters["warm_floor_ms"] = median(warmFloor) * 1000;
    state.counters["warm_ratio"] = median(warm) / median(warmFloor);
    state.counters["warm_floor_store_ms"] = median(storeFloor) * 1000;
    state.counters["warm_floor_script_ms"] = median(scriptFloor) * 1000;
    state.counters["cold_max_to_median"] = *std::max_element(cold.begin(), cold.end()) / median(cold);
    state.counters["cold_floor_max_to_median"] =
        *std::max_element(coldFloor.begin(), coldFloor.end()) / median(coldFloor);
}

BENCHMARK(BM_BootManagerBoot)->Arg(50)->Arg(400)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
