// Worker boot: WorkerEnvironment::bootstrap of the fixture application in a fresh context until its
// ready binding has run, beside the floor: the same script texts evaluated in order in a bare script
// context, with a few lines of script standing in for the bridge and "onEnvironmentReady". Boots of
// each kind alternate in one run; the counters are both medians (ms) and their ratio.
#include "Corvessa/Bootstrap/HostEnvironment.h"
#include "Corvessa/Bootstrap/ScriptExecutable.h"
#include "Corvessa/Bootstrappers/ScriptBootstrapper.h"
#include "Corvessa/Console/JSLoggerPlugin.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"
#include "TestSupport/Worker/FixtureModulePlugin.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include "Bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using bench::median;
using platform::foundation::JSON;
using platform::foundation::URL;
using platform::script::ScriptContext;

constexpr int kBootsPerIteration = 20;
const URL kBaseURL = *URL::fromString("https://example.test/");

// The texts a worker boot evaluates, in order, with their source names.
class RecordingExecutable : public corvessa::ScriptExecutable {
public:
    void execute(const std::string& script, const std::optional<std::string>& name) override {
        texts.emplace_back(script, name.value_or(""));
    }
    std::vector<std::pair<std::string, std::string>> texts;
};

// Stands in for the bridge: the module plugin answers from a table of module texts, the logger drops
// its lines, and "onEnvironmentReady" checks the required objects as the binding does.
std::string floorPrelude(const testsupport::WebRuntimeApp& app) {
    JSON modules = JSON::object();
    for (const auto& module : app.modules) {
        modules[app.modulePath(module.specifier)] =
            JSON{{"status", 200},
                 {"data", testsupport::moduleCode(app, module, testsupport::WebRuntimeApp::kDefaultLocale)}}
                .dump();
    }
    JSON paths = JSON::object();
    for (const auto& module : app.modules) paths[module.specifier] = app.modulePath(module.specifier);
    return "var benchModules = " + modules.dump() + ";\nvar benchPaths = " + paths.dump() +
           ";\n"
           "globalThis.__cumulex = { plugins: {\n"
           "  ModuleManagementPlugin: {\n"
           "    getModuleURL: function (s, ok, err) { ok(benchPaths[s]); },\n"
           "    getModule: function (u, ok, err) { ok(benchModules[u]); } },\n"
           "  JSLoggerPlugin: { logInfo: function () {}, logWarning: function () {}, logError: function () {} },\n"
           "  DastrelSqliteStore: {}, DastrelNetworkAdapter: {} } };\n"
           "globalThis.onEnvironmentReady = function (env) {\n"
           "  if (!env || !env.dastrelWorkerApi || !env.draftManager) throw new Error('not ready');\n"
           "  globalThis.benchReady = true; };\n";
}

struct Boot {
    testsupport::WorkerFixture fixture = testsupport::WorkerFixture::load();
    corvessa::ResourceProvider resources = fixture.resourceProvider();
    corvessa::ModuleProvider modules = fixture.moduleProvider();
    std::vector<std::pair<std::string, std::string>> floorTexts;

    Boot() {
        auto recorder = std::make_shared<RecordingExecutable>();
        corvessa::ScriptBootstrapper bootstrapper(resources, modules, recorder);
        corvessa::HostEnvironment::worker("worker").bootstrap(bootstrapper, fixture.manifest(), kBaseURL);
        floorTexts.emplace_back(floorPrelude(fixture.app()), "benchBridge.js");
        for (auto& text : recorder->texts) floorTexts.push_back(std::move(text));
    }

    double environmentSeconds() const {
        auto environment = corvessa::WorkerEnvironment::make(
            kBaseURL,
            {std::make_shared<testsupport::FixtureModulePlugin>(fixture.app()),
             std::make_shared<corvessa::JSLoggerPlugin>()},
            {}, {}, corvessa::WorkerEnvironmentState::startingState(), nullptr, nullptr, false);
        const auto start = std::chrono::steady_clock::now();
        environment->bootstrap("worker", fixture.manifest(), resources, modules);
        while (!environment->boundContext()) std::this_thread::yield();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    double floorSeconds() const {
        const auto start = std::chrono::steady_clock::now();
        auto context = ScriptContext::create("bench.floor");
        const bool ready = context->queue()->sync([&] {
            for (const auto& [script, name] : floorTexts) context->evaluate(script, name);
            return context->evaluate("globalThis.benchReady === true").toBool();
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ready) throw std::runtime_error("the floor's worker did not report ready");
        return seconds;
    }
};

void BM_WorkerBoot(benchmark::State& state) {
    Boot boot;
    std::vector<double> environment;
    std::vector<double> floor;
    for (auto _ : state) {
        for (int i = 0; i < kBootsPerIteration; ++i) {
            environment.push_back(boot.environmentSeconds());
            floor.push_back(boot.floorSeconds());
        }
    }
    const double environmentMedian = median(environment);
    const double floorMedian = median(floor);
    state.counters["boot_median_ms"] = environmentMedian * 1000;
    state.counters["floor_median_ms"] = floorMedian * 1000;
    state.counters["ratio"] = environmentMedian / floorMedian;
}

BENCHMARK(BM_WorkerBoot)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
