// What the sessions' transfer loops do while the process exits: an exit() called on a transfer thread (by
// an observer of connection failures, which runs there) runs the exit sequence and ends the process
// cleanly; the exit's stop ends every other loop, its transfer in flight included, within the grace, and
// neither waits for nor joins the thread that ends the process; a session made after that stop starts
// stopped, with no thread of its own that nobody would join.
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Dispatch/Tests/ExitWitnesses.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/ConnectionFailures.h"
#include "Platform/Net/Tests/TestServer.h"
#include "Platform/Net/URLSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

namespace platform::net {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

using dispatch::testing::kGraceRanOut;
using dispatch::testing::StaticsWitness;

foundation::URLRequest requestTo(const std::string& url) {
    return foundation::URLRequest(foundation::URL::fromString(url).value());
}

[[noreturn]] void exitFromATransferThread() {
    static std::optional<dispatch::ExitDrainRegistration> drain;
    drain = dispatch::drainAtProcessExit([] { std::fputs("drain ran\n", stderr); });
    static auto* server = new tests::TestServer();  // never destroyed
    auto waiting = URLSession::make();
    waiting->dataTask(requestTo(server->url("/slow")), [](foundation::Result<Response>) {
        std::fputs("the slow request was answered\n", stderr);
    });
    if (!server->waitForSlowRequests(1)) std::_Exit(3);
    static StaticsWitness witness;
    addConnectionFailureObserver([](const foundation::URL&) { std::exit(0); });
    auto refused = URLSession::make();
    refused->dataTask(requestTo("http://127.0.0.1:" + std::to_string(tests::closedPort()) + "/"),
                      [](foundation::Result<Response>) {});
    for (;;) ::pause();
}

// Run ten times: the order in which the exit meets the loops is the threads' own.
TEST(TransferLoopExitTest, AnExitOnATransferThreadRunsTheSequenceAndStopsTheOtherLoopsInTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 10; ++run) {
        EXPECT_EXIT(exitFromATransferThread(), ::testing::ExitedWithCode(0),
                    AllOf(HasSubstr("drain ran\ndrain ran\nstatics destroyed\n"), Not(HasSubstr(kGraceRanOut)),
                          Not(HasSubstr("the slow request was answered"))))
            << "run " << run;
    }
}

// The threads of this process.
long threadCount() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

// A drain of the exit's last round (after the stops) makes a session and starts a task on it.
[[noreturn]] void makeASessionAfterTheExitsStop() {
    static std::optional<dispatch::ExitDrainRegistration> drain;
    drain = dispatch::drainAtProcessExit([] {
        static int round = 0;
        if (++round < 2) return;
        const auto before = threadCount();
        const auto session = URLSession::make();
        const auto after = threadCount();
        session->dataTask(requestTo("http://127.0.0.1:" + std::to_string(tests::closedPort()) + "/"),
                          [](foundation::Result<Response>) {});
        std::fprintf(stderr, "threads made: %ld\n", after - before);
    });
    URLSession::make();  // the first loop registers the exit's stop
    std::exit(0);
}

TEST(TransferLoopExitTest, ASessionMadeAfterTheExitsStopStartsStoppedWithNoThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(makeASessionAfterTheExitsStop(), ::testing::ExitedWithCode(0),
                HasSubstr("threads made: 0\n"));
}

}  // namespace
}  // namespace platform::net
