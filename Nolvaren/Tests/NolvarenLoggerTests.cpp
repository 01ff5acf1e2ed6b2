/*
 * Checks the static slot that holds the provided logger: a line goes to whichever logger is stored
 * when it is logged, and swapping loggers while other threads log neither drops nor doubles a
 * line. Both tests share that one slot, so each sets it to null before it ends.
 */
#include "Nolvaren/Classes/NolvarenLogger.h"

#include "TestSupport/ContractDoubles/RecordingLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace nolvaren {
namespace {

TEST(NolvarenLoggerTest, LinesGoToTheStoredLoggerOnlyAndNowhereWithoutOne) {
    auto first = std::make_shared<testsupport::RecordingLogger>();
    auto second = std::make_shared<testsupport::RecordingLogger>();
    NolvarenLogger::setProvidedLogger(nullptr);
    NolvarenLogger::log("dropped", tessaline::LogLevel::info);
    NolvarenLogger::setProvidedLogger(first);
    NolvarenLogger::log("one", tessaline::LogLevel::info);
    NolvarenLogger::setProvidedLogger(second);
    NolvarenLogger::log("two", tessaline::LogLevel::error);
    NolvarenLogger::setProvidedLogger(nullptr);
    EXPECT_EQ(first->lines(), (std::vector<testsupport::RecordingLogger::Line>{{"one", tessaline::LogLevel::info}}));
    EXPECT_EQ(second->lines(), (std::vector<testsupport::RecordingLogger::Line>{{"two", tessaline::LogLevel::error}}));
}

// A plugin made while other threads log: every line reaches exactly one of the two loggers.
TEST(NolvarenLoggerTest, ReplacingTheLoggerWhileOtherThreadsLogLosesNoLine) {
    auto first = std::make_shared<testsupport::RecordingLogger>();
    auto second = std::make_shared<testsupport::RecordingLogger>();
    NolvarenLogger::setProvidedLogger(first);
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    // Holds the threads in a spin until all four exist, so that their logging overlaps the swaps
    // below.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kLines; ++i) NolvarenLogger::log("line", tessaline::LogLevel::info);
        });
    go = true;
    // Even turns store `second` and odd ones `first`. The slot is never null in this loop, so each
    // line has a logger to go to.
    for (int i = 0; i < 200; ++i) NolvarenLogger::setProvidedLogger(i % 2 ? first : second);
    for (auto& thread : threads) thread.join();
    NolvarenLogger::setProvidedLogger(nullptr);
    // 4 threads times 500 lines make 2000; how they split between the loggers is up to timing.
    EXPECT_EQ(first->lines().size() + second->lines().size(), static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace nolvaren
