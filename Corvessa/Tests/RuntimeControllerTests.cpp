/*
 * Drives a RuntimeController with a fake bootstrapper and a recording instrumentation, then checks
 * its state text, log lines, boot reports and observer calls. The bootstrapper stores each
 * completion instead of calling it, so a test decides when, and on which thread, a boot ends.
 * State changes arrive through the main queue, so a test drains that queue before it compares what
 * was recorded. A table covers single events from a prepared state; two further tests cover calls
 * from other threads and a completion that outlives the controller.
 */
#include "Corvessa/MHC/HybridContainerError.h"
#include "Corvessa/MHC/RuntimeController.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace corvessa {
namespace {

using platform::dispatch::MainQueue;
using platform::foundation::ErrorPtr;
using platform::foundation::GenericError;
using platform::foundation::makeError;
using testing::LogRecorder;

// Records each boot and keeps its completion for the test to call.
class ScriptedRuntimeBootstrapper : public RuntimeBootstrapper {
public:
    void boot(std::function<void(ErrorPtr)> completion) override { completions.push_back(std::move(completion)); }

    // The index is the order of the boots, so the size also tells how many boots were started. A
    // called completion stays in the list and can be called again.
    std::vector<std::function<void(ErrorPtr)>> completions;
};

// Records the boot reports as "start", "end" or "end <error description>".
class RecordingBootInstrumentation : public ContainerInstrumentation {
public:
    void bootDidStart() override { reports.push_back("start"); }
    void bootDidEnd(ErrorPtr error) override { reports.push_back(error ? "end " + error->description() : "end"); }

    std::vector<std::string> reports;
};

class RuntimeControllerTest : public ::testing::Test {
public:
    void SetUp() override {
        // Runs what earlier work left on the shared main queue, so that it cannot add to this
        // test's records.
        MainQueue::drain();
        controller->setInstrumentation(instrumentation);
        // The observer writes into the fixture, so pending notifications have to run while the
        // fixture is alive; the drain in TearDown sees to that.
        controller->addStateObserver([this](const RuntimeState& state) { observed.push_back(state.description()); });
    }
    void TearDown() override { MainQueue::drain(); }

    // Forgets what the steps so far recorded.
    void forget() {
        // The drain has to come before the clearing: a notification still queued from an earlier
        // step would otherwise land in the emptied lists and count as an effect of the next event.
        MainQueue::drain();
        logs.clear();
        instrumentation->reports.clear();
        observed.clear();
    }

    // The messages logged since the last forget(), each with its level as "warning: ", "info: ", "error: ".
    std::vector<std::string> logged() const {
        std::vector<std::string> messages;
        for (const auto& [line, level] : logs.entries()) {
            auto start = line.find("[VSDK-mhc] ");
            // 11 is the length of "[VSDK-mhc] ", so whatever precedes the tag goes too. A line
            // without the tag is kept whole.
            std::string message = start == std::string::npos ? line : line.substr(start + 11);
            messages.push_back(rawValue(level) + ": " + message);
        }
        return messages;
    }

    void complete(std::size_t boot, ErrorPtr error) {
        // at() throws when fewer boots were started, so a bootstrap step has to come first.
        bootstrapper->completions.at(boot)(std::move(error));
        MainQueue::drain();
    }

