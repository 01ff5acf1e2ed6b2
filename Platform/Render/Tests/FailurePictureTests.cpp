// The screen picture a failing test leaves (TestSupport/ScreenPictures), seen from outside: this program
// runs one of its own disabled tests, which fails with a red screen, and the picture must be where the
// test's output says.
#include "Platform/Render/Tests/PictureTesting.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform::render {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;

// Meant to be run by the test below, in a process of its own: the prefix in its name keeps it out
// of ordinary runs, and it must fail.
TEST(FailurePictureTest, DISABLED_FailsOnARedScreen) {
    ui::testing::ApplicationScope scope({100, 100});
    d::ScreenDriver driver(scope);
    scope.window()->setRootViewController(ui::make<d::HostingController>(d::rectangle().fill(testing::kRed)));
    driver.settle();
    // Fails on purpose while the window still shows the red tree, so there is a known screen to
    // picture.
    EXPECT_EQ(driver.dump(), "a screen it does not show");
    EXPECT_EQ(1, 2) << "a second failure writes no second picture";
}

TEST(FailurePictureTest, AFailingScreenTestLeavesAPictureOfItsWindow) {
    // The process id keeps runs at the same time apart; a folder left by an earlier process with
    // the same id is removed first.
    const auto folder = std::filesystem::temp_directory_path() / ("render-failure-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const auto output = folder / "output.txt";
    std::filesystem::create_directories(folder);
    // Starts this same program again, found through its /proc/self/exe link. The filter matches
    // only the disabled test, so the child does not start this one again, and its output goes to a
    // file beside the picture.
    const std::string command = "TEST_PICTURES_DIR='" + folder.string() + "' '" +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_also_run_disabled_tests --gtest_filter=FailurePictureTest.DISABLED_* > '" +
                                output.string() + "' 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0) << "the inner test fails";
    const auto picture = folder / "FailurePictureTest.DISABLED_FailsOnARedScreen.png";
    std::ifstream outputFile(output);
    const std::string printed((std::istreambuf_iterator<char>(outputFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(printed.find("screen picture: " + picture.string()), std::string::npos) << printed;
    std::ifstream file(picture, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const testing::Picture shown(bytes);
    ASSERT_TRUE(shown.valid());
    EXPECT_TRUE(testing::near(shown.at(50, 55), testing::kRed)) << "the hosted tree, inside the safe area";
    // Counts the output file and one picture: another picture, written under its own name for the
    // inner test's second failure, would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2)
        << "one picture beside the output";
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::render
