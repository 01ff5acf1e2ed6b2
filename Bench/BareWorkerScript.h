// The worker floor shared by the benchmarks: the script texts a worker boot of the JavaScript fixture
// application evaluates, in order, behind a few lines of script standing in for the bridge and
// "onEnvironmentReady"; and those texts evaluated in a fresh bare script context until the stand-in
// reports ready. As the module plugin does, the stand-in's "getModule" hands each module's answer text
// into script from native code when the boot asks for that module (one native function), so the floor
// pays for the texts the boot loads, one at a time, and for nothing more.
//
// Thread safety: workerFloor is a pure function; evaluateInBareContext makes its own context and may run
// on any thread; installModuleAnswers runs on its context's queue.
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
#include <map>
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

// What the floor evaluates: the bridge stand-in and the boot's texts, in order, and the module plugin's
// answer texts ({"status": 200, "data": code}) by module path.
struct WorkerFloor {
    std::vector<ScriptText> texts;
    std::map<std::string, std::string> moduleAnswers;
};

// Stands in for the bridge: the module plugin answers a module's URL from a small table and its text
// from native code (benchModuleAnswer), the logger drops its lines, and "onEnvironmentReady" checks the
// required objects as the binding does.
inline std::string workerFloorPrelude(const testsupport::WebRuntimeApp& app) {
    using platform::foundation::JSON;
    JSON paths = JSON::object();
    for (const auto& module : app.modules) paths[module.specifier] = app.modulePath(module.specifier);
    return "var benchPaths = " + paths.dump() +
           ";\n"
           "globalThis.__cumulex = { plugins: {\n"
           "  ModuleManagementPlugin: {\n"
           "    getModuleURL: function (s, ok, err) { ok(benchPaths[s]); },\n"
           "    getModule: function (u, ok, err) { ok(benchModuleAnswer(u)); } },\n"
           "  JSLoggerPlugin: { logInfo: function () {}, logWarning: function () {}, logError: function () {} },\n"
           "  DastrelSqliteStore: {}, DastrelNetworkAdapter: {} } };\n"
           "globalThis.onEnvironmentReady = function (env) {\n"
           "  if (!env || !env.dastrelWorkerApi || !env.draftManager) throw new Error('not ready');\n"
           "  globalThis.benchReady = true; };\n";
}

// The prelude, then the texts the worker "worker" of `fixture` evaluates when it boots, and the answers of
// its modules.
inline WorkerFloor workerFloor(const testsupport::WorkerFixture& fixture) {
    auto recorder = std::make_shared<RecordingExecutable>();
    corvessa::ScriptBootstrapper bootstrapper(fixture.resourceProvider(), fixture.moduleProvider(), recorder);
    corvessa::HostEnvironment::worker("worker").bootstrap(bootstrapper, fixture.manifest(), workerBaseURL());
    WorkerFloor floor;
    floor.texts.emplace_back(workerFloorPrelude(fixture.app()), "benchBridge.js");
    for (auto& text : recorder->texts) floor.texts.push_back(std::move(text));
    const auto& app = fixture.app();
    for (const auto& module : app.modules) {
        floor.moduleAnswers[app.modulePath(module.specifier)] =
            platform::foundation::JSON{
                {"status", 200}, {"data", testsupport::moduleCode(app, module, testsupport::WebRuntimeApp::kDefaultLocale)}}
                .dump();
    }
    return floor;
}

// Defines the global function benchModuleAnswer(path) in `context`: the answer text of the module at `path`,
// or undefined. REQUIRES: on the context's queue.
inline void installModuleAnswers(platform::script::ScriptContext& context,
                                 std::shared_ptr<const std::map<std::string, std::string>> answers) {
    using platform::script::ScriptValue;
    auto lookUp = [&context, answers = std::move(answers)](const std::vector<ScriptValue>& arguments) {
        if (arguments.empty()) return ScriptValue::makeUndefined(context);
        const auto found = answers->find(arguments[0].toString());
        return found == answers->end() ? ScriptValue::makeUndefined(context)
                                       : ScriptValue::makeString(context, found->second);
    };
    context.globalObject().setProperty("benchModuleAnswer",
                                       ScriptValue::makeFunction(context, "benchModuleAnswer", std::move(lookUp)));
}

// Seconds to make a fresh bare context and evaluate the floor's texts in it, in order, on its queue until
// the stand-in reports ready. Throws std::runtime_error when it does not.
inline double evaluateInBareContext(const WorkerFloor& floor) {
    const auto answers = std::make_shared<const std::map<std::string, std::string>>(floor.moduleAnswers);
    const auto start = std::chrono::steady_clock::now();
    auto context = platform::script::ScriptContext::create("bench.floor");
    const bool ready = context->queue()->sync([&] {
        installModuleAnswers(*context, answers);
        for (const auto& [script, name] : floor.texts) context->evaluate(script, name);
        return context->evaluate("globalThis.benchReady === true").toBool();
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ready) throw std::runtime_error("the floor's worker did not report ready");
    return seconds;
}

}  // namespace bench
