// What the dispatch layer does while the process exits: the exit sequence runs first, whichever thread
// ends the process, before any static object is destroyed: the drains (a writer thread writes every job
// handed over), then the stops (a block that is running finishes, no waiting block starts, the stops of
// other layers run), then the drains again; a grace that runs out is logged.
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Dispatch/Tests/Signal.h"
#include "Platform/Dispatch/WriterThread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

namespace platform::dispatch {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kGraceRanOut = "The exit's grace of 2 s ran out with work still running on: ";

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
                AllOf(HasSubstr("running block finished\nstatics destroyed\n"), Not(HasSubstr("waiting block ran")),
                      Not(HasSubstr(kGraceRanOut))));
}

[[noreturn]] void exitAfterRegisteringAStop() {
    static ExitWitness witness;
    // Registered after the witness was made, so an exit handler of its own would run before the
    // witness is destroyed, but after the statics made later.
    stopAtProcessExit("test layer", [](std::chrono::steady_clock::time_point deadline) {
        const bool ahead = deadline > std::chrono::steady_clock::now();
        std::fputs(ahead ? "stop ran with time to finish\n" : "stop ran late\n", stderr);
        return true;
    });
    static ExitWitness later;
    std::exit(0);
}

TEST(DispatchExitTest, AnExitStopRunsBeforeAnyStaticObjectIsDestroyed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitAfterRegisteringAStop(), ::testing::ExitedWithCode(0),
                HasSubstr("stop ran with time to finish\nstatics destroyed\nstatics destroyed\n"));
}

// The threads that may end the process.
enum class ExitingThread { main, worker, stranger };

// Tells stderr its own line when destroyed at exit.
struct NamedWitness {
    const char* line;
    ~NamedWitness() { std::fputs(line, stderr); }
};

// Ends the process from `thread`; never returns. On the main thread and a worker of ours the exit starts
// with the sequence even before the statics made last: a witness is made just before it. A thread that
// never ran code of ours counts on statics made before the layer's threads started.
[[noreturn]] void exitFrom(ExitingThread thread) {
    switch (thread) {
        case ExitingThread::main: {
            static NamedWitness late{"late static destroyed\n"};
            std::exit(0);
        }
        case ExitingThread::worker: {
            auto made = std::make_shared<test::Signal>();
            DispatchQueue::global()->async([made] {
                if (!made->wait()) std::_Exit(3);
                std::exit(0);
            });
            static NamedWitness late{"late static destroyed\n"};
            made->raise();
            break;
        }
        case ExitingThread::stranger: std::thread([] { std::exit(0); }).join(); break;
    }
    for (;;) ::pause();
}

// A writer that is never destroyed holds a slow job and one behind it; a stop hands it one more.
[[noreturn]] void exitWithWritesHandedOver(ExitingThread thread) {
    static NamedWitness early{"early static destroyed\n"};
    auto* writer = new WriterThread();
    auto started = std::make_shared<test::Signal>();
    writer->post([started] {
        started->raise();
        std::this_thread::sleep_for(200ms);
        std::fputs("slow job ran\n", stderr);
    });
    writer->post([] { std::fputs("next job ran\n", stderr); });
    stopAtProcessExit("test layer", [writer](std::chrono::steady_clock::time_point) {
        std::fputs("stop ran\n", stderr);
        writer->post([] { std::fputs("job of the stop ran\n", stderr); });
        return true;
    });
    if (!started->wait()) std::_Exit(3);
    exitFrom(thread);
}

TEST(DispatchExitTest, WhicheverThreadExitsTheDrainsRunThenTheStopsThenTheDrainsAgainBeforeTheStatics) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string sequence = "slow job ran\nnext job ran\nstop ran\njob of the stop ran\n";
    const std::tuple<const char*, ExitingThread, std::string> cases[] = {
        {"the main thread", ExitingThread::main, "late static destroyed\nearly static destroyed\n"},
        {"a worker of the pool", ExitingThread::worker, "late static destroyed\nearly static destroyed\n"},
        {"a thread that never ran code of ours", ExitingThread::stranger, "early static destroyed\n"}};
    for (const auto& [name, thread, statics] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(exitWithWritesHandedOver(thread), ::testing::ExitedWithCode(0),
                    AllOf(HasSubstr(sequence + statics), Not(HasSubstr(kGraceRanOut))));
    }
}

[[noreturn]] void exitWhileABlockNeverEnds() {
    static ExitWitness witness;
    auto started = std::make_shared<test::Signal>();
    DispatchQueue::global()->async([started] {
        started->raise();
        for (;;) ::pause();
    });
    if (!started->wait()) std::_Exit(3);
    std::exit(0);
}

TEST(DispatchExitTest, ABlockThatOutlastsTheGraceIsLoggedAndLeftRunning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileABlockNeverEnds(), ::testing::ExitedWithCode(0),
                HasSubstr(std::string(kGraceRanOut) +
                          "worker pool. That work is left to end with the process.\nstatics destroyed\n"));
}

}  // namespace
}  // namespace platform::dispatch
