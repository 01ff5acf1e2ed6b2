// What the dispatch layer does while the process exits: the exit sequence runs first, whichever thread
// ends the process, before any static object is destroyed: a round of the drains (each drain, then every
// writer thread's jobs), then the stops (a block that is running finishes, no waiting block starts, the
// stops of other layers run), then a round again; a grace that runs out is logged. The drains find the
// thread-local objects they use (a date's formats among them) and the crypto library whole, and a job
// handed to a writer once the exit has begun runs before its caller goes on. Outside the exit, a round runs
// every drain registered and waits for the writers.
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Dispatch/Tests/ExitWitnesses.h"
#include "Platform/Dispatch/Tests/Signal.h"
#include "Platform/Dispatch/WriterThread.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/DateFormat.h"
#include "Platform/Foundation/TimeZone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/crypto.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace platform::dispatch {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

using testing::kGraceRanOut;
using testing::StaticsWitness;

// Registers `drain` for the rest of the process (a child's). The registrations are held by a static made
// before the first of them, so that they are removed after the sequence, whichever thread exits.
void drainForTheProcess(ExitDrain drain) {
    static std::vector<ExitDrainRegistration> kept;
    kept.push_back(drainAtProcessExit(std::move(drain)));
}

// Raised by the first round of the exit's drains, before any writer is waited for: the exit has begun.
std::shared_ptr<test::Signal> exitBegins() {
    auto begun = std::make_shared<test::Signal>();
    drainForTheProcess([begun] { begun->raise(); });
    return begun;
}

// Raised by the first stop, once the worker pool takes no more tasks.
std::shared_ptr<test::Signal> exitStops() {
    auto stopping = std::make_shared<test::Signal>();
    stopAtProcessExit("test layer", [stopping](std::chrono::steady_clock::time_point) {
        stopping->raise();
        return true;
    });
    return stopping;
}

[[noreturn]] void exitWhileABlockRuns() {
    const auto stopping = exitStops();
    auto queue = DispatchQueue::makeSerial("com.quorvane.test.exit");
    test::Signal started;
    queue->async([&started, stopping] {
        started.raise();
        std::fputs(stopping->wait() ? "running block finished\n" : "the exit never stopped the pool\n", stderr);
    });
    queue->async([] { std::fputs("waiting block ran\n", stderr); });
    // Made after the worker pool, so an exit handler registered with the pool would run after its
    // destructor.
    static StaticsWitness witness;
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
    static StaticsWitness witness;
    // Registered after the witness was made, so an exit handler of its own would run before the
    // witness is destroyed, but after the statics made later.
    stopAtProcessExit("test layer", [](std::chrono::steady_clock::time_point deadline) {
        const bool ahead = deadline > std::chrono::steady_clock::now();
        std::fputs(ahead ? "stop ran with time to finish\n" : "stop ran late\n", stderr);
        return true;
    });
    static StaticsWitness later;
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

// Ends the process from `thread`, after `beforeExit` ran there; never returns. On the main thread and a
// worker of ours the exit starts with the sequence even before the statics made last: a witness is made
// just before it. A thread that never ran code of ours counts on statics made before the layer's threads
// started.
[[noreturn]] void exitFrom(ExitingThread thread, void (*beforeExit)() = [] {}) {
    switch (thread) {
        case ExitingThread::main: {
            static NamedWitness late{"late static destroyed\n"};
            beforeExit();
            std::exit(0);
        }
        case ExitingThread::worker: {
            auto made = std::make_shared<test::Signal>();
            DispatchQueue::global()->async([made, beforeExit] {
                if (!made->wait()) std::_Exit(3);
                beforeExit();
                std::exit(0);
            });
            static NamedWitness late{"late static destroyed\n"};
            made->raise();
            break;
        }
        case ExitingThread::stranger:
            std::thread([beforeExit] {
                beforeExit();
                std::exit(0);
            }).join();
            break;
    }
    for (;;) ::pause();
}

const std::tuple<const char*, ExitingThread> kExitingThreads[] = {
    {"the main thread", ExitingThread::main},
    {"a worker of the pool", ExitingThread::worker},
    {"a thread that never ran code of ours", ExitingThread::stranger}};

// A writer that is never destroyed holds a job that runs until the exit has begun and one behind it; a
// stop hands it one more.
[[noreturn]] void exitWithWritesHandedOver(ExitingThread thread) {
    static NamedWitness early{"early static destroyed\n"};
    const auto begun = exitBegins();
    auto* writer = new WriterThread();
    auto started = std::make_shared<test::Signal>();
    writer->post([started, begun] {
        started->raise();
        std::fputs(begun->wait() ? "slow job ran\n" : "the exit never began\n", stderr);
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
    const std::string late = "late static destroyed\n", early = "early static destroyed\n";
    for (const auto& [name, thread] : kExitingThreads) {
        SCOPED_TRACE(name);
        const auto statics = thread == ExitingThread::stranger ? early : late + early;
        EXPECT_EXIT(exitWithWritesHandedOver(thread), ::testing::ExitedWithCode(0),
                    AllOf(HasSubstr(sequence + statics), Not(HasSubstr(kGraceRanOut))));
    }
}


// Tells its cache's state and a date, formatted through the foundation layer's per-thread formats.
void tellThreadLocals() {
    std::fprintf(stderr, "%s\n", testing::threadCache.state());
    const auto day = foundation::formatDate(foundation::Date::fromSecondsSince1970(86'400), "yyyy-MM-dd",
                                            foundation::TimeZone::utc(), "en_US");
    std::fputs((day + "\n").c_str(), stderr);
}

// The exiting thread makes its cache and its date formats (and tells them) after its exit watch, so exit()
// destroys them first; a drain that uses its own thread's then must not find them destroyed.
[[noreturn]] void exitWithADrainReadingAThreadLocal(ExitingThread thread) {
    drainForTheProcess(tellThreadLocals);
    exitFrom(thread, tellThreadLocals);
}

TEST(DispatchExitTest, ADrainFindsTheThreadLocalsItUsesWholeWhicheverThreadExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string told = "cache whole\n1970-01-02\n";
    for (const auto& [name, thread] : kExitingThreads) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(exitWithADrainReadingAThreadLocal(thread), ::testing::ExitedWithCode(0),
                    AllOf(HasSubstr(told + told + told), Not(HasSubstr("cache destroyed"))));
    }
}

// Whether the crypto library has not torn itself down: once it has, starting it fails.
const char* cryptoLibraryState() {
    return OPENSSL_init_crypto(0, nullptr) == 1 ? "crypto library whole\n"
                                                                     : "crypto library ended\n";
}

// The sequence's exit handler is registered (a drain, a writer's thread) before the crypto library is
// first used, as when the first seal of a cache's entry runs on its writer: a library that registered its
// own exit handler then would end before the drains run.
[[noreturn]] void exitWithTheCryptoLibraryStartedLast(ExitingThread thread) {
    drainForTheProcess([] { std::fputs(cryptoLibraryState(), stderr); });
    static auto* writer = new WriterThread();  // never destroyed
    writer->waitFor(writer->post([] {
        if (OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr) != 1) {
            std::_Exit(3);
        }
    }));
    exitFrom(thread);
}

TEST(DispatchExitTest, TheCryptoLibraryEndsAfterTheDrainsThoughItStartedAfterTheExitHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& [name, thread] : kExitingThreads) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(exitWithTheCryptoLibraryStartedLast(thread), ::testing::ExitedWithCode(0),
                    AllOf(HasSubstr("crypto library whole\ncrypto library whole\n"),
                          Not(HasSubstr("crypto library ended"))));
    }
}

