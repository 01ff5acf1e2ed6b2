// The per-plugin Instrumentation of the host, over the user's observability session: transactions are root
// activities kept in the start-up's shared TransactionMap; events go by schema type to a schema-message log
// (interaction), an activity, child of a transaction when its id is given (pageView, perf), or an error
// record (error). Every log line carries the type "Tarvelle/PluginO11yInstrumentation".
//
// An event applied to an activity sets its start time from perfTime.startTime and attaches the schema
// message carried under "schemaData" (SchemaData.h), else the event's Qv_OfflineApp_Event. An "error"
// attribute counts as an error when it is an object with a text member "description".
//
// Thread safety: any thread; the framework's activities are used from the calling thread.
#pragma once

#include "Outside/Observability/InstrumentedSession.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/TransactionMap.h"
#include "Tessaline/Instrumentation.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvelle {

class TARVELLE_EXPORT PluginO11yInstrumentation : public tessaline::Instrumentation {
public:
    static constexpr const char* kLogType = "Tarvelle/PluginO11yInstrumentation";
    using Transaction = TransactionMap::Transaction;

    // Takes the session's instrumentation for this class once, here.
    // REQUIRES: session and transactions are not null (else throws std::invalid_argument).
    PluginO11yInstrumentation(std::string pluginName,
                              std::shared_ptr<outside::observability::InstrumentedSession> session,
                              std::shared_ptr<TransactionMap> transactions);
    PluginO11yInstrumentation(const PluginO11yInstrumentation&) = delete;
    PluginO11yInstrumentation& operator=(const PluginO11yInstrumentation&) = delete;

    // Starts a root activity named after the event and returns a new upper-case UUID as its id.
    std::string startTransaction(const tessaline::InstrumentationEvent& event) override;
    void stopTransaction(const std::string& transactionID) override;
    // Applies the event (when given) and stops the root activity; an unknown id only logs an error. The
    // transaction stays in the map.
    void stopTransaction(const std::string& transactionID,
                         const std::optional<tessaline::InstrumentationEvent>& event) override;
    void logEvent(const tessaline::InstrumentationEvent& event) override;
    void logEvent(const tessaline::InstrumentationEvent& event,
                  const std::optional<std::string>& transactionID) override;

    const std::string& pluginName() const { return pluginName_; }

private:
    void logO11yEvent(const tessaline::InstrumentationEvent& event, const std::optional<std::string>& transactionID);
    void logO11yErrorEvent(const tessaline::InstrumentationEvent& event);
    void applyEventToActivity(const tessaline::InstrumentationEvent& event, outside::observability::Activity& activity);

    const std::string pluginName_;
    const std::shared_ptr<outside::observability::InstrumentedSession> o11ySession_;
    const std::shared_ptr<outside::observability::Instrumentation> o11yInstrumentation_;
    const std::shared_ptr<TransactionMap> o11yTransactions_;
};

}  // namespace tarvelle
