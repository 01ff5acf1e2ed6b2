// scripts/run's options: each is answered before anything is set up or built. A bad option exits 2 with the
// reason and the usage line on standard error; --help prints the usage and exits 0; a good one goes on to the
// build. A stand-in cmake first on the PATH tells whether the build was started. The session's commands are
// listed by the program alone (tarvelle-run --help, and `help` in the session), from their one table; the
// script's usage points there.
#include "TestSupport/HostRunner/ChildRun.h"
#include "TestSupport/HostRunner/EntrySession.h"

#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testsupport {
namespace {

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
        platform::foundation::testing::TemporaryFolder folder;
        const auto stand_ins = folder.path() / "bin";
        std::filesystem::create_directories(stand_ins);
        const auto marker = folder.path() / "cmake-ran";
        {
            std::ofstream cmake(stand_ins / "cmake");
            cmake << "#!/bin/sh\ntouch '" << marker.string() << "'\nexit 1\n";
        }
        std::filesystem::permissions(stand_ins / "cmake", std::filesystem::perms::owner_all);
        std::vector<std::string> arguments{"BUILD_DIR=" + (folder.path() / "build").string(),
                                           "PATH=" + stand_ins.string() + ":" + std::getenv("PATH"),
                                           "/bin/sh",
                                           "-c",
                                           "exec \"$0\" \"$@\" 2>&1",
                                           RUN_SCRIPT_PATH};
        arguments.insert(arguments.end(), testCase.arguments.begin(), testCase.arguments.end());
        ChildRun child("/usr/bin/env", arguments);
        EXPECT_EQ(child.wait(std::chrono::seconds(30)), testCase.status);
        EXPECT_NE(child.text().find(testCase.says), std::string::npos) << child.text();
        EXPECT_EQ(std::filesystem::exists(marker), testCase.configures);
        if (testCase.configures) continue;
        EXPECT_NE(child.text().find("usage: scripts/run"), std::string::npos) << child.text();
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "build"));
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

}  // namespace
}  // namespace testsupport
