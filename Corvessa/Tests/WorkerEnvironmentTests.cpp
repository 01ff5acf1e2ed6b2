// The worker environment over a real JavaScriptCore worker: ready binding, failed bootstraps,
// rebootstraps and the prefetch service bound at ready. The worker is a small library evaluated as a js resource; a test-only resource picks
// its mode.
#include "Corvessa/Bootstrap/BootstrapError.h"
#include "Corvessa/Bootstrap/WorkerEnvironmentError.h"
#include "Corvessa/Prefetch/AddressStatus.h"
#include "Corvessa/Prefetch/PrefetchStatus.h"
#include "Corvessa/Tests/BootstrapperTestSupport.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Corvessa/Tests/PageRefSamples.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Dastrel/Sources/Core/DataService.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace corvessa {
namespace {

using platform::foundation::JSON;

// The script reads its mode once, while it is evaluated, so the resource that sets `__fixtureMode`
// and `generation` has to run first. It reports ready during that same evaluation and keeps the
// message of a thrown refusal in `readyError`, where the bootstrap module's code can look at it
// afterwards. Answers carry `generation`, which tells a test which context replied. Subscribing
// answers at once and stores the callback, so a later `emitAll()` reaches it again.
constexpr const char* kLibrary = R"js(
var mode = globalThis.__fixtureMode || "normal";
var subscribers = [];
var api = {
  invokeAdapter(id, config, callback) { callback({data: {id: id, generation: globalThis.generation}}); },
  subscribeToAdapter(id, config, callback) {
    subscribers.push(callback);
    callback({data: {generation: globalThis.generation}});
    return function() {};
  },
  setUiApiRecordTTL() {}, setMetadataTTL() {},
};
var draftManager = {
  getQueue() { return Promise.resolve({queueState: "stopped", items: []}); },
  registerDraftQueueChangedListener() { return function() {}; },
};
globalThis.env = {dastrelWorkerApi: mode === "noDastrelApi" ? undefined : api, draftManager: draftManager,
                  draftQueue: mode === "noDraftQueue" ? null : {processNextAction() {}},
                  cumulexDraftQueue: {callProxyMethod() {}}};
// "prefetch" records its request ids and reports running, then done unless the mode holds the run.
var prefetchCalls = [], heldPrefetch = {};
if (mode !== "noPrefetch") {
  env.prefetch = function(id, pageRefs, config, onStatus) {
    prefetchCalls.push(id);
    onStatus({state: "running"});
    if (mode === "holdPrefetch") heldPrefetch[id] = onStatus; else onStatus({state: "done"});
  };
  env.cancelPrefetch = function() {};
}
function emitAll() { subscribers.forEach(cb => cb({data: {generation: globalThis.generation, again: true}})); }
try {
  onEnvironmentReady(mode === "readyWithNull" ? null : env);
} catch (e) {
  globalThis.readyError = e.message;
}
)js";

// Records adapter and draft results as JSON, and lets a test wait for a count.
class Results {
public:
    void add(JSON value) {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    // Returns at once when enough results are already there and gives false after ten seconds.
    // More results than `count` also satisfy it, so a test that cares about extras compares
    // `values()` afterwards.
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return values_.size() >= count; });
    }
    // Hands out a copy taken under the lock, so a test can compare it while callbacks go on adding
    // results from another thread.
    std::vector<JSON> values() {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<JSON> values_;
};

// The callback shares ownership of the results, so an answer that comes after the test stopped
// waiting still has somewhere to go. A failure is stored as an object with an "error" text, so
// that one list can hold both outcomes.
dastrel::AdapterCallback collect(const std::shared_ptr<Results>& results) {
    return [results](dastrel::AdapterResult result) {
        results->add(result.isSuccess() ? result.value() : JSON{{"error", result.error()->description()}});
    };
}

// A prefetch configuration whose handlers add "state:<description>" and "address:<description>".
PrefetchConfig prefetchConfig(const std::shared_ptr<Results>& results) {
    return PrefetchConfig([results](const PrefetchStatus& status) { results->add("state:" + status.description()); },
                          [results](const AddressStatus& status) { results->add("address:" + status.description()); },
                          10, std::nullopt, false);
}

