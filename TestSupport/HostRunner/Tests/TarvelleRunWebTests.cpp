// tarvelle-run as a program in child processes. Under scripts/headless, as scripts/run runs it: Ctrl-C
// typed in the run's terminal, and SIGTERM sent to the script alone, end the run with its failing step,
// the error screen's dump and the log's tail, the server stopped and exit status 1, and nothing of the
// run (the runner, the display server) is left running.
#include "TestSupport/HostRunner/ChildRun.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <regex>

namespace testsupport {
namespace {

// Whether a TCP connection to 127.0.0.1:`port` is accepted.
bool accepts(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// The command lines of the running processes that name `text`.
std::vector<std::string> processesNaming(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        auto line = testing::readFile(entry.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) != std::string::npos) found.push_back(entry.path().filename().string() + ": " + line);
    }
    return found;
}

TEST(TarvelleRunWebTest, CtrlCInTheTerminalOrSigtermToTheScriptEndsTheRunWithItsStepAndLeavesNothingRunning) {
    struct Case {
        const char* name;
        bool typed;  // Ctrl-C typed on the terminal, else SIGTERM to the script's process only
    };
    const testing::TestDeadline deadline;
    for (const auto& signal : {Case{"Ctrl-C", true}, Case{"SIGTERM", false}}) {
        SCOPED_TRACE(signal.name);
        testing::RunFolder folder;
        const auto runFolder = (folder.path() / "run").string();
        // The display's files go to the test's folder too, so that a display server left behind is found.
        ChildRun child("/usr/bin/env",
                       {"TMPDIR=" + folder.path().string(), HEADLESS_PATH, TARVELLE_RUN_PATH, "--run-folder", runFolder,
                        "--records", "600"},
                       ChildRun::Output::terminal);
        ASSERT_TRUE(child.waitForLine("screen: ", deadline.left())) << child.text();
        const int port = std::stoi(testing::readFile(folder.path() / "run" / "port"));
        EXPECT_TRUE(accepts(port));

        if (signal.typed) {
            child.type("\x03");
        } else {
            child.signal(SIGTERM);
        }
        EXPECT_EQ(child.wait(deadline.left()), 1);
        const auto& text = child.text();
        EXPECT_TRUE(std::regex_search(text, std::regex("run failed at step \"[^\"]+\": interrupted by a signal\r?\n"
                                                       "screen:\r?\nWindow 390x844\r?\n  AppTabBarController")))
            << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("\nlog tail:\r?\n  \\[Tarvelle/"))) << text;
        EXPECT_EQ(text.find("summary: "), std::string::npos) << text;
        EXPECT_FALSE(accepts(port));
        EXPECT_EQ(processesNaming(folder.path().string()), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace testsupport
