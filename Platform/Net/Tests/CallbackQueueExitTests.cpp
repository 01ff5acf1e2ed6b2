// What a session's callback queue does while the process exits: the completion that runs finishes before
// any static object is destroyed, and the completions that wait are neither run nor destroyed.
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Dispatch/Tests/Signal.h"
#include "Platform/Net/CallbackQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace platform::net {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Tells stderr when it is destroyed: at exit for a static, with its completion for a capture.
class Witness {
public:
    explicit Witness(const char* line) : line_(line) {}
    ~Witness() { std::fputs(line_, stderr); }

private:
    const char* line_;
};

[[noreturn]] void exitWhileACompletionRuns() {
    // Registered before the queues' stop, so it runs first: the exit is stopping the layers.
    auto stopping = std::make_shared<dispatch::test::Signal>();
    dispatch::stopAtProcessExit("test layer", [stopping](std::chrono::steady_clock::time_point) {
        stopping->raise();
        return true;
    });
    // Never destroyed, as the queue of a shared session.
    auto* queue = new CallbackQueue();
    auto started = std::make_shared<dispatch::test::Signal>();
    queue->post([started, stopping] {
        started->raise();
        std::fputs(stopping->wait() ? "running completion finished\n" : "the exit never stopped\n", stderr);
    });
    auto waiting = std::make_shared<Witness>("waiting completion destroyed\n");
    queue->post([waiting] { std::fputs("waiting completion ran\n", stderr); });
    waiting.reset();
    // Made after the queue, so it is destroyed before anything the queue made at its start.
    static Witness statics("statics destroyed\n");
    if (!started->wait()) std::_Exit(3);
    std::exit(0);
}

TEST(CallbackQueueExitTest, ExitLetsTheRunningCompletionFinishFirstAndKeepsTheWaitingOnes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileACompletionRuns(), ::testing::ExitedWithCode(0),
                AllOf(HasSubstr("running completion finished\nstatics destroyed\n"),
                      Not(HasSubstr("waiting completion ran")), Not(HasSubstr("waiting completion destroyed"))));
}

}  // namespace
}  // namespace platform::net