class WorkerEnvironmentTest : public ::testing::Test {
protected:
    // The label-module downloader records the root specifiers it is asked for and succeeds.
    std::shared_ptr<WorkerEnvironment> makeEnvironment() {
        // The downloader captures this copy of the pointer and not the test object, so it does not
        // depend on the fixture's lifetime.
        auto labelRoots = labelRoots_;
        return WorkerEnvironment::make(
            *platform::foundation::URL::fromString("https://example.test/"), {}, {},
            [labelRoots](const std::set<std::string>& specifiers, const Locale&, CacheType, ModuleManager::Context,
                         ModuleManager::ErrorCompletion completion) {
                // The set of specifiers becomes a JSON array, so one download of the bootstrap
                // module is recorded as ["vwr/bootstrap"]. The completion runs before the
                // downloader returns and reports no error.
                labelRoots->add(specifiers);
                completion(std::nullopt);
            },
            WorkerEnvironmentState::startingState(), nullptr, nullptr, false);
    }

    // Boots `environment` with the library in `mode`, its generation marked `generation`, and the
    // bootstrap module's code `moduleCode`.
    void boot(WorkerEnvironment& environment, const std::string& mode, int generation,
              const std::string& moduleCode = "", bool withLibrary = true) {
        testing::BootstrapCaches caches;
        // `dump()` turns the mode into a quoted script literal. Mode "normal" with generation 2
        // gives: globalThis.__fixtureMode = "normal"; globalThis.generation = 2.
        caches.resources["mode.js"] = "globalThis.__fixtureMode = " + JSON(mode).dump() +
                                      "; globalThis.generation = " + std::to_string(generation);
        // Without the library the manifest below still names library.js, so the bootstrap asks for
        // a resource that the caches do not hold. The failed-bootstrap test uses this to make the
        // call throw.
        if (withLibrary) caches.resources["library.js"] = kLibrary;
        caches.modules["vwr/bootstrap"] = {testing::moduleDefinition("vwr/bootstrap", moduleCode)};
        // mode.js is listed before library.js because the library reads the mode and the
        // generation while it is being evaluated.
        auto manifest = testing::bootstrapManifest({testing::jsResource("mode.js"), testing::jsResource("library.js")},
                                                   "vwr/bootstrap");
        environment.bootstrap("worker", manifest, caches.resourceProvider(), caches.moduleProvider());
    }

