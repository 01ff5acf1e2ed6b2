// scripts/run before its runner starts. Its options: each is answered before anything is set up or built. A bad
// option exits 2 with the reason and the usage line on standard error; --help prints the usage and exits 0; a
// good one goes on to the build. The session's commands are listed by the program alone (tarvelle-run --help,
// and `help` in the session), from their one table; the script's usage points there. Its run folder: a second
// run in a folder that a run holds stops at once, before any setup or build, naming the holder and how to run
// beside it, and the folder is free again once its holder was killed. Its build off a terminal: a line at each
// tenth of the steps; on a terminal, Ctrl-C ends its line and says it stopped; a first build is said to take a
// few minutes only when it is one. Ctrl-C during the setup or the configuring says what stopped at the margin.
// Stand-ins first on the PATH (cmake, dpkg-query, which the setup asks) tell whether the setup and the build
// were started, and play the build.
#include "TestSupport/HostRunner/ChildRun.h"
#include "TestSupport/HostRunner/EntrySession.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"
#include "TestSupport/HostRunner/Tests/TerminalScreen.h"

#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace testsupport {
namespace {

// A scratch folder with a build folder (build/, not made) and a folder of stand-in commands for scripts/run.
class RunScript {
public:
    RunScript() { std::filesystem::create_directories(standIns()); }

    std::filesystem::path standIns() const { return folder_.path() / "bin"; }
    std::filesystem::path buildFolder() const { return folder_.path() / "build"; }
    std::filesystem::path marker(const std::string& name) const { return folder_.path() / name; }

    // A stand-in `name` first on the PATH that runs the shell script `body`.
    void standIn(const std::string& name, const std::string& body) const {
        {
            std::ofstream script(standIns() / name);
            script << "#!/bin/sh\n" << body;
        }
        std::filesystem::permissions(standIns() / name, std::filesystem::perms::owner_all);
    }

    // scripts/run with `arguments`, its standard error on its standard output (a pipe, or a terminal).
    ChildRun start(const std::vector<std::string>& arguments, ChildRun::Output output = ChildRun::Output::pipe) const {
        std::vector<std::string> command{"BUILD_DIR=" + buildFolder().string(),
                                          "PATH=" + standIns().string() + ":" + std::getenv("PATH"),
                                          "/bin/sh",
                                          "-c",
                                          "exec \"$0\" \"$@\" 2>&1",
                                          RUN_SCRIPT_PATH};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return ChildRun("/usr/bin/env", command, output);
    }

private:
    platform::foundation::testing::TemporaryFolder folder_;
};

TEST(RunScriptTest, OptionsAreAnsweredBeforeAnySetupOrBuild) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
        bool configures = false;  // set up, then the (stand-in) build started
    };
    const std::vector<Case> cases{
        {{"--help"}, 0, "--records N    records per object type"},
        {{"--bogus"}, 2, "scripts/run: unknown option \"--bogus\""},
        {{"--records"}, 2, "scripts/run: --records takes a whole number from 1 to 1,000,000"},
        {{"--records", "abc"}, 2, "--records takes a whole number from 1 to 1,000,000, not \"abc\""},
        {{"--records", "0"}, 2, "not \"0\""},
        {{"--records", "-3"}, 2, "not \"-3\""},
        {{"--records", "1000001"}, 2, "not \"1000001\""},
        {{"--fresh", "--records", "99999999999999999999"}, 2, "not \"99999999999999999999\""},
        // A good one reaches the build: the stand-in cmake runs and fails it.
        {{"--records", "0007", "--verbose"}, 1, "scripts/run: configuring the build failed", true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.front() + (testCase.arguments.size() > 1 ? " " + testCase.arguments[1] : ""));
        RunScript run;
        run.standIn("cmake", "touch '" + run.marker("cmake-ran").string() + "'\nexit 1\n");
        auto child = run.start(testCase.arguments);
        EXPECT_EQ(child.wait(std::chrono::seconds(30)), testCase.status);
        EXPECT_NE(child.text().find(testCase.says), std::string::npos) << child.text();
        EXPECT_EQ(std::filesystem::exists(run.marker("cmake-ran")), testCase.configures);
        if (testCase.configures) continue;
        EXPECT_NE(child.text().find("usage: scripts/run"), std::string::npos) << child.text();
        EXPECT_FALSE(std::filesystem::exists(run.buildFolder()));
    }
}

