/*
 * Converts an instrumentation event into a schema message and into a readable description.
 * offlineAppEvent() checks the attributes before it encodes them, and uses eventDescription() to
 * name the event in its error lines.
 */
#include "Tarvelle/Sources/OfflineAppEvent.h"

#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/AppLogger.h"

#include <cmath>

namespace tarvelle {

using platform::foundation::JSON;

namespace {

const char* schemaTypeName(tessaline::InstrumentationEvent::SchemaType type) {
    switch (type) {
        case tessaline::InstrumentationEvent::SchemaType::interaction: return "interaction";
        case tessaline::InstrumentationEvent::SchemaType::pageView: return "pageView";
        case tessaline::InstrumentationEvent::SchemaType::perf: return "perf";
        case tessaline::InstrumentationEvent::SchemaType::error: return "error";
    }
    // Reached only when the value matches none of the enumerators above, for instance after a cast
    // from a number.
    return "unknown";
}

std::string optionalNumber(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string("nil");
}

// Whether every number in `value` is finite and it holds no binary value: what a JSON writer accepts.
bool isWritableJSON(const JSON& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_binary()) return false;
    // Arrays and objects are searched to any depth, so {"a": [1, {"b": NaN}]} is refused because
    // of its innermost number; an empty array or object passes.
    if (value.is_structured()) {
        for (const auto& member : value) {
            if (!isWritableJSON(member)) return false;
        }
    }
    return true;
}

}  // namespace

std::string eventDescription(const tessaline::InstrumentationEvent& event) {
    std::string text =
        "InstrumentationEvent(name: \"" + event.name + "\", schemaType: " + schemaTypeName(event.schemaType);
    // With name "tap", type interaction, no attributes and only a start time of 5, the text is:
    // InstrumentationEvent(name: "tap", schemaType: interaction, attributes: nil, perfTime:
    // (startTime: 5, endTime: nil)).
    text += ", attributes: " + (event.attributes ? platform::foundation::toJSONString(*event.attributes) : "nil");
    if (event.perfTime) {
        text += ", perfTime: (startTime: " + optionalNumber(event.perfTime->startTime) +
                ", endTime: " + optionalNumber(event.perfTime->endTime) + ")";
    }
    return text + ")";
}

outside::observability::Qv_OfflineApp_Event offlineAppEvent(const tessaline::InstrumentationEvent& event,
                                                            const std::string& logType) {
    outside::observability::Qv_OfflineApp_Event message;
    // Set before any check, so each return below hands back a message that at least carries the
    // event name.
    message.set_message(event.name);
    if (!event.attributes) return message;
    if (!event.attributes->is_object() || !isWritableJSON(*event.attributes)) {
        AppLogger::log("Invalid JSON in event " + eventDescription(event) + "!!", LogType::error, logType);
        return message;
    }
    try {
        // When dump() throws, set_details() is not reached, so the handler has nothing to undo.
        message.set_details(event.attributes->dump());
    } catch (const JSON::exception&) {
        AppLogger::log("JSONSerialization failed for event " + eventDescription(event) + "!!", LogType::error, logType);
    }
    return message;
}

}  // namespace tarvelle