    // Waits until `line` was logged (the binding runs in a block posted to the worker's queue).
    bool waitForLine(const std::string& line) {
        // A thousand rounds of ten milliseconds give the line about ten seconds to appear. Lines
        // logged before the call count too, so a test that waits for the same text a second time
        // clears the recorder first.
        for (int i = 0; i < 1000; ++i) {
            auto lines = log.lines();
            if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Expected lines are built with the logger's own formatter, so the exact comparison in
    // `waitForLine` covers level and subsystem as well as the message.
    static std::string line(const std::string& message, LogLevel level = LogLevel::info) {
        return Logger::formatLine(message, level, Logger::Subsystem::worker, Logger::Category::unspecified);
    }

    // Evaluates `script` in `context` and gives its value as JSON text.
    static std::string evaluate(WorkerContext& context, const std::string& script) {
        // The script runs on the context's own queue while the test thread waits for the text. A
        // failed evaluation or a missing value gives "none". Since the value passes through
        // JSON.stringify, the number 1 comes back as the text "1" and an array as compact JSON
        // that can be compared with `dump()`.
        return context.queue()->sync([&] {
            auto value = context.evaluate("JSON.stringify(" + script + ")", "probe.js");
            return value.isSuccess() && value.value() ? value.value()->toString() : std::string("none");
        });
    }

    testing::LogRecorder log;
    const std::shared_ptr<Results> labelRoots_ = std::make_shared<Results>();  // one entry per download
    const std::string readyLine = line("Worker environment is ready.");
    const std::string ignoredLine =
        line("onEnvironmentReady from a replaced worker context ignored.", LogLevel::warning);
};

// Each mode removes one thing from what the library reports. A missing prefetch function or draft
// queue still lets the worker become ready, while a null environment or a missing
// `dastrelWorkerApi` refuses the whole binding.
TEST_F(WorkerEnvironmentTest, ReadyBindingOverTheWorkerModes) {
    struct Case {
        std::string mode;
        bool ready;
        bool draftQueue;
        std::string line;  // logged by the binding or its refusal
    };
    const Case cases[] = {
        {"normal", true, true, line("Draft queue initialized")},
        {"noPrefetch", true, true, line("Draft queue initialized")},
        {"noDraftQueue", true, false,
         line("Draft queue initialization error: missingJSObject(\"draftQueue\")", LogLevel::error)},
        {"readyWithNull", false, false,
         line("Worker environment failed to become ready: environmentIsNullOrUndefined", LogLevel::error)},
        {"noDastrelApi", false, false,
         line("Worker environment failed to become ready: missingJSObject(\"dastrelWorkerApi\")", LogLevel::error)},
    };
    for (const auto& c : cases) {
        // The cases share one recorder, and two of them expect the same "Draft queue initialized"
        // line, which would otherwise be found from the case before.
        log.clear();
        auto environment = makeEnvironment();
        // Taken before the boot, so that a refused binding can be shown to leave this very object
        // in place.
        auto substitute = environment->dataService();
        boot(*environment, c.mode, 1);
        if (c.ready) {
            ASSERT_TRUE(waitForLine(readyLine)) << c.mode;
            EXPECT_TRUE(std::dynamic_pointer_cast<dastrel::DataService>(environment->dataService())) << c.mode;
            EXPECT_TRUE(environment->boundContext()) << c.mode;
            // `makeEnvironment` passes no plugins, and an environment without them is expected to
            // have no priming service even when it is ready.
            EXPECT_TRUE(environment->primingService() == nullptr) << c.mode;
            EXPECT_TRUE(environment->draftQueueProxy()->cumulexDraftQueue()) << c.mode;
        } else {
            EXPECT_EQ(environment->dataService(), substitute) << c.mode;
            EXPECT_FALSE(environment->boundContext()) << c.mode;
            EXPECT_FALSE(environment->draftQueueProxy()->cumulexDraftQueue()) << c.mode;
        }
        // Checked apart from readiness because the "noDraftQueue" mode becomes ready and still has
        // no draft queue.
        EXPECT_EQ(environment->draftQueue() != nullptr, c.draftQueue) << c.mode;
        EXPECT_TRUE(waitForLine(c.line)) << c.mode;
    }
}

// The first notice is registered before any boot, has to survive a refused one and fires at the
// first successful binding. The second is registered when the environment is already ready.
// Another boot follows to show that neither fires again.
TEST_F(WorkerEnvironmentTest, ReadyNoticeComesOnceAfterTheBindingOrAtOnceWhenAlreadyReady) {
    auto environment = makeEnvironment();
    auto results = std::make_shared<Results>();
    auto notice = [&](const std::string& name) {
        // Records whether the draft queue exists at the moment of the notice, so a notice that ran
        // before the binding would show up as false. The environment is captured as a plain
        // pointer, which adds no owner to it.
        return platform::dispatch::OnceCallback<void()>([results, environment = environment.get(), name] {
            results->add(JSON{{name, environment->draftQueue() != nullptr}});
        });
    };
    environment->whenReady(notice("early"));
    boot(*environment, "readyWithNull", 1);
    boot(*environment, "normal", 2);
    // Waiting here fixes the order of the results: "early" is stored before "late" is even
    // registered.
    ASSERT_TRUE(results->waitFor(1));
    environment->whenReady(notice("late"));
    boot(*environment, "normal", 3);
    ASSERT_TRUE(waitForLine(readyLine));
    EXPECT_EQ(results->values(), (std::vector<JSON>{{{"early", true}}, {{"late", true}}}));
}

// The refusal travels from native code into the script. The library catches it and keeps its
// message, then the module's code compares that message and throws if it differs. Since a throwing
// module makes `boot` throw, the expectation that nothing is thrown carries the result of the
// script's check back to the test.
TEST_F(WorkerEnvironmentTest, ARefusedEnvironmentThrowsIntoTheReportingScript) {
    auto environment = makeEnvironment();
    EXPECT_NO_THROW(boot(*environment, "noDastrelApi", 1,
                         "if (globalThis.readyError !== 'missingJSObject(\"dastrelWorkerApi\")') "
                         "throw new Error('not thrown: ' + globalThis.readyError);"));
    EXPECT_FALSE(environment->boundContext());
}

TEST_F(WorkerEnvironmentTest, CallsMadeBeforeBootstrapAreAnsweredAfterReady) {
    auto environment = makeEnvironment();
    auto results = std::make_shared<Results>();
    auto dataService = environment->dataService();
    auto draftManager = environment->draftManager();
    dataService->invokeAdapter("getRecord", "{}", std::nullopt, collect(results));
    draftManager->getQueue([results](auto result) { results->add(JSON{{"queue", result.isSuccess()}}); });
    boot(*environment, "normal", 1);
    ASSERT_TRUE(results->waitFor(2));
    auto values = results->values();
    // The two answers come from different services, so they are looked up in the list and their
    // order is left open.
    EXPECT_NE(std::find(values.begin(), values.end(), JSON{{"id", "getRecord"}, {"generation", 1}}), values.end());
    EXPECT_NE(std::find(values.begin(), values.end(), JSON{{"queue", true}}), values.end());
    // The kept substitutes forward to the live services.
    dataService->invokeAdapter("later", "{}", std::nullopt, collect(results));
    draftManager->getQueue([results](auto result) { results->add(JSON{{"queue", result.isSuccess()}}); });
    // The count includes the two answers from before, so four means that both later calls were
    // answered.
    ASSERT_TRUE(results->waitFor(4));
}

// Three boots fail in different places: before the library can run, after it has already reported
// ready, and at the binding itself. After all of them the services and the context of generation 1
// must still be the ones in use.
TEST_F(WorkerEnvironmentTest, FailedBootstrapsLeaveTheLiveServicesAndContextAsTheyWere) {
    auto environment = makeEnvironment();
    boot(*environment, "normal", 1);
    ASSERT_TRUE(waitForLine(readyLine));
    auto live = environment->dataService();
    auto bound = environment->boundContext();
    auto manifest = environment->manifest();
    log.clear();

    EXPECT_THROW(boot(*environment, "normal", 2, "", false), BootstrapError) << "a resource that is not cached";
    try {
        // The library reports ready before the module's code throws, so this context leaves a
        // ready report behind although its bootstrap failed. The warning awaited below shows that
        // the report is not bound.
        boot(*environment, "normal", 3, "throw new TypeError('late')");
        ADD_FAILURE() << "no throw";
    } catch (const WorkerEnvironmentError& error) {
        EXPECT_EQ(error, WorkerEnvironmentError::exception("TypeError: late"));
    }
    ASSERT_TRUE(waitForLine(ignoredLine)) << "the failed walk's ready report";
    boot(*environment, "readyWithNull", 4);

    EXPECT_EQ(environment->dataService(), live);
    EXPECT_EQ(environment->boundContext(), bound);
    EXPECT_EQ(evaluate(*bound, "globalThis.generation"), "1");
    auto results = std::make_shared<Results>();
    environment->dataService()->invokeAdapter("after", "{}", std::nullopt, collect(results));
    ASSERT_TRUE(results->waitFor(1));
    // Generation 1 in the answer shows that the call reached the first context and none of the
    // three later attempts.
    EXPECT_EQ(results->values()[0], (JSON{{"id", "after"}, {"generation", 1}}));
}

TEST_F(WorkerEnvironmentTest, ARebootstrapKeepsALiveSubscriptionAndIgnoresTheOldContextsReady) {
    auto environment = makeEnvironment();
    boot(*environment, "normal", 1);
    ASSERT_TRUE(waitForLine(readyLine));
    auto results = std::make_shared<Results>();
    environment->dataService()->subscribeToAdapter("live", "{}", std::nullopt, collect(results));
    ASSERT_TRUE(results->waitFor(1));
    auto old = environment->boundContext();
    log.clear();

    boot(*environment, "normal", 2);
    ASSERT_TRUE(waitForLine(readyLine));
    auto current = environment->boundContext();
    ASSERT_NE(current, old);
    evaluate(*current, "emitAll()");
    // Three results are due: the answer on subscribing, the answer when the subscription is set up
    // again in the second context, and the one sent by `emitAll()`.
    ASSERT_TRUE(results->waitFor(3));
    EXPECT_EQ(results->values().back(), (JSON{{"generation", 2}, {"again", true}}));

    log.clear();
    // The replaced context can still run scripts, so it reports ready a second time with a
    // complete environment. That must end in the warning and leave the current context bound.
    evaluate(*old, "onEnvironmentReady(env)");
    ASSERT_TRUE(waitForLine(ignoredLine));
    EXPECT_EQ(environment->boundContext(), current);
}

TEST_F(WorkerEnvironmentTest, PrefetchesRequestedBeforeBootstrapRunInOrderAfterReady) {
    struct Case {
        std::string mode;
        std::vector<JSON> events;  // of each request
        bool workerCalled;
    };
    const Case cases[] = {
        {"normal", {"state:running-[]", "state:done-[]"}, true},
        {"noPrefetch", {"state:error-[]-Worker offers no prefetch function"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto environment = makeEnvironment();
        auto plain = std::make_shared<Results>();
        auto withLocale = std::make_shared<Results>();
        const auto plainId = environment->prefetchService()->prefetch({testing::kQuickAction}, prefetchConfig(plain));
        // Asking for a locale is what sets this request apart from the first one, and it is the
        // reason why a single label download is expected further down.
        const auto withLocaleId = environment->prefetchService()->prefetch(
            {testing::kQuickAction}, prefetchConfig(withLocale), Locale("fr_FR"));
        ASSERT_TRUE(plainId && withLocaleId);
        EXPECT_TRUE(plain->values().empty()) << "recorded, not run";

        boot(*environment, c.mode, 1);
        ASSERT_TRUE(plain->waitFor(c.events.size()));
        ASSERT_TRUE(withLocale->waitFor(c.events.size()));
        EXPECT_EQ(plain->values(), c.events);
        EXPECT_EQ(withLocale->values(), c.events);
        if (c.workerCalled) {
            // The worker's own list of ids shows that the recorded requests were run in the order
            // in which they were made.
            EXPECT_EQ(evaluate(*environment->boundContext(), "prefetchCalls"),
                      JSON::array({*plainId, *withLocaleId}).dump());
            // The extra locale's label modules are those of the bootstrap's manifest.
            EXPECT_EQ(labelRoots_->values(), std::vector<JSON>{JSON::array({"vwr/bootstrap"})});
        }
    }
}

TEST_F(WorkerEnvironmentTest, ARebootstrapStopsTheOldContextsRunsAndServesNewRequests) {
    auto environment = makeEnvironment();
    const auto service = environment->prefetchService();
    boot(*environment, "holdPrefetch", 1);
    ASSERT_TRUE(waitForLine(readyLine));
    auto old = environment->boundContext();
    auto replaced = std::make_shared<Results>();
    const auto replacedId = service->prefetch({testing::kQuickAction}, prefetchConfig(replaced));
    // The one event is "running". Waiting for it makes sure the old context holds the run before
    // the next boot replaces that context.
    ASSERT_TRUE(replaced->waitFor(1));
    log.clear();

    boot(*environment, "normal", 2);
    ASSERT_TRUE(waitForLine(readyLine));
    // The service object stays the same across boots, so a caller may keep its pointer and use it
    // with the next worker.
    EXPECT_EQ(environment->prefetchService(), service);
    ASSERT_TRUE(replaced->waitFor(2));
    // The old context's late report for its run is dropped: the next request's end is delivered after it.
    evaluate(*old, "heldPrefetch['" + *replacedId + "']({state: 'done'})");
    auto fresh = std::make_shared<Results>();
    const auto freshId = service->prefetch({testing::kQuickAction}, prefetchConfig(fresh));
    ASSERT_TRUE(fresh->waitFor(2));
    EXPECT_EQ(replaced->values(),
              (std::vector<JSON>{"state:running-[]", "state:stopped-[]-Worker context replaced"}));
    EXPECT_EQ(fresh->values(), (std::vector<JSON>{"state:running-[]", "state:done-[]"}));
    // The new context was asked for the fresh request alone: the interrupted run is stopped and
    // not started again there.
    EXPECT_EQ(evaluate(*environment->boundContext(), "prefetchCalls"), JSON::array({*freshId}).dump());
    EXPECT_EQ(evaluate(*old, "prefetchCalls"), JSON::array({*replacedId}).dump());
}

}  // namespace
}  // namespace corvessa
