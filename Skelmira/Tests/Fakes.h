// Test doubles of the host capabilities the observability services call: a recording logger and a
// recording instrumentation.
//
// Thread safety: every double guards its state with a mutex.
#pragma once

#include "Tessaline/Instrumentation.h"
#include "Tessaline/Logger.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace skelmira::testing {

class RecordingLogger : public tessaline::Logger {
public:
    // Lines are kept in call order, so a test can check the sequence as well as the text and
    // level.
    void log(const std::string& message, tessaline::LogLevel level) override {
        std::lock_guard lock(mutex_);
        lines.emplace_back(message, level);
    }
    // Read directly by tests without taking the mutex, so read it only once the logging calls have
    // finished.
    std::vector<std::pair<std::string, tessaline::LogLevel>> lines;

private:
    std::mutex mutex_;
};

class RecordingInstrumentation : public tessaline::Instrumentation {
public:
    std::string startTransaction(const tessaline::InstrumentationEvent& event) override {
        std::lock_guard lock(mutex_);
        started.push_back(event);
        // The count is taken after the push and under the same lock, so the first call returns
        // "transaction-1", the second "transaction-2", and concurrent calls get different ids.
        return "transaction-" + std::to_string(started.size());
    }
    void stopTransaction(const std::string& transactionID) override {
        std::lock_guard lock(mutex_);
        stopped.push_back(transactionID);
    }
    // Recorded apart from the one-argument overload, even when the event is absent, so a test can
    // tell which overload was called.
    void stopTransaction(const std::string& transactionID,
                         const std::optional<tessaline::InstrumentationEvent>& event) override {
        std::lock_guard lock(mutex_);
        stoppedWithEvent.emplace_back(transactionID, event);
    }
    void logEvent(const tessaline::InstrumentationEvent& event) override {
        std::lock_guard lock(mutex_);
        events.push_back(event);
    }
    // An absent transaction id is stored as given and the entry does not reach events, which holds
    // calls to the one-argument overload only.
    void logEvent(const tessaline::InstrumentationEvent& event,
                  const std::optional<std::string>& transactionID) override {
        std::lock_guard lock(mutex_);
        eventsInTransaction.emplace_back(event, transactionID);
    }

    std::vector<tessaline::InstrumentationEvent> started;
    std::vector<std::string> stopped;
    std::vector<std::pair<std::string, std::optional<tessaline::InstrumentationEvent>>> stoppedWithEvent;
    std::vector<tessaline::InstrumentationEvent> events;
    std::vector<std::pair<tessaline::InstrumentationEvent, std::optional<std::string>>> eventsInTransaction;

private:
    std::mutex mutex_;
};

}  // namespace skelmira::testing
