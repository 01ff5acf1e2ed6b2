// Leaves a picture of the screen beside a failing test's output: when an assertion fails on the main
// thread while a key window exists (an ApplicationScope is alive), the window is drawn once for that test
// to "<folder>/<Suite>.<Test>.png" and the path is printed. The folder is $TEST_PICTURES_DIR, else the
// build's "test-pictures". Linked into the test programs of code with screens (cmake/Deliverable.cmake);
// it registers itself with GoogleTest when the program loads, and links the renderer, which installs the
// drivers' screen painter.
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Testing/ScreenPicture.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace testsupport {
namespace {

std::filesystem::path picturesFolder() {
    const char* chosen = std::getenv("TEST_PICTURES_DIR");
    return chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::path(TEST_PICTURES_DEFAULT_DIR);
}

// "Suite.Name" with the characters that parameterised names bring made safe for a file name.
std::string pictureName(const ::testing::TestInfo& test) {
    std::string name = std::string(test.test_suite_name()) + "." + test.name();
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ' ' || c == ':') c = '_';
    }
    return name + ".png";
}

class FailurePictures : public ::testing::EmptyTestEventListener {
public:
    // GoogleTest holds its lock while it reports a result, so the test is noted here, not asked for there.
    void OnTestStart(const ::testing::TestInfo& test) override {
        test_ = &test;
        written_ = false;
    }
    void OnTestEnd(const ::testing::TestInfo&) override { test_ = nullptr; }

    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || written_ || !platform::dispatch::MainQueue::isMainThread()) return;
        const ::testing::TestInfo* test = test_;
        const auto window = platform::ui::Application::shared().keyWindow();
        if (!test || !window) return;
        written_ = true;
        const auto path = picturesFolder() / pictureName(*test);
        const auto outcome = platform::ui::testing::writeScreenPicture(*window, path);
        if (outcome.isSuccess()) {
            std::cout << "screen picture: " << path.string() << std::endl;
        } else {
            std::cout << "screen picture not written: " << outcome.error()->description() << std::endl;
        }
    }

private:
    const ::testing::TestInfo* test_ = nullptr;
    bool written_ = false;
};

[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailurePictures());
    return true;
}();

}  // namespace
}  // namespace testsupport
