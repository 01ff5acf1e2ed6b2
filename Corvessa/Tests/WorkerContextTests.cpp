/*
 * Runs scripts in a WorkerContext and checks their values, errors, log lines and timers. The base
 * fixture makes a context, installs it on its own queue and sends the scripts there, turning each
 * result into text that the case tables can compare. The timer fixture adds a manual clock, so
 * that time passes only when a test advances it and then lets the queue catch up. The timer
 * scripts write to a global `log` array, which is read back by a further script.
 */
#include "Corvessa/Bootstrap/WorkerEnvironmentError.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Corvessa/Worker/WorkerContext.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {
namespace {

using platform::script::ScriptValue;

std::string errorLine(const std::string& message, Logger::Category category = Logger::Category::unspecified) {
    return Logger::formatLine(message, LogLevel::error, Logger::Subsystem::worker, category);
}

class WorkerContextTest : public ::testing::Test {
protected:
    // Installed on the context's queue before each test body, with a callback that does nothing
    // but return an empty value.
    WorkerContextTest() {
        context->queue()->sync([&] { context->install({}, [](const auto&) { return ScriptValue(); }); });
    }

    template <class F>
    auto onQueue(F&& fn) {
        // Runs the function on the queue and waits, so its result and side effects are there when
        // this returns.
        return context->queue()->sync(std::forward<F>(fn));
    }

    // The evaluation's value as text, or the error's case form.
    std::string outcome(const std::string& script, const std::optional<std::string>& path) {
        return onQueue([&] {
            auto result = context->evaluate(script, path);
            // Failures start with "error " so that they can be told from values; a success without
            // a value becomes "none".
            if (result.isFailure()) return "error " + result.error()->description();
            return result.value() ? result.value()->toString() : std::string("none");
        });
    }

