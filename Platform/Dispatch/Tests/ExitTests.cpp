// What the dispatch layer does while the process exits: a block that is running finishes before any
// static object is destroyed, no waiting block starts, and the exit stops of other layers run first too.
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Dispatch/Tests/Signal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform::dispatch {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Tells stderr when the statics are destroyed at exit.
struct ExitWitness {
    ~ExitWitness() { std::fputs("statics destroyed\n", stderr); }
};

[[noreturn]] void exitWhileABlockRuns() {
    auto queue = DispatchQueue::makeSerial("com.quorvane.test.exit");
    test::Signal started;
    queue->async([&started] {
        started.raise();
        std::this_thread::sleep_for(200ms);
        std::fputs("running block finished\n", stderr);
    });
    queue->async([] { std::fputs("waiting block ran\n", stderr); });
    // Made after the worker pool, so an exit handler registered with the pool would run after its
    // destructor.
    static ExitWitness witness;
    started.wait();
    std::exit(0);
}

TEST(DispatchExitTest, ExitLetsTheRunningBlockFinishFirstAndStartsNoOther) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileABlockRuns(), ::testing::ExitedWithCode(0),
                AllOf(HasSubstr("running block finished\nstatics destroyed\n"), Not(HasSubstr("waiting block ran"))));
}

[[noreturn]] void exitAfterRegisteringAStop() {
    static ExitWitness witness;
    // Registered after the witness was made, so an exit handler of its own would run before the
    // witness is destroyed, but after the statics made later.
    atProcessExit([](std::chrono::steady_clock::time_point deadline) {
        const bool ahead = deadline > std::chrono::steady_clock::now();
        std::fputs(ahead ? "stop ran with time to finish\n" : "stop ran late\n", stderr);
    });
    static ExitWitness later;
    std::exit(0);
}

TEST(DispatchExitTest, AnExitStopRunsBeforeAnyStaticObjectIsDestroyed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitAfterRegisteringAStop(), ::testing::ExitedWithCode(0),
                HasSubstr("stop ran with time to finish\nstatics destroyed\nstatics destroyed\n"));
}

}  // namespace
}  // namespace platform::dispatch
