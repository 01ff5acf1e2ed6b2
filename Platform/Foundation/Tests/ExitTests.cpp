// What threads still running while the process exits may read stays as it was set: the data root, the
// chosen locale and the main bundle are never destroyed, not even once every static object has been.
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UnicodeText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform::foundation {
namespace {

constexpr const char* kRoot = "/nonexistent/exit-test/root";
constexpr const char* kLocale = "fr-CA";
constexpr const char* kMainBundle = "/nonexistent/exit-test/Main.bundle";

std::atomic<bool> reportAfterStatics{false};

// Reads them as a thread that still runs at the very end of the exit would: after every static object of
// every library has been destroyed.
void reportWhatIsLeft(int, void*) {
    if (!reportAfterStatics.load()) return;
    std::fputs(ApplicationData::rootPath() == kRoot ? "root kept\n" : "root lost\n", stderr);
    std::fputs(currentLocale() == kLocale ? "locale kept\n" : "locale lost\n", stderr);
    std::fputs(Bundle::main()->bundlePath() == kMainBundle ? "main bundle kept\n" : "main bundle lost\n", stderr);
}

// Exit handlers run in the reverse order of their registration, and the libraries register the
// destruction of their statics as they start: one registered before any library starts runs last. (Not
// with atexit, whose handlers run with the executable's own clean-up, before the libraries'.)
void registerBeforeTheLibrariesStart(int, char**, char**) { ::on_exit(reportWhatIsLeft, nullptr); }
using StartFunction = void (*)(int, char**, char**);
__attribute__((section(".preinit_array"), used)) const StartFunction registerFirst = registerBeforeTheLibrariesStart;

[[noreturn]] void exitAfterSettingThem() {
    ApplicationData::setRoot(kRoot);
    setCurrentLocale(kLocale);
    Bundle::setMain(kMainBundle);
    reportAfterStatics = true;
    std::exit(0);
}

TEST(FoundationExitTest, WhatOtherThreadsReadAtExitOutlivesTheStaticObjects) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitAfterSettingThem(), ::testing::ExitedWithCode(0),
                ::testing::HasSubstr("root kept\nlocale kept\nmain bundle kept\n"));
}

}  // namespace
}  // namespace platform::foundation
