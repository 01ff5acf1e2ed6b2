// The module-management bridge plugin in JavaScriptCore, over a module manager that loads from the local
// platform server: "getModuleURL" then "getModule", errors as plain messages, options and their context,
// mappings, "invalidateModule", the locale, a released manager, and a worker booted with the plugin.
#include "Corvessa/Console/JSLoggerPlugin.h"
#include "Corvessa/Module/ModuleManagementPlugin.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Cumulex/RecordingCallback.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptValue.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace corvessa {
namespace {

using outside::observability::InMemoryInstrumentedSession;
using platform::foundation::JSON;
using platform::foundation::URL;

// Records how many events the session held when each invalidation reached the host.
class InvalidationHost : public testing::NetworkTestHostApp {
public:
    using NetworkTestHostApp::NetworkTestHostApp;
    // Takes the count before passing the call on, so a 1 proves that the event was already
    // recorded when the host was told. Without a session it stores 0.
    void invalidateModule(const std::string& name) override {
        eventsBeforeInvalidation.push_back(session ? session->events().size() : 0);
        NetworkTestHostApp::invalidateModule(name);
    }
    // Assigned in SetUp after construction, because the inherited constructors know nothing of it.
    std::shared_ptr<InMemoryInstrumentedSession> session;
    std::vector<std::size_t> eventsBeforeInvalidation;
};

// Joins a real script context to the plugin under test. Scripts call the plugin through the
// bridge, their callbacks call `report`, and `run` hands the reported values back to the test. Log
// lines and session activities show what happened besides the answer.
class ModuleManagementPluginTest : public ::testing::Test {
protected:
    // The order matters. The server must be running before its base URL is read, the manager needs
    // that URL and the host, and the plugin needs the manager. The bridge comes before the script
    // below, which looks the plugin up under `__cumulex.plugins`.
    void SetUp() override {
        server.start();
        testsupport::serveWebRuntimeApp(server, fixture.app());
        host = std::make_shared<InvalidationHost>(server.certificateAuthorityPEM());
        host->session = session;
        baseURL = *URL::fromString(server.baseURL());
        manager =
            ModuleManager::make(host, {baseURL, true, nullptr, false}, session, ModuleLoadingTaskCenter::make(), 800.0);
        manager->setMappingEndpoint(fixture.manifest().mappingEndpoint(baseURL, true));
        plugin = std::make_shared<ModuleManagementPlugin>(manager, session);
        bridge = outside::cumulex::BridgeBuilder::createBridge(context, {plugin});
        // The context is touched on its own queue only; `run` evaluates in the same way.
        context->queue()->sync([&] {
            context->globalObject().setProperty(
                "report", platform::script::ScriptValue::makeFunction(
                              *context, "report", [this](const std::vector<platform::script::ScriptValue>& values) {
                                  // Only the first argument is kept, as JSON. A call without
                                  // arguments still counts as a report, so a waiting `run` wakes
                                  // up.
                                  reports->send(values.empty() ? std::nullopt : values[0].toJSON());
                                  return platform::script::ScriptValue();
                              }));
            // `ok` and `failed` wrap their value under different keys, so a test sees which of the
            // two callbacks ran as well as what it was given.
            context->evaluate(R"(
                var modules = __cumulex.plugins.ModuleManagementPlugin;
                function ok(value) { report({ok: value}); }
                function failed(message) { report({error: message}); })");
        });
    }

    // Runs `script` and returns the `count` reports after those seen so far.
    std::vector<JSON> run(const std::string& script, std::size_t count = 1) {
        // Read before the script runs, because a callback may report while the script is still
        // being evaluated. Waiting for `before + count` leaves the reports of earlier runs out.
        const auto before = reports->callCount();
        context->queue()->sync([&] { context->evaluate(script, "plugin-test.js"); });
        EXPECT_TRUE(reports->waitForCalls(before + count, std::chrono::seconds(30))) << script;
        std::vector<JSON> values;
        auto all = reports->values();
        // Takes all reports that have arrived since, possibly more than `count`. One without a
        // value becomes a JSON null, so positions still match the order of the calls.
        for (auto i = before; i < all.size(); ++i) values.push_back(all[i].value_or(JSON()));
        return values;
    }

