// The worker floor shared by the benchmarks: the script texts a worker boot of the JavaScript fixture
// application evaluates, in order, behind a few lines of script standing in for the bridge and
// "onEnvironmentReady"; and those texts evaluated in a fresh bare script context until the stand-in
// reports ready.
//
// Thread safety: workerFloorTexts is a pure function; evaluateInBareContext makes its own context and
// may run on any thread.
#pragma once

#include "Corvessa/Bootstrap/HostEnvironment.h"
#include "Corvessa/Bootstrap/ScriptExecutable.h"
#include "Corvessa/Bootstrappers/ScriptBootstrapper.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// A script text and its source name.
using ScriptText = std::pair<std::string, std::string>;

// The base URL the worker boots under in the benchmarks.
inline const platform::foundation::URL& workerBaseURL() {
    static const auto url = *platform::foundation::URL::fromString("https://example.test/");
    return url;
}

// The texts a worker boot evaluates, in order, with their source names.
class RecordingExecutable : public corvessa::ScriptExecutable {
public:
    void execute(const std::string& script, const std::optional<std::string>& name) override {
        texts.emplace_back(script, name.value_or(""));
    }
    std::vector<ScriptText> texts;
};

// Stands in for the bridge: the module plugin answers from a table of module texts, the logger drops
// its lines, and "onEnvironmentReady" checks the required objects as the binding does.
inline std::string workerFloorPrelude(const testsupport::WebRuntimeApp& app) {
    using platform::foundation::JSON;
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

// The prelude, then the texts the worker "worker" of `fixture` evaluates when it boots.
inline std::vector<ScriptText> workerFloorTexts(const testsupport::WorkerFixture& fixture) {
    auto recorder = std::make_shared<RecordingExecutable>();
    corvessa::ScriptBootstrapper bootstrapper(fixture.resourceProvider(), fixture.moduleProvider(), recorder);
    corvessa::HostEnvironment::worker("worker").bootstrap(bootstrapper, fixture.manifest(), workerBaseURL());
    std::vector<ScriptText> texts{{workerFloorPrelude(fixture.app()), "benchBridge.js"}};
    for (auto& text : recorder->texts) texts.push_back(std::move(text));
    return texts;
}

// Seconds to make a fresh bare context and evaluate `texts` in it, in order, on its queue until the
// stand-in reports ready. Throws std::runtime_error when it does not.
inline double evaluateInBareContext(const std::vector<ScriptText>& texts) {
    const auto start = std::chrono::steady_clock::now();
    auto context = platform::script::ScriptContext::create("bench.floor");
    const bool ready = context->queue()->sync([&] {
        for (const auto& [script, name] : texts) context->evaluate(script, name);
        return context->evaluate("globalThis.benchReady === true").toBool();
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ready) throw std::runtime_error("the floor's worker did not report ready");
    return seconds;
}

}  // namespace bench
