// A cold download of a web application from the local platform server (manifest, two resources, and N
// modules in bundles of 10) through the runtime (resource downloader and module manager over the
// instrumented host), beside the same bytes fetched with plain HTTP requests and written to the same kind
// of key-value stores. Reports both times and their ratio.
#include "Corvessa/Bootstrap/ResourceDownloader.h"
#include "Corvessa/Common/ToJSONString.h"
#include "Corvessa/Instrumentation/InstrumentedHostApp.h"
#include "Corvessa/Module/ModuleLoadingTaskCenter.h"
#include "Corvessa/Module/ModuleManager.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>

namespace {

using bench::secondsSince;
using namespace corvessa;
using platform::foundation::JSON;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::foundation::URLRequest;

// Goes only into the generated application; the plain fetch learns its bundles from the mapping's
// imports, so a change here changes how many bundle requests it sends.
constexpr int kModulesPerBundle = 10;

// Takes the future by value since get() may be called only once, so a named future has to be moved
// in. An exception stored in the promise is rethrown here, and a callback that hasn't come after
// 60 s ends in std::runtime_error instead of an endless wait.
template <class T>
T await(std::future<T> future) {
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        throw std::runtime_error("no answer in 60 s");
    return future.get();
}

// Manifest, resources and modules through the runtime into fresh stores; returns the module count stored.
std::size_t runtimeDownload(const testsupport::PlatformServer& server) {
    // One session is shared by the instrumented host, the downloader and the module manager, so
    // the measured time includes the runtime's instrumentation.
    auto session = outside::observability::InMemoryInstrumentedSession::make();
    auto host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
    auto instrumented = std::make_shared<InstrumentedHostApp>(host, session);
    // The downloader sends through this function, which holds the instrumented host by shared
    // pointer and so keeps it alive as long as the function itself.
    auto downloader = ResourceDownloader::make(
        [instrumented](const auto& request, auto context, auto completion) {
            instrumented->sendRequest(request, std::move(context), std::move(completion));
        },
        session);
    const auto baseURL = URL::fromString(server.baseURL()).value();
    auto resourceStore = host->store("Bootstrap_Cache2");

    std::promise<Result<Manifest>> manifestPromise;
    downloader->fetchManifest(URL::fromString(server.url(testsupport::WebRuntimeApp::kManifestPath)).value(),
                              resourceStore, nullptr,
                              [&](Result<Manifest> result) { manifestPromise.set_value(std::move(result)); });
    // await gives the Result, and the second get() takes the Manifest out of it. Everything below
    // needs it: the resource list, the mapping endpoint and the bootstrap modules.
    auto manifest = await(manifestPromise.get_future()).get();
    resourceStore->setValue(toJSONString(manifest), "manifest");

    std::vector<std::future<void>> resources;
    std::vector<std::shared_ptr<std::promise<void>>> promises;
    for (const auto& resource : manifest.resources) {
        auto url = URL::fromString(resource.source, baseURL).value();
        // Shared because the completion outlives this loop pass and std::promise cannot be copied.
        auto promise = std::make_shared<std::promise<void>>();
        resources.push_back(promise->get_future());
        downloader->fetchResource(url, resourceStore->cookies(), nullptr, [promise, url, resourceStore](auto result) {
            // Stored before the promise is set, so once the wait below returns, the text is
            // already in the store.
            resourceStore->setValue(result.get(), url.absoluteString());
            promise->set_value();
        });
    }
    // Waits only after every request has been started, so the resources load side by side, as they
    // do in fetchAll.
    for (auto& resource : resources) await(std::move(resource));

    auto manager = ModuleManager::make(instrumented, ModuleManager::Configuration{baseURL, true, nullptr, false},
                                       session, ModuleLoadingTaskCenter::make(), 800.0);
    std::promise<std::optional<ModuleManagerError>> modulesPromise;
    manager->downloadAppModules(manifest.mappingEndpoint(baseURL, true), manifest.requiredBootstrapModules(),
                                CacheType::staging, nullptr,
                                [&](std::optional<ModuleManagerError> error) { modulesPromise.set_value(error); });
    // An empty optional means success; an error is thrown so that a partial download is never
    // counted.
    if (auto error = await(modulesPromise.get_future())) throw std::runtime_error(error->description());
    // Reads the map of the same staging cache the download was given. A missing map counts as 0
    // modules, which the caller's comparison then shows as a mismatch with a plain fetch that
    // stored some.
    return manager->moduleStore()
        ->specifierURLMap(CacheType::staging, std::nullopt)
        .value_or(KeyValueStore::SpecifierURLMap{})
        .size();
}

// The same bytes with plain requests: manifest, resources, one mapping for the roots, every bundle;
// writes the manifest, resource texts, each module definition under its URL and the specifier map.
std::size_t plainDownload(const testsupport::PlatformServer& server) {
    platform::net::URLSessionConfiguration configuration;
    // The local server's certificate is issued by its own authority, so the session needs that
    // authority as an extra trust anchor.
    configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
    auto session = platform::net::URLSession::make(configuration);
    testing::InMemoryKeyValueStore resourceStore("Bootstrap_Cache2");
    testing::InMemoryKeyValueStore moduleStore("Module_Cache2");
    const auto baseURL = URL::fromString(server.baseURL()).value();
    // Starts every request before waiting for the first, then collects the bodies in the order of
    // the URLs, not of arrival: if the third answer comes first, it is still bodies[2]. Callers
    // rely on this to pair texts with URLs by index.
    auto fetchAll = [&](const std::vector<URL>& urls) {
        std::vector<std::future<Result<platform::net::Response>>> futures;
        for (const auto& url : urls) {
            auto promise = std::make_shared<std::promise<Result<platform::net::Response>>>();
            futures.push_back(promise->get_future());
            session->dataTask(URLRequest(url), [promise](auto result) { promise->set_value(std::move(result)); });
        }
        std::vector<std::string> bodies;
        for (auto& future : futures) bodies.push_back(await(std::move(future)).get().body);
        return bodies;
    };

    const auto manifestBody =
        fetchAll({URL::fromString(server.url(testsupport::WebRuntimeApp::kManifestPath)).value()})[0];
    resourceStore.setValue(manifestBody, "manifest");
    const auto manifest = JSON::parse(manifestBody);
    std::vector<URL> resourceURLs;
    for (const auto& resource : manifest["resources"]) {
        resourceURLs.push_back(URL::fromString(resource["src"].get<std::string>(), baseURL).value());
    }
    const auto texts = fetchAll(resourceURLs);
    for (std::size_t index = 0; index < texts.size(); ++index)
        resourceStore.setValue(texts[index], resourceURLs[index].absoluteString());

    // Three specifiers joined by commas, each slash encoded as %2F so that it doesn't split the
    // path of the mapping request.
    const std::string roots = "app%2Fboot,app%2Fpre,app%2Fworker";
    const auto mapping = JSON::parse(
        fetchAll({URL::fromString(server.url("/vwr/v58.0/l/en_US/bi/3_A,B,O,S,EG,JLMT,C,D,F,H,I,K,N,P,Q,R/mp/" + roots +
                                             "?a=1&b=2"))
                      .value()})[0]);
    std::vector<URL> bundleURLs;
    // The keys of "imports" are the bundle URLs, so each bundle is fetched once however many
    // modules it lists. They are parsed without a base, unlike the resource sources, and so must
    // be absolute.
    for (const auto& [url, members] : mapping["imports"].items()) bundleURLs.push_back(URL::fromString(url).value());
    JSON specifierURLMap = JSON::object();
    for (const auto& body : fetchAll(bundleURLs)) {
        const auto bundle = JSON::parse(body);
        for (const auto& module : bundle["modules"]) {
            const auto specifier = module["specifier"].get<std::string>();
            // A bundle names its modules by specifier only; the URL to store each one under comes
            // from the mapping's index.
            const auto url = mapping["index"][specifier].get<std::string>();
            moduleStore.setValue(module.dump(), url);
            // Keyed by specifier, so a module found in two bundles counts once in the size
            // returned.
            specifierURLMap[specifier] = url;
        }
    }
    moduleStore.setValue(specifierURLMap.dump(), "specifierURLMap");
    return specifierURLMap.size();
}

// The argument is the number of modules to generate. The server is started and filled before the
// loop, so neither timer includes that work, and both downloads use the same server in each pass.
void BM_ColdApplicationDownload(benchmark::State& state) {
    const int moduleCount = static_cast<int>(state.range(0));
    Logger::setLogAction(nullptr);
    testsupport::PlatformServer server;
    server.start();
    testsupport::serveWebRuntimeApp(server, testsupport::WebRuntimeApp::generated(moduleCount, kModulesPerBundle));
    double runtimeSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto stored = runtimeDownload(server);
        runtimeSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        const auto plain = plainDownload(server);
        plainSeconds += secondsSince(start);
        // The ratio means something only if both sides did the same work, so differing module
        // counts fail the benchmark. SkipWithError does not leave the loop by itself, hence the
        // break.
        if (stored != plain) {
            state.SkipWithError(("the runtime stored " + std::to_string(stored) + " module URLs, the plain fetch " +
                                 std::to_string(plain))
                                    .c_str());
            break;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    // Averages per pass: 1.5 s in total over 5 passes gives 300 ms. The ratio below divides the
    // totals, as the number of passes cancels out.
    state.counters["runtime_ms"] = runtimeSeconds * 1000 / iterations;
    state.counters["plain_ms"] = plainSeconds * 1000 / iterations;
    state.counters["runtime_to_plain_ratio"] = runtimeSeconds / plainSeconds;
}

// Real time is used because the work is mostly waiting for answers, which the CPU time of this
// thread would miss. The benchmark's own time covers both downloads together; only the counters
// tell them apart.
BENCHMARK(BM_ColdApplicationDownload)->Arg(50)->Arg(400)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_PROGRAM_MAIN()