    std::string absolute(const std::string& path) const { return server.url(path); }

    // The session is shared with the manager, so activities of other owners are left out. The
    // result keeps the order of the session, which lets tests speak of the first and the second
    // load.
    std::vector<InMemoryInstrumentedSession::ActivityRecord> activities(const std::string& name) const {
        std::vector<InMemoryInstrumentedSession::ActivityRecord> found;
        for (auto& activity : session->activities()) {
            if (activity.ownerType == "ModuleManagementPlugin" && activity.name == name) found.push_back(activity);
        }
        return found;
    }

    // Uses the logger's own formatter, so the expected lines follow any change of its layout.
    std::string jsLine(const std::string& message, LogLevel level = LogLevel::info) const {
        return Logger::formatLine(message, level, Logger::Subsystem::module, Logger::Category::js);
    }

    // The whole line has to match. A line with the suffix " (cache)" therefore does not satisfy a
    // check for the same line without it.
    bool logged(const std::string& line) const {
        auto lines = log.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    testing::LogRecorder log;
    const testsupport::WorkerFixture fixture = testsupport::WorkerFixture::load();
    testsupport::PlatformServer server;
    std::shared_ptr<InMemoryInstrumentedSession> session = InMemoryInstrumentedSession::make();
    std::shared_ptr<InvalidationHost> host;
    // A placeholder until SetUp knows the address of the started server.
    URL baseURL = *URL::fromString("https://unset.example/");
    // The reference that keeps the manager alive for the plugin; one test resets it to see the
    // plugin without a manager.
    std::shared_ptr<ModuleManager> manager;
    std::shared_ptr<ModuleManagementPlugin> plugin;
    std::shared_ptr<platform::script::ScriptContext> context = platform::script::ScriptContext::create("test.modules");
    std::shared_ptr<outside::cumulex::JSContextBridge> bridge;
    std::shared_ptr<outside::cumulex::RecordingCallback> reports = outside::cumulex::RecordingCallback::make();
};

TEST_F(ModuleManagementPluginTest, ScriptGetsTheModuleURLThenItsCode) {
    const auto workerPath = fixture.app().modulePath("c/recordWorker");
    const auto code = testsupport::moduleCode(fixture.app(), *fixture.app().module("c/recordWorker"),
                                              testsupport::WebRuntimeApp::kDefaultLocale);
    // The calls are nested because getModule needs the URL that the first call delivers, and two
    // reports are awaited, one from each level. The inner callback parses its argument since a
    // module arrives as JSON text.
    auto answers = run(R"(
        modules.getModuleURL("c/recordWorker", function (url) {
            report({url: url});
            modules.getModule(url, function (json) { report({module: JSON.parse(json)}); }, failed);
        }, failed);)",
                       2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], (JSON{{"url", absolute(workerPath)}}));
    EXPECT_EQ(answers[1], (JSON{{"module", {{"status", 200}, {"data", code}}}}));

    // Known now: answered from the cache; a path relative to the base URL finds the same module.
    EXPECT_EQ(run(R"(modules.getModuleURL("c/recordWorker", ok, failed);)")[0], (JSON{{"ok", absolute(workerPath)}}));
    // substr(1) drops the leading slash, so "/x/y" would be asked for as "x/y" and must be
    // resolved against the base URL. The answer is not parsed this time, hence the comparison with
    // dumped text.
    EXPECT_EQ(run("modules.getModule(\"" + workerPath.substr(1) + "\", ok, failed);")[0],
              (JSON{{"ok", JSON{{"status", 200}, {"data", code}}.dump()}}));

