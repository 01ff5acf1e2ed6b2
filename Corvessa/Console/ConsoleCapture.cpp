/*
 * Routes log lines and finished timed tasks into two shared capture loggers that can be switched
 * on and off while the runtime is running. Log lines arrive indirectly, through an adapter
 * installed as the logger's capture, while tasks are handed over by an explicit call. One
 * process-wide, mutex-guarded pair of slots holds the current loggers, and callers work on shared
 * copies taken from it.
 */
#include "Corvessa/Console/ConsoleCapture.h"

#include <mutex>
#include <utility>

namespace corvessa {

namespace {

constexpr int kMaxLogCount = 500;
constexpr unsigned kLogBundleSize = 10;
constexpr int kMaxTaskCount = 15;
constexpr unsigned kTaskBundleSize = 0;

// The logger's capture over the log capture.
class LogCapture final : public Logger::Capture {
public:
    // The adapter holds its own reference to the log capture, so it keeps working for a call in
    // progress even after the slot has been emptied.
    explicit LogCapture(std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logs) : logs_(std::move(logs)) {}

    void append(std::string message, LogLevel level, Logger::Subsystem subsystem, Logger::Category category) override {
        logs_->log(ConsoleLog(std::move(message), level, subsystem, category));
    }

private:
    const std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logs_;
};

struct CaptureSlots {
    std::mutex mutex;
    std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logLogger;
    std::shared_ptr<DebugConsoleLogger<ConsoleTask>> taskLogger;
};

CaptureSlots& captureSlots() {
    static CaptureSlots* instance = new CaptureSlots();  // never destroyed: loggers may run during static destruction
    return *instance;
}

}  // namespace

void ConsoleCapture::task(const std::shared_ptr<ConsoleTask>& task, Logger::Subsystem subsystem) {
    if (!task) return;
    Logger::info(task->name() + ": \u23F0" + task->duration(), subsystem, Logger::Category::performance);
    // taskLogger() returns a shared copy and releases the slot lock first, so the append runs
    // unlocked and the logger stays alive throughout it.
    if (auto capture = taskLogger()) capture->log(task);
}

std::shared_ptr<DebugConsoleLogger<ConsoleLog>> ConsoleCapture::logLogger() {
    std::lock_guard lock(captureSlots().mutex);
    return captureSlots().logLogger;
}

std::shared_ptr<DebugConsoleLogger<ConsoleTask>> ConsoleCapture::taskLogger() {
    std::lock_guard lock(captureSlots().mutex);
    return captureSlots().taskLogger;
}

void ConsoleCapture::setupDebugConsoleLoggers() {
    // Made outside the lock: each reads its file.
    auto logs = DebugConsoleLogger<ConsoleLog>::make(kMaxLogCount, kLogBundleSize);
    auto tasks = DebugConsoleLogger<ConsoleTask>::make(kMaxTaskCount, kTaskBundleSize);
    auto capture = logs ? std::make_shared<LogCapture>(logs) : nullptr;
    // The slots and the logger's capture change under one lock; otherwise a concurrent setup and
    // teardown could leave the logger feeding a capture that no slot holds.
    std::lock_guard lock(captureSlots().mutex);
    captureSlots().logLogger = std::move(logs);
    captureSlots().taskLogger = std::move(tasks);
    Logger::setCapture(std::move(capture));
}

void ConsoleCapture::destroyDebugConsoleLoggers() {
    // Declared before the lock guard, so they are destroyed after it: references swapped out of
    // the slots are dropped once the mutex is free.
    std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logs;
    std::shared_ptr<DebugConsoleLogger<ConsoleTask>> tasks;
    std::lock_guard lock(captureSlots().mutex);
    std::swap(logs, captureSlots().logLogger);
    std::swap(tasks, captureSlots().taskLogger);
    Logger::setCapture(nullptr);
}

}  // namespace corvessa
