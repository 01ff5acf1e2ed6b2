/*
 * Keeps an unfiltered snapshot of the log records beside the list on show, and derives the list
 * and counts from it. Loading hops from the main thread to the logger's callback and back, and a
 * generation number ties the result to the moment it was requested. Filtering, reversing and
 * erasing then work synchronously on the main thread.
 */
#include "Corvessa/Console/ConsoleLogsViewModel.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"

#include <algorithm>
#include <utility>

namespace corvessa {

ConsoleLogsViewModel::ConsoleLogsViewModel(std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logger)
    : logger_(std::move(logger)) {}

void ConsoleLogsViewModel::loadLogs() {
    DISPATCH_ASSERT_MAIN_THREAD();
    logger_->values([weak = weak_from_this(), generation = eraseGeneration_](std::vector<ConsoleLog> snapshot) {
        platform::dispatch::DispatchQueue::main()->async([weak, generation, snapshot = std::move(snapshot)]() mutable {
            auto self = weak.lock();
            // A load started at generation 0 and followed by an erase finds 1 here and drops its
            // snapshot. Both accesses to the counter happen on the main thread, so it needs no
            // lock.
            if (self && self->eraseGeneration_ == generation) self->publish(std::move(snapshot));
        });
    });
}

void ConsoleLogsViewModel::publish(std::vector<ConsoleLog> snapshot) {
    // Replaced first, because the list and all three counts below are computed from it.
    allLogs_ = std::move(snapshot);
    const auto countLevel = [&](LogLevel level) {
        return static_cast<int>(std::count_if(allLogs_.begin(), allLogs_.end(),
                                              [level](const ConsoleLog& log) { return log.level == level; }));
    };
    filteredLogs.set(allLogs_);
    logCount.set(static_cast<int>(allLogs_.size()));
    warningCount.set(countLevel(LogLevel::warning));
    errorCount.set(countLevel(LogLevel::error));
}

void ConsoleLogsViewModel::filterLogs(ConsoleLogFilter filter) {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::vector<ConsoleLog> selected;
    // Selects from the whole snapshot, not the shown list, so filters do not stack: worker after
    // warning shows every worker record. The counts keep describing the snapshot.
    std::copy_if(allLogs_.begin(), allLogs_.end(), std::back_inserter(selected),
                 [filter](const ConsoleLog& log) { return selects(filter, log); });
    filteredLogs.set(selected);
}

void ConsoleLogsViewModel::reverseLogs() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Changes only the shown list, so a second call restores the previous order.
    filteredLogs.modify([](std::vector<ConsoleLog>& logs) { std::reverse(logs.begin(), logs.end()); });
}

std::string ConsoleLogsViewModel::filteredLogString() const {
    DISPATCH_ASSERT_MAIN_THREAD();
    return filteredLogs.read([](const std::vector<ConsoleLog>& logs) {
        std::string text;
        for (const ConsoleLog& log : logs) text += log.description() + "\n";
        return text;
    });
}

void ConsoleLogsViewModel::eraseAllLogs() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Bumped before anything is cleared, so a load already under way cannot refill the model.
    ++eraseGeneration_;
    allLogs_.clear();
    filteredLogs.set({});
    logCount.set(0);
    warningCount.set(0);
    errorCount.set(0);
    logger_->eraseAll();
}

}  // namespace corvessa