// The system call `thread` is blocked in, as /proc shows it ("running" when it is in none, "" once gone).
std::string systemCallOf(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string call;
    in >> call;
    return call;
}

// Hands a job to a writer from its destructor, as a static object destroyed after the exit's last round
// may. The job ends once its caller (the exiting thread, the main one) is seen blocked, waiting for it: a
// hand-over after the exit began returns only once its job ran.
struct LateHandOver {
    WriterThread* writer;
    ~LateHandOver() {
        writer->post([] {
            const auto futex = std::to_string(SYS_futex);
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (systemCallOf(::getpid()) != futex && std::chrono::steady_clock::now() < bound) {
                std::this_thread::yield();
            }
            std::fputs(systemCallOf(::getpid()) == futex ? "late job ran while its caller waited\n"
                                                         : "late job ran, its caller never waited\n",
                       stderr);
        });
        std::fputs("late job handed over\n", stderr);
    }
};

[[noreturn]] void exitThenHandOverFromAStatic() {
    auto* writer = new WriterThread();
    writer->waitFor(writer->post([] {}));
    static StaticsWitness madeBefore;
    static LateHandOver late{writer};
    std::exit(0);
}

TEST(DispatchExitTest, AJobHandedOverAfterTheExitBeganRunsBeforeItsCallerGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitThenHandOverFromAStatic(), ::testing::ExitedWithCode(0),
                HasSubstr("late job ran while its caller waited\nlate job handed over\nstatics destroyed\n"));
}

[[noreturn]] void exitWhileABlockNeverEnds() {
    static StaticsWitness witness;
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

// A round outside the exit (a host entering the background): every drain registered runs, then the round
// waits for what the writers were handed, also what a drain handed over.
TEST(DrainRoundTest, ARoundRunsEveryDrainThenWaitsForTheWriters) {
    WriterThread writer;
    auto drained = std::make_shared<test::Signal>();
    std::atomic<bool> written{false};
    // The job waits for the round's drain, so only a round that waits for the writers after its drains
    // sees it done.
    writer.post([drained, &written] {
        if (drained->wait()) written = true;
    });
    int runs = 0;
    auto registration = drainAtProcessExit([&] {
        ++runs;
        drained->raise();
    });
    runDrains();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(written);
    runDrains();
    EXPECT_EQ(runs, 2);
    registration = {};
    runDrains();
    EXPECT_EQ(runs, 2) << "a drain whose registration is gone does not run";
}

// Destroying a registration while its drain runs on another thread returns only after that run: whatever
// the drain uses may be destroyed right after.
TEST(DrainRoundTest, ARegistrationDestroyedWhileItsDrainRunsWaitsForThatRun) {
    test::Signal running, release;
    std::atomic<bool> drainEnded{false};
    auto registration = drainAtProcessExit([&] {
        running.raise();
        release.wait();
        drainEnded = true;
    });
    std::thread round([] { runDrains(); });
    ASSERT_TRUE(running.wait());
    std::atomic<pid_t> removerId{0};
    std::atomic<bool> removed{false}, endedBeforeRemoval{false};
    std::thread remover([&] {
        removerId = ::gettid();
        registration = {};
        endedBeforeRemoval = drainEnded.load();
        removed = true;
    });
    const auto futex = std::to_string(SYS_futex);
    while (!removed && (removerId == 0 || systemCallOf(removerId) != futex)) std::this_thread::yield();
    EXPECT_FALSE(removed) << "the removal returned while its drain ran";
    release.raise();
    remover.join();
    round.join();
    EXPECT_TRUE(endedBeforeRemoval);
}

}  // namespace
}  // namespace platform::dispatch
