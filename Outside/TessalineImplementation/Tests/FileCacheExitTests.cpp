// What the file cache's handed-over writes meet while the process exits, in a program whose libraries do
// not start the crypto library as they load (the test server's HTTP library does, which would hide the
// order): sealed with the provider's own key, the writes are the crypto library's first full use, on the
// writer, after the writer's thread started; an exit from a thread that never ran code of ours then still
// writes every entry, with the library whole, and one handed over by a static's destructor after the
// exit's sequence.
#include "Outside/TessalineImplementation/FileCacheProvider.h"
#include "Platform/Foundation/ApplicationData.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace outside::tessalineimplementation {
namespace {

namespace fs = std::filesystem;
using platform::foundation::ApplicationData;

// The folder of an exit test's run: named by the test's process, which is its children's parent.
fs::path exitFolder(pid_t testProcess, int run) {
    return fs::path(::testing::TempDir()) /
           ("file-cache-stranger-exit-" + std::to_string(testProcess) + "-" + std::to_string(run));
}

std::string largeEntry(int index) { return std::string(262'144, static_cast<char>('a' + index)); }

// Hands a save over as it is destroyed with the statics, once the exit has begun.
struct LateSave {
    FileCacheProvider* cache = nullptr;
    ~LateSave() { cache->saveHandedOver("late", "late entry"); }
};

// A change that starts the writer's thread before anything is sealed (a remove), then eight saves of
// 256 KiB handed over by the main thread, then an exit from a thread of its own; a static made before the
// writer's thread started (so destroyed after the exit's sequence) hands one more over.
[[noreturn]] void saveThenExitFromAStranger(int run) {
    const auto folder = exitFolder(::getppid(), run);
    ApplicationData::setRoot(folder / "root");
    auto* kept = new FileCacheProvider(folder / "cache");
    static LateSave late;
    late.cache = kept;
    kept->remove("entry 0");
    for (int index = 0; index < 8; ++index) kept->saveHandedOver(largeEntry(index), "entry " + std::to_string(index));
    std::thread([] { std::exit(0); }).join();
    for (;;) ::pause();
}

// Each run is a process of its own in which the crypto library starts again; the runs come first, so that
// none of them (each runs the test again up to its own) finds the library started by the checks.
TEST(FileCacheExitTest, AnExitFromAThreadThatNeverRanCodeOfOursWritesEveryEntryHandedOver) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int kRuns = 10;
    for (int run = 0; run < kRuns; ++run) {
        fs::remove_all(exitFolder(::getpid(), run));
        EXPECT_EXIT(saveThenExitFromAStranger(run), ::testing::ExitedWithCode(0), "") << "run " << run;
    }
    const testsupport::TemporaryDataRoot dataRoot("FileCacheExitTest.");
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const auto folder = exitFolder(::getpid(), run);
        ApplicationData::setRoot(folder / "root");
        FileCacheProvider cache(folder / "cache");
        for (int index = 0; index < 8; ++index) {
            EXPECT_TRUE(cache.load("entry " + std::to_string(index)) == largeEntry(index)) << "entry " << index;
        }
        EXPECT_EQ(cache.load("late entry"), "late") << "handed over once the exit had begun";
        fs::remove_all(folder);
    }
}

}  // namespace
}  // namespace outside::tessalineimplementation
