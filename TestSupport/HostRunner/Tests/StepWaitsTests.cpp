// The runners' step waits: a wait ends with its step and what it waited for at its limit or the run's
// deadline, at once on an interruption, as soon as the app shows a failure, normally when its condition
// holds; a main thread that does not come back from the loop ends the process with the step, what it waited
// for and its stack.
#include "TestSupport/HostRunner/StepWaits.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Web/MainLoop.h"
#include "TestSupport/HostRunner/RunFailure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using Clock = StepWaits::Clock;

TEST(StepWaitsTest, AWaitThatPassesItsLimitOrTheRunsDeadlineFailsWithItsStepAndWhatItWaitedFor) {
    struct Case {
        std::chrono::seconds limit;
        std::optional<std::chrono::seconds> deadlineIn;
        std::string message;
    };
    const std::vector<Case> cases{
        {1s, std::nullopt, "waited 1 s for the page's snapshot"},
        {1s, 30s, "waited 1 s for the page's snapshot"},
        {30s, 1s, "waited 1 s for the page's snapshot (the run's deadline passed)"},
        {30s, -5s, "waited 0 s for the page's snapshot (the run's deadline passed)"},
    };
    platform::web::MainLoop loop;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.message);
        std::optional<Clock::time_point> deadline;
        if (testCase.deadlineIn) deadline = Clock::now() + *testCase.deadlineIn;
        StepWaits waits({}, deadline);
        try {
            waits.wait(loop, "records", "the page's snapshot", testCase.limit, [] { return false; });
            ADD_FAILURE() << "the wait ended without a failure";
        } catch (const RunFailure& failure) {
            EXPECT_EQ(failure.step(), "records");
            EXPECT_EQ(std::string(failure.what()), testCase.message);
            EXPECT_FALSE(failure.isInterruption());
        }
    }
}

TEST(StepWaitsTest, TheConditionEndsTheWaitAndAnInterruptionFailsItAtOnce) {
    platform::web::MainLoop loop;
    bool answered = false;
    platform::dispatch::DispatchQueue::main()->async([&answered] { answered = true; });
    StepWaits waits([] { return false; }, std::nullopt);
    EXPECT_NO_THROW(waits.wait(loop, "sync", "the answer", 30s, [&] { return answered; }));

    bool signalled = false;
    platform::dispatch::DispatchQueue::main()->async([&signalled] { signalled = true; });
    StepWaits interruptible([&] { return signalled; }, std::nullopt);
    try {
        interruptible.wait(loop, "sync", "the sync's end", 600s, [] { return false; });
        ADD_FAILURE() << "the wait ended without a failure";
    } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.step(), "sync");
        EXPECT_TRUE(failure.isInterruption());
    }
}

// The app's error screen comes up while a step waits for its first tab (the boot failed): the wait ends then,
// naming what the app shows, not at its limit; a condition that holds first still ends it normally.
TEST(StepWaitsTest, AFailureTheAppShowsEndsTheWaitAsSoonAsItIsShown) {
    platform::web::MainLoop loop;
    std::optional<std::string> shown;
    StepWaits waits({}, std::nullopt);
    waits.endOnFailureShown([&] { return shown; });
    platform::dispatch::DispatchQueue::main()->async([&shown] { shown = "the app shows its error screen: \"Error\""; });
    try {
        waits.wait(loop, "first tab screen (boot)", "the shell's tabs", 600s, [] { return false; });
        ADD_FAILURE() << "the wait ended without a failure";
    } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.step(), "first tab screen (boot)");
        EXPECT_EQ(std::string(failure.what()), "the app shows its error screen: \"Error\"");
        EXPECT_TRUE(failure.isShownByTheApp());
        EXPECT_FALSE(failure.isInterruption());
    }

    EXPECT_NO_THROW(waits.wait(loop, "tab", "the screen", 30s, [] { return true; })) << "done before anything is read";
}

// A main queue block that keeps the main thread: the wait cannot end, the watchdog ends the process.
void waitWhileTheMainThreadIsKept() {
    platform::web::MainLoop loop;
    StepWaits waits({}, std::nullopt, StepWaits::Watch{30s, 1s});
    platform::dispatch::DispatchQueue::main()->async([] { std::this_thread::sleep_for(60s); });
    waits.wait(loop, "first tab screen (boot)", "the shell's tabs", 1s, [] { return false; });
    std::exit(0);
}

// Blocking work run under the watch, past its limit.
void stopThatDoesNotReturn() {
    StepWaits waits({}, std::nullopt, StepWaits::Watch{30s, 1s});
    waits.during("stop", "the server to stop", 1s, [] { std::this_thread::sleep_for(60s); });
    std::exit(0);
}

TEST(StepWaitsDeathTest, AMainThreadThatDoesNotComeBackEndsTheProcessWithTheStepWhatItWaitedForAndItsStack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(waitWhileTheMainThreadIsKept(), ::testing::ExitedWithCode(1),
                "run failed at step \"first tab screen \\(boot\\)\": the main thread has not come back for [0-9]+ s, "
                "[0-9]+ s into the wait for the shell's tabs\nthe main thread's stack:\n.*StepWaitsTests");
    EXPECT_EXIT(stopThatDoesNotReturn(), ::testing::ExitedWithCode(1),
                "run failed at step \"stop\": the main thread has not come back for [0-9]+ s, [0-9]+ s into the wait "
                "for the server to stop\nthe main thread's stack:\n");
}

}  // namespace
}  // namespace testsupport