    EXPECT_TRUE(logged(jsLine("Module URL returned. c/recordWorker")));
    EXPECT_TRUE(logged(jsLine("Module URL returned. c/recordWorker (cache)")));
    EXPECT_TRUE(logged(jsLine("Module returned. c/recordWorker (cache)")));
    auto urlLoads = activities("ModuleURLLoad");
    ASSERT_EQ(urlLoads.size(), 2u);
    for (std::size_t i = 0; i < urlLoads.size(); ++i) {
        ASSERT_TRUE(urlLoads[i].stopped);
        ASSERT_EQ(urlLoads[i].steps.size(), 2u);
        EXPECT_EQ(urlLoads[i].steps[0].detail["specifier"], "c/recordWorker");
        // `i == 1` is the expected flag itself: false for the first load, true for the second.
        EXPECT_EQ(urlLoads[i].steps[0].detail["fromCache"], i == 1) << "loaded first, then cached";
    }
    auto moduleLoads = activities("ModuleLoad");
    ASSERT_EQ(moduleLoads.size(), 2u);
    // Even the first getModule is a cache hit, because getting the URL had already loaded the
    // module.
    EXPECT_EQ(moduleLoads[0].steps[0].detail["fromCache"], true);
}

TEST_F(ModuleManagementPluginTest, ErrorsReachScriptAsTheirPlainMessages) {
    // The app has this module, but nothing in this test loads it. getModule therefore fails
    // although a download would be possible.
    const auto notStored = absolute(fixture.app().modulePath("c/page"));
    struct Case {
        std::string call;
        std::string message;
        std::string line;
    };
    const std::vector<Case> cases{
        {R"(modules.getModule("", ok, failed))", "Module URL is invalid!",
         "getModule failed for ! Module URL is invalid!"},
        {"modules.getModule(\"" + notStored + "\", ok, failed)", "Module download failed!",
         "getModule failed for " + notStored + "! Module download failed!"},
        {R"(modules.getModuleURL("", ok, failed))", "Module specifier is empty!",
         "getModuleURL failed for ! Module specifier is empty!"},
        {R"(modules.getModuleURL("c/unknown", ok, failed))", "Recursive module loading failed!",
         "getModuleURL failed for c/unknown! Recursive module loading failed!"},
        {R"(modules.getMappings("c/unknown", {knownModules: []}, null, ok, failed))",
         "Recursive module loading failed!", "getMappings for c/unknown failed: Recursive module loading failed!"},
    };
    for (const auto& c : cases) {
        const auto requestsBefore = server.requests().size();
        EXPECT_EQ(run(c.call + ";")[0], (JSON{{"error", c.message}})) << c.call;
        EXPECT_TRUE(logged(jsLine(c.line, LogLevel::error))) << c.line;
        // The opening parenthesis is part of the prefix, so getModuleURL calls, which may go to
        // the server, are not held to this rule.
        if (c.call.starts_with("modules.getModule(")) {
            EXPECT_EQ(server.requests().size(), requestsBefore) << "getModule never downloads";
        }
    }
    for (const auto& activity : session->activities()) {
        if (activity.ownerType != "ModuleManagementPlugin") continue;
        // A failed call leaves exactly an error and then a stop, so the activity is closed on the
        // error path too.
        ASSERT_EQ(activity.steps.size(), 2u) << activity.name;
        EXPECT_EQ(activity.steps[0].kind, "error") << activity.name;
        EXPECT_EQ(activity.steps[1].kind, "stop") << activity.name;
    }
}