TEST(RunScriptTest, TheSessionsCommandsAreListedByTheProgramFromTheirOneTable) {
    ChildRun program(TARVELLE_RUN_PATH, {"--help"});
    EXPECT_EQ(program.wait(std::chrono::seconds(30)), 0);
    const auto& usage = program.text();
    EXPECT_NE(usage.find("usage: tarvelle-run --run-folder DIR"), std::string::npos) << usage;
    const auto commands = usage.find("the commands of --interactive:\n");
    ASSERT_NE(commands, std::string::npos) << usage;
    EXPECT_EQ(usage.substr(commands + std::string("the commands of --interactive:\n").size()), sessionCommandsHelp());
    for (const char* line : {"  edit FIELD VALUE ", "  server stop|start ", "  help ", "  quit "}) {
        EXPECT_NE(sessionCommandsHelp().find(line), std::string::npos) << line;
    }

    ChildRun script("/bin/sh", {"-c", "exec \"$0\" --help 2>&1", RUN_SCRIPT_PATH});
    EXPECT_EQ(script.wait(std::chrono::seconds(30)), 0);
    EXPECT_NE(script.text().find("`help` lists them"), std::string::npos) << script.text();
    EXPECT_EQ(script.text().find("edit FIELD VALUE"), std::string::npos) << "one list, the program's\n"
                                                                          << script.text();
}

// What a second run says of the run folder's holder: its pid, and another build folder to run beside it, with
// what it builds there (no time: with the shared compiler cache it may take seconds).
void expectRefusedNaming(ChildRun& second, const RunScript& run, pid_t holder) {
    EXPECT_EQ(second.wait(std::chrono::seconds(30)), 1);
    const auto runFolder = (run.buildFolder() / "run").string();
    EXPECT_NE(second.text().find("scripts/run: another run (pid " + std::to_string(holder) + ") uses the run folder " +
                                 runFolder + "; "),
              std::string::npos)
        << second.text();
    EXPECT_TRUE(std::regex_search(
        second.text(), std::regex("in a build folder of its own, where it builds tarvelle-run and the libraries it "
                                  "loads first: BUILD_DIR=\\S+ scripts/run\n")))
        << second.text();
    EXPECT_EQ(second.text().find("minutes"), std::string::npos) << second.text();
}

TEST(RunScriptTest, ASecondRunInAHeldRunFolderStopsAtOnceNamingItsHolderUntilTheHolderIsKilled) {
    RunScript run;
    const auto runFolder = run.buildFolder() / "run";
    // The setup's package query and the build, each leaving a mark; the build waits.
    run.standIn("dpkg-query", "touch '" + run.marker("setup-ran").string() + "'\necho 'install ok installed'\n");
    run.standIn("cmake", "touch '" + run.marker("cmake-ran").string() + "'\n[ \"$1\" = --build ] || exit 0\necho $$ >'" +
                             run.marker("build-pid").string() + "'\necho '[1/9] Building CXX object a.o'\nexec sleep 60\n");

    {
        // A run of the folder as the runner holds it: this process, its pid in the lock file.
        std::filesystem::create_directories(runFolder);
        const int held = ::open((runFolder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        const auto pid = std::to_string(::getpid()) + "\n";
        ASSERT_EQ(::write(held, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
        for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--fresh"}}) {
            auto second = run.start(arguments);
            expectRefusedNaming(second, run, ::getpid());
        }
        EXPECT_FALSE(std::filesystem::exists(run.marker("setup-ran")));
        EXPECT_FALSE(std::filesystem::exists(run.marker("cmake-ran")));
        ::close(held);
    }

    // A run that holds the folder while it builds; a second is refused, naming it; killed, it leaves the
    // folder free (once the build it started has ended too).
    auto first = run.start({});
    ASSERT_TRUE(first.waitForText("rebuilding tarvelle-run: 9 steps", std::chrono::seconds(30))) << first.text();
    EXPECT_TRUE(std::filesystem::exists(run.marker("setup-ran")));
    {
        auto second = run.start({"--fresh"});
        expectRefusedNaming(second, run, first.pid());
    }
    first.signal(SIGKILL);
    ::kill(std::stoi(testing::readFile(run.marker("build-pid"))), SIGKILL);
    EXPECT_EQ(first.wait(std::chrono::seconds(30)), -SIGKILL);
    std::filesystem::remove(run.marker("cmake-ran"));
    run.standIn("cmake", "touch '" + run.marker("cmake-ran").string() + "'\nexit 1\n");
    auto next = run.start({});
    EXPECT_EQ(next.wait(std::chrono::seconds(30)), 1);
    EXPECT_NE(next.text().find("scripts/run: configuring the build failed"), std::string::npos) << next.text();
    EXPECT_TRUE(std::filesystem::exists(run.marker("cmake-ran")));
}

// Off a terminal the build shows its progress as a line at each tenth of its steps, with the time so far (no
// line rewritten in place); its failure prints the lines that were not progress.
TEST(RunScriptTest, OffATerminalTheBuildPrintsALineAtEachTenthOfItsSteps) {
    RunScript run;
    run.standIn("cmake",
                "[ \"$1\" = --build ] || exit 0\n"
                "i=1\nwhile [ $i -le 30 ]; do echo \"[$i/30] Building CXX object o$i.o\"; i=$((i + 1)); done\n"
                "echo 'FAILED: o30.o'\nexit 1\n");
    auto child = run.start({});
    EXPECT_EQ(child.wait(std::chrono::seconds(30)), 1);
    const auto& text = child.text();
    std::vector<std::string> steps;
    const std::regex progress("\n  building: step (\\d+) of 30 \\(\\d+s\\)(?=\n)");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), progress); match != std::sregex_iterator();
         ++match) {
        steps.push_back((*match)[1]);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"3", "6", "9", "12", "15", "18", "21", "24", "27"})) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    EXPECT_NE(text.find("rebuilding tarvelle-run: 30 steps\n"), std::string::npos) << text;
    EXPECT_NE(text.find("FAILED: o30.o\nscripts/run: the build failed\n"), std::string::npos) << text;
}