    LogRecorder logs;
    std::shared_ptr<ScriptedRuntimeBootstrapper> bootstrapper = std::make_shared<ScriptedRuntimeBootstrapper>();
    std::shared_ptr<RecordingBootInstrumentation> instrumentation = std::make_shared<RecordingBootInstrumentation>();
    // Members are initialised in the order of declaration, so the bootstrapper has to stay above
    // the controller that is made from it.
    std::shared_ptr<RuntimeController> controller = RuntimeController::make(bootstrapper);
    std::vector<std::string> observed;
};

using Step = std::function<void(RuntimeControllerTest&)>;

// The logs and reports are those of the event alone, while boots counts from the start of the
// case: "bootstrap while ready" expects one "start" but 2 boots.
struct TransitionCase {
    std::string name;
    std::vector<Step> before;  // brings the controller to the state the event starts from
    Step event;
    std::string state;
    std::vector<std::string> logs;
    std::vector<std::string> reports;
    std::size_t boots;
};

// The steps are static so that they convert to Step. They reach the fixture through a reference to
// the base class, which works only while its members are public; protected ones would be out of
// reach here.
class RuntimeControllerTransitionTest : public RuntimeControllerTest {
public:
    static void bootstrap(RuntimeControllerTest& test) { test.controller->bootstrap(); }
    static void ready(RuntimeControllerTest& test) { test.controller->pageDidReportReady(); }
    static void pageError(RuntimeControllerTest& test) { test.controller->pageDidReportError("<b>broken</b>"); }
    static void loadFailed(RuntimeControllerTest& test) { test.controller->mainFrameLoadDidFail("refused"); }
    static void loadStarted(RuntimeControllerTest& test) { test.controller->mainFrameLoadDidStart(); }
    static void bootSucceeded(RuntimeControllerTest& test) { test.complete(0, nullptr); }
    static void bootFailed(RuntimeControllerTest& test) { test.complete(0, makeError(GenericError("no manifest"))); }
};

TEST_F(RuntimeControllerTransitionTest, EveryTransitionHasItsStateLogsAndReports) {
    using T = RuntimeControllerTransitionTest;
    // Hides the static step of the same name inside this test, so the step has to be written
    // T::pageError.
    const std::string pageError = "failure(The page reported an error: <b>broken</b>)";
    // A boot that completes without an error only logs: busy stays busy until the page reports
    // ready, and a page that was ready first stays ready. A new load turns ready into busy but
    // leaves a failure standing.
    const std::vector<TransitionCase> cases{
        {"bootstrap while unloaded", {}, T::bootstrap, "busy", {}, {"start"}, 1},
        {"bootstrap while busy",
         {T::bootstrap},
         T::bootstrap,
         "busy",
         {"warning: Runtime is busy, bootstrap call ignored."},
         {},
         1},
        {"bootstrap while ready", {T::bootstrap, T::ready}, T::bootstrap, "busy", {}, {"start"}, 2},
        {"bootstrap after a failure", {T::bootstrap, T::bootFailed}, T::bootstrap, "busy", {}, {"start"}, 2},
        {"boot completes", {T::bootstrap}, T::bootSucceeded, "busy", {"info: Runtime is bootstrapped."}, {}, 1},
        {"boot completes after ready",
         {T::bootstrap, T::ready},
         T::bootSucceeded,
         "ready",
         {"info: Runtime is bootstrapped."},
         {},
         1},
        {"boot fails",
         {T::bootstrap},
         T::bootFailed,
         "failure(no manifest)",
         {"error: Runtime error: no manifest"},
         {"end no manifest"},
         1},
        {"page ready while busy", {T::bootstrap}, T::ready, "ready", {}, {"end"}, 1},
        {"page ready while unloaded", {}, T::ready, "ready", {}, {"end"}, 0},
        {"page ready after a failure", {T::bootstrap, T::bootFailed}, T::ready, "ready", {}, {"end"}, 1},
        {"page error while ready",
         {T::bootstrap, T::ready},
         T::pageError,
         pageError,
         {"error: Runtime error: The page reported an error: <b>broken</b>"},
         {"end The page reported an error: <b>broken</b>"},
         1},
        {"load failure while busy",
         {T::bootstrap},
         T::loadFailed,
         "failure(The page failed to load: refused)",
         {"error: Runtime error: The page failed to load: refused"},
         {"end The page failed to load: refused"},
         1},
        {"new load while ready", {T::bootstrap, T::ready}, T::loadStarted, "busy", {}, {}, 1},
        {"new load while busy", {T::bootstrap}, T::loadStarted, "busy", {}, {}, 1},
        {"new load after a failure",
         {T::bootstrap, T::loadFailed},
         T::loadStarted,
         "failure(The page failed to load: refused)",
         {},
         {},
         1},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        bootstrapper = std::make_shared<ScriptedRuntimeBootstrapper>();
        controller = RuntimeController::make(bootstrapper);
        // The new controller has neither instrumentation nor observer yet, so SetUp runs again for
        // each case.
        SetUp();
        for (const auto& step : testCase.before) step(*this);
        std::string before = controller->state().description();
        forget();
        testCase.event(*this);
        MainQueue::drain();
        EXPECT_EQ(controller->state().description(), testCase.state);
        EXPECT_EQ(logged(), testCase.logs);
        EXPECT_EQ(instrumentation->reports, testCase.reports);
        EXPECT_EQ(bootstrapper->completions.size(), testCase.boots);
        // The observer is expected to be called once or not at all. "page ready while busy" goes
        // from busy to ready and expects {"ready"}; "boot completes" stays busy without a "start"
        // and expects nothing.
        bool changed = testCase.state != before || testCase.reports == std::vector<std::string>{"start"};
        EXPECT_EQ(observed, changed ? std::vector<std::string>{testCase.state} : std::vector<std::string>{});
    }
}

TEST_F(RuntimeControllerTest, CallsFromOtherThreadsHopToTheMainThread) {
    std::thread([&] { controller->bootstrap(); }).join();
    // The thread has ended, yet nothing has happened: the call only queued its work, which runs in
    // the drain below.
    EXPECT_EQ(controller->state().kind, RuntimeState::Kind::unloaded);
    EXPECT_TRUE(bootstrapper->completions.empty());
    MainQueue::drain();
    ASSERT_EQ(bootstrapper->completions.size(), 1U);
    EXPECT_EQ(controller->state().kind, RuntimeState::Kind::busy);

    // A second bootstrap from another thread is ignored on main; the completion, called twice from another
    // thread, counts once.
    std::thread([&] {
        controller->bootstrap();
        bootstrapper->completions[0](makeError(GenericError("first")));
        bootstrapper->completions[0](makeError(GenericError("second")));
        // Both completions have returned by now, but their effect is still queued, so the state is
        // unchanged.
        EXPECT_EQ(controller->state().kind, RuntimeState::Kind::busy);
    }).join();
    MainQueue::drain();
    EXPECT_EQ(controller->state().description(), "failure(first)");
    EXPECT_EQ(instrumentation->reports, (std::vector<std::string>{"start", "end first"}));
    EXPECT_EQ(logged(), (std::vector<std::string>{"warning: Runtime is busy, bootstrap call ignored.",
                                                  "error: Runtime error: first"}));
    EXPECT_EQ(bootstrapper->completions.size(), 1U);
}

TEST_F(RuntimeControllerTest, ACompletionAfterTheControllerWentDoesNothing) {
    controller->bootstrap();
    auto completion = bootstrapper->completions.at(0);
    // Drops the fixture's reference while the boot is still open. If the completion kept the
    // controller alive, the drain would log "error: Runtime error: late".
    controller.reset();
    completion(makeError(GenericError("late")));
    MainQueue::drain();
    EXPECT_TRUE(logged().empty());
}

}  // namespace
}  // namespace corvessa
