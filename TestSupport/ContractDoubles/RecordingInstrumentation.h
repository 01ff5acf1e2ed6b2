// An instrumentation for tests that keeps every call it receives, each overload in its own list, and
// issues the transaction ids "transaction-1", "transaction-2", ... in the order transactions start.
//
// Thread safety: may be used from any thread; every operation locks the instrumentation's own mutex.
#pragma once

#include "Tessaline/Instrumentation.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class RecordingInstrumentation : public tessaline::Instrumentation {
public:
    using Event = tessaline::InstrumentationEvent;

    std::string startTransaction(const Event& event) override;
    void stopTransaction(const std::string& transactionID) override;
    void stopTransaction(const std::string& transactionID, const std::optional<Event>& event) override;
    void logEvent(const Event& event) override;
    void logEvent(const Event& event, const std::optional<std::string>& transactionID) override;

    // The events that started transactions, oldest first.
    std::vector<Event> started() const;
    // The ids passed to stopTransaction without an event.
    std::vector<std::string> stopped() const;
    // The ids and final events passed to stopTransaction with an event.
    std::vector<std::pair<std::string, std::optional<Event>>> stoppedWithEvent() const;
    // The events logged without a transaction argument.
    std::vector<Event> events() const;
    // The events logged with a transaction argument, and that argument.
    std::vector<std::pair<Event, std::optional<std::string>>> eventsInTransaction() const;

private:
    mutable std::mutex mutex_;
    std::vector<Event> started_;
    std::vector<std::string> stopped_;
    std::vector<std::pair<std::string, std::optional<Event>>> stoppedWithEvent_;
    std::vector<Event> events_;
    std::vector<std::pair<Event, std::optional<std::string>>> eventsInTransaction_;
};

}  // namespace testsupport