// Ctrl-C on the terminal during the build ends the build's line in place and says that the build stopped,
// with exit 130 (not a death by the signal that leaves the terminal on the progress line).
TEST(RunScriptTest, CtrlCDuringTheBuildEndsItsLineAndSaysTheBuildStopped) {
    RunScript run;
    run.standIn("cmake",
                "[ \"$1\" = --build ] || exit 0\n"
                "echo '[1/30] Building CXX object o1.o'\necho '[2/30] Building CXX object o2.o'\nexec sleep 60\n");
    auto child = run.start({}, ChildRun::Output::terminal);
    ASSERT_TRUE(child.waitForShown("building: step 2 of 30", std::chrono::seconds(30))) << child.text();
    child.type("\x03");
    EXPECT_EQ(child.wait(std::chrono::seconds(30)), 130) << child.text();
    EXPECT_TRUE(std::regex_search(child.text(), std::regex("building: step 2 of 30(\\^C)?\r?\n"
                                                           "scripts/run: the build stopped \\(Ctrl-C\\)\r?\n$")))
        << child.text();
}

// The build's announcement says that a first build takes a few minutes only when it is one: no build made in
// the build folder yet (its run folder alone may be there), not when the compiler cache or an earlier build
// make it short.
TEST(RunScriptTest, TheBuildSaysAFirstBuildTakesAFewMinutesOnlyWhenThereIsNoBuildYet) {
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "a build folder" : "no build yet");
        RunScript run;
        if (built) {
            std::filesystem::create_directories(run.buildFolder());
            std::ofstream(run.buildFolder() / "build.ninja") << "";
        }
        run.standIn("cmake", "[ \"$1\" = --build ] || exit 0\necho '[1/271] Building CXX object o1.o'\nexit 1\n");
        auto child = run.start({});
        EXPECT_EQ(child.wait(std::chrono::seconds(30)), 1);
        const std::string announced = "building tarvelle-run and the libraries it loads, 271 steps";
        EXPECT_NE(child.text().find(announced + (built ? "\n" : " (a first build takes a few minutes)\n")),
                  std::string::npos)
            << child.text();
    }
}

// Ctrl-C on the terminal during the setup or the build's configuring: the line that says what stopped starts
// at the margin, in place of the terminal's "^C".
TEST(RunScriptTest, CtrlCDuringTheSetupOrTheConfiguringSaysWhatStoppedAtTheMargin) {
    struct Case {
        const char* stage;
        const char* standIn;
        const char* body;
    };
    const std::vector<Case> cases{
        {"the setup", "dpkg-query", "exec sleep 60\n"},
        {"configuring the build", "cmake", "exec sleep 60\n"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.stage);
        RunScript run;
        run.standIn("dpkg-query", "echo 'install ok installed'\n");
        run.standIn(testCase.standIn, std::string("touch '") + run.marker("started").string() + "'\n" + testCase.body);
        auto child = run.start({}, ChildRun::Output::terminal);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(run.marker("started")) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        child.type("\x03");
        EXPECT_EQ(child.wait(std::chrono::seconds(30)), 130) << child.text();
        testing::TerminalScreen screen(ChildRun::kColumns);
        screen.write(child.text());
        ASSERT_FALSE(screen.shownRows().empty()) << child.text();
        EXPECT_EQ(screen.shownRows().back(), std::string("scripts/run: ") + testCase.stage + " stopped (Ctrl-C)")
            << child.text();
    }
}

}  // namespace
}  // namespace testsupport