TEST_F(ModuleManagementPluginTest, OptionsGiveTheCallItsContext) {
    // Loads the module once, so the getModule calls below have something to answer with.
    run(R"(modules.getModuleURL("c/recordWorker", ok, failed);)");
    struct Case {
        std::string options;
        std::optional<outside::observability::InstrumentationContext> parent;
    };
    // The first four forms all mean "no parent". The last two each leave out one member: a missing
    // isRootActivitySampled is read as false, a missing parentID as no value.
    const std::vector<Case> cases{
        {"null", std::nullopt},
        {"undefined", std::nullopt},
        {"{}", std::nullopt},
        {"{instrumentationContext: null}", std::nullopt},
        {R"({instrumentationContext: {rootID: "root-1", parentID: "parent-1"}})",
         outside::observability::InstrumentationContext{"root-1", "parent-1", false}},
        {R"({instrumentationContext: {rootID: "root-2", isRootActivitySampled: true}})",
         outside::observability::InstrumentationContext{"root-2", std::nullopt, true}},
    };
    const auto workerURL = absolute(fixture.app().modulePath("c/recordWorker"));
    for (const auto& c : cases) {
        // Counting before the call makes `seen` the index of the activity that the call adds. The
        // warm-up call has left one, so the first case looks at index 1.
        const auto seen = activities("ModuleURLLoad").size();
        EXPECT_EQ(run("modules.getModuleURLWithOptions(\"c/recordWorker\", " + c.options + ", ok, failed);")[0],
                  (JSON{{"ok", workerURL}}))
            << c.options;
        // Reports true instead of the module text, since only the activity's context matters here.
        EXPECT_EQ(run("modules.getModuleWithOptions(\"" + workerURL + "\", " + c.options +
                      ", function () { ok(true); }, failed);")[0],
                  (JSON{{"ok", true}}))
            << c.options;
        auto urlLoad = activities("ModuleURLLoad").at(seen);
        auto load = activities("ModuleLoad").back();
        // Both calls must pass the context on. The parent is rebuilt as a std::optional so that an
        // absent one can be compared with std::nullopt.
        for (const auto& parent : {urlLoad.parent, load.parent}) {
            EXPECT_EQ(parent ? std::optional(*parent) : std::nullopt, c.parent) << c.options;
        }
    }
    // Options that do not decode do not reach the plugin; the bridge answers the last callback.
    auto refused =
        run(R"(modules.getModuleURLWithOptions("c/recordWorker", {instrumentationContext: 5}, ok, failed);)");
    // The bridge's own refusal is an object with a code, unlike the plain strings with which the
    // plugin reports its errors.
    EXPECT_EQ(refused[0]["error"]["code"], "INVALID_ARGUMENTS");
}

TEST_F(ModuleManagementPluginTest, GetMappingsAnswersWhatTheCallerDoesNotKnow) {
    auto all = run(R"(modules.getMappings("c/page", {knownModules: []}, null, ok, failed);)")[0]["ok"];
    ASSERT_TRUE(all.contains("imports")) << all.dump();
    std::set<std::string> mapped;
    // "imports" maps a URL to the list of specifiers found there, so the lists are flattened to
    // look up single names.
    for (const auto& [url, specifiers] : all["imports"].items()) {
        for (const auto& specifier : specifiers) mapped.insert(specifier.get<std::string>());
    }
    EXPECT_TRUE(mapped.contains("c/page"));
    EXPECT_TRUE(mapped.contains("@quorvane/label/app"));
    EXPECT_TRUE(logged(jsLine("getMappings for c/page with 0 known modules")));
    EXPECT_TRUE(
        logged(jsLine("getMappings for c/page returned " + std::to_string(all["imports"].size()) + " new mappings")));

    auto rest = run(R"(modules.getMappings("c/page", {knownModules: ["c/page"]}, undefined, ok, failed);)")[0]["ok"];
    // Knowing "c/page" removes exactly one URL from the answer, and the rest stays. Passing
    // undefined for the options works just as null did above.
    EXPECT_EQ(rest["imports"].size(), all["imports"].size() - 1);
    EXPECT_TRUE(logged(jsLine("getMappings for c/page with 1 known modules")));
    EXPECT_TRUE(activities("ModuleURLLoad").empty() && activities("ModuleLoad").empty()) << "no activity";
}

TEST_F(ModuleManagementPluginTest, InvalidateModuleRecordsTheEventThenTellsTheHost) {
    auto answer =
        run(R"(report({returned: modules.invalidateModule("c/page", {instrumentationContext: {rootID: "r"}})});)");
    // The call returns undefined, and a property with that value is dropped in the conversion to
    // JSON, so the report is an empty object.
    EXPECT_EQ(answer[0], JSON::object()) << "undefined: no answer";
    EXPECT_EQ(host->invalidatedModules(), std::vector<std::string>{"c/page"});
    ASSERT_EQ(session->events().size(), 1u);
    // The host was told once, at a time when the session already held one event: recording comes
    // first.
    EXPECT_EQ(host->eventsBeforeInvalidation, std::vector<std::size_t>{1});
    const auto event = session->events()[0];
    EXPECT_EQ(event.ownerType, "ModuleManagementPlugin");
    EXPECT_EQ(event.schemaData["name"], "c/page");
    // The script has no hashes to pass, so both fields are present but empty.
    EXPECT_EQ(event.schemaData["oldHash"], "");
    EXPECT_EQ(event.schemaData["newHash"], "");
    ASSERT_TRUE(event.parent);
    // The rootID given in the options comes back as the trace ID of the event's parent.
    EXPECT_EQ(event.parent->traceId, "r");
}