    // Declared before the context, so it records from the context's creation on.
    testing::LogRecorder log;
    std::shared_ptr<WorkerContext> context = WorkerContext::make();
};

TEST_F(WorkerContextTest, EvaluateGivesValuesOrTheThrownValuesTextAndLogsEachFailure) {
    struct Case {
        const char* name;
        std::string script;
        std::optional<std::string> path;
        std::string outcome;
    };
    // Adding 1 after the call leaves work for each frame, so the recursion has to use up the
    // stack.
    const std::string deep = "(function down(n) { return down(n + 1) + 1; })(0)";
    const Case cases[] = {
        {"a value", "1 + 2", "sum.js", "3"},
        {"undefined gives none", "var x = 1;", "plain.js", "none"},
        {"no source path", "'text'", std::nullopt, "text"},
        {"a TypeError", "throw new TypeError('bad')", "type.js", "error exception(\"TypeError: bad\")"},
        {"throw undefined", "throw undefined", "undefined.js", "error exception(\"undefined\")"},
        {"a conversion that throws", "throw {toString() { throw new Error('again'); }}", "again.js",
         "error exception(\"JSContext stack size was exceeded\")"},
        {"deep recursion", deep, "deep.js", "error exception(\"RangeError: Maximum call stack size exceeded.\")"},
        {"a syntax error", "(", "syntax.js", "error exception(\"SyntaxError: Unexpected end of script\")"},
        {"a bad source path", "globalThis.ran = true", "http://[bad", "error badSourcePath"},
    };
    for (const auto& c : cases) {
        // Each case is compared with its own lines only.
        log.clear();
        const std::string result = outcome(c.script, c.path);
        EXPECT_EQ(result, c.outcome) << c.name;
        std::vector<std::string> expectedLog;
        if (result.starts_with("error ")) {
            // substr(6) cuts off the leading "error ". A missing path leaves the end of the line
            // empty.
            expectedLog.push_back(errorLine("Error returned to native caller: " + result.substr(6) +
                                            " for script: " + c.path.value_or("")));
        }
        EXPECT_EQ(log.lines(), expectedLog) << c.name;
    }
    // The context is shared by all the cases, so a flag set by the refused script would still be
    // visible here.
    EXPECT_EQ(outcome("typeof globalThis.ran", "check.js"), "undefined") << "the bad path's script ran";
}

TEST_F(WorkerContextTest, ExecuteThrowsTheFailureAndAnswersNothing) {
    onQueue([&] {
        EXPECT_NO_THROW(context->execute("globalThis.done = 1; 5", "ok.js"));
        try {
            context->execute("throw new TypeError('bad')", "fail.js");
            ADD_FAILURE() << "no throw";
        } catch (const WorkerEnvironmentError& error) {
            EXPECT_EQ(error, WorkerEnvironmentError::exception("TypeError: bad"));
        }
        EXPECT_THROW(context->execute("1", "http://[bad"), WorkerEnvironmentError);
    });
    // The first script's effect is kept after the two failures, in the same global object.
    EXPECT_EQ(outcome("globalThis.done", "check.js"), "1");
}

TEST(WorkerContextMakeTest, AnEngineWithoutAContextGivesCannotCreateContext) {
    // An engine can fail by returning null or by throwing; both must come out as the same error.
    const WorkerContext::ContextFactory factories[] = {
        [](const std::string&) { return std::shared_ptr<platform::script::ScriptContext>(); },
        [](const std::string&) -> std::shared_ptr<platform::script::ScriptContext> {
            // With no return statement to deduce from, the lambda has to spell out its return
            // type.
            throw platform::script::ScriptException("no context");
        },
    };
    for (const auto& factory : factories) {
        try {
            WorkerContext::make(factory);
            ADD_FAILURE() << "no throw";
        } catch (const WorkerEnvironmentError& error) {
            EXPECT_EQ(error, WorkerEnvironmentError::cannotCreateContext());
        }
    }
    auto context = WorkerContext::make();
    EXPECT_EQ(context->queue()->label(), "com.quorvane.velmora.WorkerContext");
}

TEST_F(WorkerContextTest, UntakenExceptionsOfNativeCallsAreLogged) {
    onQueue([&] {
        auto thrower = context->evaluate("(function () { throw new RangeError('late'); })", "f.js").value();
        // Drops whatever was logged so far, so only the call's own line is compared.
        log.clear();
        // Nobody looks at the outcome of this call, so the exception would be lost if it were not
        // logged.
        thrower->call({});
    });
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               errorLine("Unhandled JavaScript exception: RangeError: late", Logger::Category::js)});
}

// Timers on the manual dispatch clock: nothing fires until the clock is advanced.
class WorkerTimersTest : public WorkerContextTest {
protected:
    // The base fixture is complete by now, but no script has run yet, so each timer of the test is
    // measured by this clock.
    WorkerTimersTest() { platform::dispatch::setClock(clock); }
    // Runs before the `clock` member is destroyed, so the dispatch code is not left with a clock
    // that is gone.
    ~WorkerTimersTest() override { platform::dispatch::resetClock(); }

    // Advances the clock and lets the worker queue run what fell due.
    void advance(double milliseconds) {
        clock.advance(std::chrono::duration_cast<platform::dispatch::Duration>(
            std::chrono::duration<double, std::milli>(milliseconds)));
        // The empty block waits its turn behind the timers that just fell due.
        onQueue([] {});
    }
    // Needs a script that has set globalThis.log first.
    std::string fired() { return outcome("globalThis.log.join(' ')", "log.js"); }

    platform::foundation::ManualClock clock;
};

