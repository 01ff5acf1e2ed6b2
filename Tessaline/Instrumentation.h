// The telemetry sink that the host hands to plugins and services: transactions and events.
//
// Transaction ids are opaque texts issued by startTransaction. All operations are synchronous for the
// caller.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/InstrumentationEvent.h"

#include <optional>
#include <string>

namespace tessaline {

class TESSALINE_EXPORT Instrumentation {
public:
    virtual ~Instrumentation() = default;

    // Opens a transaction named by the event; returns its id.
    virtual std::string startTransaction(const InstrumentationEvent& event) = 0;
    // Closes the transaction with that id.
    virtual void stopTransaction(const std::string& transactionID) = 0;
    // Closes the transaction with a final event. By default the event is dropped and the call is
    // stopTransaction(transactionID).
    virtual void stopTransaction(const std::string& transactionID, const std::optional<InstrumentationEvent>& event);
    // Records one event outside any transaction.
    virtual void logEvent(const InstrumentationEvent& event) = 0;
    // Records one event, inside the transaction when an id is given.
    virtual void logEvent(const InstrumentationEvent& event, const std::optional<std::string>& transactionID) = 0;
};

inline void Instrumentation::stopTransaction(const std::string& transactionID,
                                             const std::optional<InstrumentationEvent>&) {
    stopTransaction(transactionID);
}

}  // namespace tessaline
