// Every test program runs in a scratch folder of its own: its temporary folder and default data root are
// in it, and the folder is gone, with what the program wrote there, once the program has ended.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace testsupport {
namespace {

constexpr const char* kChildVariable = "TEST_SCRATCH_CHILD";

// Runs this test again in a child program of its own (no inherited scratch) and returns what it printed.
std::string runAsChild() {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::unsetenv("TESSALINE_TEST_SCRATCH");
        ::unsetenv("TESSALINE_DATA_ROOT");
        ::setenv(kChildVariable, "1", 1);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = "--gtest_filter=" + std::string(test->test_suite_name()) + "." + test->name();
        ::execl("/proc/self/exe", "TestScratchTests", filter.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, count);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
}

TEST(TestScratchTest, EachTestProgramHasAFreshScratchFolderThatGoesWithIt) {
    const char* scratch = std::getenv("TESSALINE_TEST_SCRATCH");
    ASSERT_NE(scratch, nullptr);
    const std::filesystem::path folder(scratch);
    EXPECT_EQ(std::filesystem::temp_directory_path(), folder / "tmp");
    ASSERT_NE(std::getenv("TESSALINE_DATA_ROOT"), nullptr);
    EXPECT_EQ(std::filesystem::path(std::getenv("TESSALINE_DATA_ROOT")), folder / "data");

    if (std::getenv(kChildVariable)) {
        std::filesystem::create_directories(folder / "data" / "Logs");
        std::ofstream(folder / "data" / "Logs" / "late.log") << "written on the way out\n";
        std::ofstream(folder / "tmp" / "left.txt") << "left by a test\n";
        std::cout << "scratch: " << folder.string() << std::endl;
        return;
    }
    const auto output = runAsChild();
    const auto at = output.find("scratch: ");
    ASSERT_NE(at, std::string::npos) << output;
    const std::filesystem::path childFolder = output.substr(at + 9, output.find('\n', at) - at - 9);
    EXPECT_NE(childFolder, folder);
    EXPECT_EQ(childFolder.parent_path(), folder / "tmp") << "a child's temporary folder is its parent's";
    EXPECT_FALSE(std::filesystem::exists(childFolder)) << childFolder;
}

}  // namespace
}  // namespace testsupport
