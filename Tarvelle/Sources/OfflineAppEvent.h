// The offline-app schema message of an instrumentation event, and the event's description for log lines.
//
// Thread safety: pure functions apart from their log lines; any thread.
#pragma once

#include "Outside/Observability/Schemas/Qv_OfflineApp_Event.pb.h"
#include "Tarvelle/Export.h"
#include "Tessaline/InstrumentationEvent.h"

#include <string>

namespace tarvelle {

// "InstrumentationEvent(name: ..., schemaType: ..., attributes: ..., perfTime: ...)"; texts that are not
// UTF-8 are shown with replacement characters.
TARVELLE_EXPORT std::string eventDescription(const tessaline::InstrumentationEvent& event);

// message: the event name; details: the attributes as compact JSON, or empty without attributes. Attributes
// that are no JSON object (or hold a number that is not finite) log "Invalid JSON in event <description>!!"
// and attributes that cannot be written (text that is not UTF-8) log "JSONSerialization failed for event
// <description>!!"; details stay empty then. Log lines carry `logType`.
TARVELLE_EXPORT outside::observability::Qv_OfflineApp_Event offlineAppEvent(
    const tessaline::InstrumentationEvent& event, const std::string& logType);

}  // namespace tarvelle