// A negative or non-numeric delay counts as 0, and equal delays keep the order of creation, so 'b'
// comes before 'c'. The timer without arguments pushes undefined, which join() writes as empty
// text; hence the trailing blank and later the double one. The steps 9, 1 and 10 bring the clock
// to 9, 10 and 20 ms.
TEST_F(WorkerTimersTest, TimersFireOnTheWorkerQueueInDueOrder) {
    EXPECT_EQ(outcome(R"js(
        globalThis.log = [];
        const note = (text) => log.push(text);
        [setTimeout(note, 20, 'b'), setTimeout(note, 10, 'a'), setTimeout(note, 20, 'c'),
         setTimeout(note, -5, 'negative'), setTimeout(note, 'x', 'nan'), setTimeout(note)].join())js",
                      "timers.js"),
              "1,2,3,4,5,6");
    EXPECT_EQ(fired(), "negative nan ") << "due timers run after the script, without a clock step";
    advance(9);
    EXPECT_EQ(fired(), "negative nan ");
    advance(1);
    EXPECT_EQ(fired(), "negative nan  a");
    advance(10);
    EXPECT_EQ(fired(), "negative nan  a b c");
}

TEST_F(WorkerTimersTest, IntervalsRepeatUntilClearedAndClearedTimersNeverFire) {
    outcome(R"js(
        globalThis.log = [];
        let ticks = 0;
        const id = setInterval(() => { log.push('tick'); if (++ticks == 3) clearInterval(id); }, 5);
        const zero = setInterval(() => { log.push('zero'); clearInterval(zero); }, 0);
        const dropped = setTimeout(() => log.push('dropped'), 5);
        clearTimeout(dropped);
        clearTimeout(999); clearTimeout('1'); clearInterval();)js",
            "interval.js");
    advance(0);
    EXPECT_EQ(fired(), "") << "an interval's period is at least 1 ms";
    advance(1);
    EXPECT_EQ(fired(), "zero");
    // The clock goes from 1 to 6, 11, 16, 21 and 26 ms. The first three steps give a tick each;
    // the last two show that the interval stays cleared. Three ticks also show that the odd clear
    // calls at the script's end cancelled nothing that was running.
    for (int i = 0; i < 5; ++i) advance(5);
    EXPECT_EQ(fired(), "zero tick tick tick");
}

TEST_F(WorkerTimersTest, StringHandlersAreRefusedAndThrowingHandlersAreLogged) {
    EXPECT_EQ(outcome(R"js(
        globalThis.log = [];
        const refused = [];
        for (const handler of ["log.push('evaluated')", undefined, 42]) {
            try { setTimeout(handler, 0); } catch (e) { refused.push(e instanceof TypeError); }
        }
        refused.join())js",
                      "strings.js"),
              "true,true,true");
    // Scheduled in a script of its own that succeeds; the error arises only when the timer fires.
    outcome("setTimeout(() => { throw new Error('in timer'); }, 1)", "throwing.js");
    log.clear();
    advance(1);
    // Still empty, so the text handler was never evaluated as code.
    EXPECT_EQ(fired(), "");
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               errorLine("Unhandled JavaScript exception: Error: in timer", Logger::Category::js)});
}

TEST_F(WorkerTimersTest, ATimerOfADroppedContextDoesNothing) {
    // Shared with the callback, so the counter lives as long as either side needs it.
    auto called = std::make_shared<std::atomic<int>>(0);
    auto dropped = WorkerContext::make();
    dropped->queue()->sync([&] {
        dropped->install({}, [called](const auto&) {
            ++*called;
            return ScriptValue();
        });
        dropped->evaluate("setTimeout(onEnvironmentReady, 10); setTimeout(onEnvironmentReady, 0)", "late.js");
    });
    // Keeps the queue usable after the context is dropped, to run whatever the late timer might
    // leave on it.
    auto queue = dropped->queue();
    std::weak_ptr<platform::script::ScriptContext> script = dropped->scriptContext();
    // Lets the timer of 0 ms run; the one of 10 ms is still waiting.
    queue->sync([] {});
    EXPECT_EQ(*called, 1);
    // Dropped before the clock moves, so the second timer falls due with its context gone.
    dropped.reset();
    clock.advance(std::chrono::milliseconds(10));
    queue->sync([] {});
    EXPECT_EQ(*called, 1);
    // The pending timer must not have kept the script context alive.
    EXPECT_TRUE(script.expired());
}

}  // namespace
}  // namespace corvessa