TEST_F(ModuleManagementPluginTest, TheLocaleGoesWithURLRequestsUntilCleared) {
    const Locale french("fr_FR");
    plugin->setLocale(french);
    EXPECT_EQ(plugin->locale(), french);
    ASSERT_TRUE(run(R"(modules.getModuleURL("c/page", ok, failed);)")[0].contains("ok"));
    auto localized = run(R"(modules.getModuleURL("@quorvane/label/app", ok, failed);)")[0]["ok"].get<std::string>();
    // "fr_FR" shows up in the path in lower case and with a hyphen, as "fr-fr".
    EXPECT_NE(localized.find("/l/fr-fr/"), std::string::npos) << localized;

    // Clearing must also affect a specifier that was just answered with a localized URL, so the
    // same one is asked for again.
    plugin->setLocale(std::nullopt);
    auto plain = run(R"(modules.getModuleURL("@quorvane/label/app", ok, failed);)")[0]["ok"].get<std::string>();
    EXPECT_EQ(plain.find("/l/fr-fr/"), std::string::npos) << plain;
}

TEST_F(ModuleManagementPluginTest, WithItsManagerGoneEveryCallAnswersThatItIsUnavailable) {
    // Drops the fixture's reference. The plugin must not keep the manager alive itself, or the
    // calls below would still be served.
    manager.reset();
    // invalidateModule has no callback for an error, so the report after it shows that it returned
    // without throwing. That makes six reports, expected in the order of the calls.
    auto answers = run(R"(
        modules.getModule("x", ok, failed);
        modules.getModuleWithOptions("x", null, ok, failed);
        modules.getModuleURL("c/page", ok, failed);
        modules.getModuleURLWithOptions("c/page", null, ok, failed);
        modules.getMappings("c/page", {knownModules: []}, null, ok, failed);
        modules.invalidateModule("c/page", null);
        report("invalidate returned");)",
                       6);
    const JSON unavailable{{"error", "Module manager is unavailable."}};
    EXPECT_EQ(answers, (std::vector<JSON>{unavailable, unavailable, unavailable, unavailable, unavailable,
                                          JSON("invalidate returned")}));
    EXPECT_TRUE(host->invalidatedModules().empty());
    // The missing manager is noticed before an activity is started, so none is left open.
    EXPECT_TRUE(session->activities().empty());
}

TEST_F(ModuleManagementPluginTest, WorkerBootsWithThePluginServingItsRootModule) {
    // The worker gets a plugin of its own over the fixture's manager and does not use the context
    // or bridge from SetUp.
    auto workerPlugin = std::make_shared<ModuleManagementPlugin>(manager, session);
    auto environment = WorkerEnvironment::make(baseURL, {workerPlugin, std::make_shared<JSLoggerPlugin>()}, {}, {},
                                               WorkerEnvironmentState::startingState(), nullptr, nullptr, false);
    environment->bootstrap("worker", fixture.manifest(), fixture.resourceProvider(), fixture.moduleProvider());
    const auto ready = Logger::formatLine("Worker environment is ready.", LogLevel::info, Logger::Subsystem::worker,
                                          Logger::Category::unspecified);
    // Booting goes on in the background, so the log is polled: 3000 rounds of 10 ms, about 30
    // seconds at most. The loop also ends when the time is up, which is why the line is checked
    // again after it.
    for (int i = 0; i < 3000 && !logged(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(logged(ready));
    EXPECT_TRUE(environment->boundContext());
    // The root module takes the same two steps as in the first test: its URL is loaded, then its
    // code comes from the cache.
    EXPECT_TRUE(logged(jsLine("Module URL returned. c/recordWorker")));
    EXPECT_TRUE(logged(jsLine("Module returned. c/recordWorker (cache)")));
}

}  // namespace
}  // namespace corvessa
