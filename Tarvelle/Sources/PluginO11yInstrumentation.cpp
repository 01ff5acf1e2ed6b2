/*
 * Maps plugin events onto activities, events and errors of an observability session.
 * startTransaction() stores a root activity in the shared map under a new id; stopTransaction()
 * and logEvent() use that id to find it again, to finish it or to use its context as a parent.
 * Transactions and the short activities made for page views and performance events both take their
 * data through applyEventToActivity().
 */
#include "Tarvelle/Sources/PluginO11yInstrumentation.h"

#include "Outside/Observability/SchemaData.h"
#include "Outside/QuorvaneSDK/QVSDKRedaction.h"
#include "Platform/Foundation/UUID.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/OfflineAppEvent.h"

#include <google/protobuf/message.h>

#include <stdexcept>

namespace tarvelle {

namespace o11y = outside::observability;
using platform::foundation::JSON;
using tessaline::InstrumentationEvent;

namespace {

void log(const std::string& message, LogType level) {
    AppLogger::log(message, level, PluginO11yInstrumentation::kLogType);
}

std::string nameOrNil(const std::optional<InstrumentationEvent>& event) { return event ? event->name : "nil"; }

// Activity text goes through the SDK's redaction before it reaches a log line.
std::string redactedText(const o11y::Activity& activity) {
    return outside::quorvanesdk::QVSDKRedaction::redact(activity.identifyingText());
}

// The result points into the event's own attributes, so it must not be used after the event is
// gone or changed. Null covers absent attributes, attributes that are no object, and a missing
// name.
const JSON* attribute(const InstrumentationEvent& event, const char* name) {
    if (!event.attributes || !event.attributes->is_object()) return nullptr;
    const auto found = event.attributes->find(name);
    return found == event.attributes->end() ? nullptr : &*found;
}

}  // namespace

PluginO11yInstrumentation::PluginO11yInstrumentation(std::string pluginName,
                                                     std::shared_ptr<o11y::InstrumentedSession> session,
                                                     std::shared_ptr<TransactionMap> transactions)
    : pluginName_(std::move(pluginName)),
      o11ySession_(std::move(session)),
      o11yInstrumentation_(o11ySession_ ? o11ySession_->instrumentation("PluginO11yInstrumentation") : nullptr),
      o11yTransactions_(std::move(transactions)) {
    if (!o11yInstrumentation_ || !o11yTransactions_) {
        throw std::invalid_argument("A plugin instrumentation needs a session and a transaction map");
    }
}

std::string PluginO11yInstrumentation::startTransaction(const InstrumentationEvent& event) {
    auto rootActivity = o11yInstrumentation_->startActivity(event.name, {});
    const auto id = platform::foundation::UUID::random().uuidString();
    if (!rootActivity) {
        log("Something went wrong, no activity", LogType::error);
        // The caller still gets an id, but nothing is stored under it, so a later
        // stopTransaction() with it ends in the "No transaction found" line.
        return id;
    }
    // Start time and message are put on the activity before it is added to the map, so another
    // thread that finds it there sees it already filled.
    applyEventToActivity(event, *rootActivity);
    o11yTransactions_->add(std::make_shared<const Transaction>(Transaction{event.name, rootActivity}), id);
    log("Transaction " + id + " created for " + event.name + ": " + redactedText(*rootActivity), LogType::debug);
    return id;
}

void PluginO11yInstrumentation::stopTransaction(const std::string& transactionID) {
    stopTransaction(transactionID, std::nullopt);
}

void PluginO11yInstrumentation::stopTransaction(const std::string& transactionID,
                                                const std::optional<InstrumentationEvent>& event) {
    const auto transaction = o11yTransactions_->transaction(transactionID);
    if (!transaction) {
        log("No transaction found for " + transactionID + " for " + nameOrNil(event), LogType::error);
        return;
    }
    // Applied before stop(), so the closing event's data is on the activity when it ends.
    if (event) applyEventToActivity(*event, *transaction->rootActivity);
    transaction->rootActivity->stop();
    log("Transaction " + transactionID + " stoppped for " + nameOrNil(event) + ": " +
            redactedText(*transaction->rootActivity),
        LogType::debug);
}

void PluginO11yInstrumentation::logEvent(const InstrumentationEvent& event) { logEvent(event, std::nullopt); }

void PluginO11yInstrumentation::logEvent(const InstrumentationEvent& event,
                                         const std::optional<std::string>& transactionID) {
    log("LogEvent called with event " + eventDescription(event), LogType::debug);
    switch (event.schemaType) {
        case InstrumentationEvent::SchemaType::interaction:
            // An interaction is recorded as a plain event; the transaction id plays no part here,
            // nor in the error case.
            o11yInstrumentation_->recordEvent(offlineAppEvent(event, kLogType), {});
            break;
        case InstrumentationEvent::SchemaType::pageView:
        case InstrumentationEvent::SchemaType::perf: logO11yEvent(event, transactionID); break;
        case InstrumentationEvent::SchemaType::error: logO11yErrorEvent(event); break;
    }
}

void PluginO11yInstrumentation::logO11yEvent(const InstrumentationEvent& event,
                                             const std::optional<std::string>& transactionID) {
    o11y::InstrumentationOptions options;
    // An id that is not in the map costs only the parent link: the error is logged and the
    // activity is still started, with default options.
    if (transactionID) {
        if (const auto transaction = o11yTransactions_->transaction(*transactionID)) {
            options.context = transaction->rootActivity->context();
        } else {
            log("No transaction found for " + *transactionID + " for " + event.name, LogType::error);
        }
    }
    const auto activity = o11yInstrumentation_->startActivity(event.name, options);
    if (!activity) {
        log("Something went wrong, no activity", LogType::error);
        return;
    }
    applyEventToActivity(event, *activity);
    // The activity serves this one event, so it is stopped at once, after the event's data has
    // been attached.
    activity->stop();
}

void PluginO11yInstrumentation::logO11yErrorEvent(const InstrumentationEvent& event) {
    const auto* error = attribute(event, "error");
    // The order of the tests matters: the value must be an object before its members are looked
    // up, and "description" must exist before its type is read. An "error" that is plain text
    // fails the first test and is recorded under the event name below.
    if (error && error->is_object() && error->contains("description") && (*error)["description"].is_string()) {
        o11yInstrumentation_->recordError(
            platform::foundation::GenericError((*error)["description"].get<std::string>()), {});
        return;
    }
    o11yInstrumentation_->recordError(event.name, {});
}

void PluginO11yInstrumentation::applyEventToActivity(const InstrumentationEvent& event, o11y::Activity& activity) {
    // Without a start time in the event, the activity keeps the one it already has.
    if (event.perfTime && event.perfTime->startTime) {
        activity.setStartTime(static_cast<double>(*event.perfTime->startTime));
    }
    if (const auto* schemaData = attribute(event, "schemaData")) {
        // Schema data that yields no message falls through to the general message below; when it
        // does yield one, the return keeps that second message from being attached as well.
        if (const auto message = o11y::messageFromSchemaData(*schemaData)) {
            log("schemaData = " + message->ShortDebugString(), LogType::debug);
            activity.attach(*message);
            return;
        }
    }
    activity.attach(offlineAppEvent(event, kLogType));
}

}  // namespace tarvelle
