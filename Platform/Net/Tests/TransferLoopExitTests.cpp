// What the sessions' transfer loops do while the process exits: an exit() called on a transfer thread (by
// an observer of connection failures, which runs there) runs the exit sequence and ends the process
// cleanly; the exit's stop ends every other loop, its transfer in flight included, within the grace, and
// neither waits for nor joins the thread that ends the process.
#include "Platform/Dispatch/ProcessExit.h"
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
#include <optional>
#include <string>

namespace platform::net {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kGraceRanOut = "The exit's grace of 2 s ran out with work still running on: ";

foundation::URLRequest requestTo(const std::string& url) {
    return foundation::URLRequest(foundation::URL::fromString(url).value());
}

// Tells stderr when the statics are destroyed at exit.
struct StaticsWitness {
    ~StaticsWitness() { std::fputs("statics destroyed\n", stderr); }
};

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

}  // namespace
}  // namespace platform::net
