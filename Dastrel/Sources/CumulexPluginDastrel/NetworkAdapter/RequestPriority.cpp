/*
 * Turns a request priority into its text and back, and uses that text as the JSON form. Parsing
 * compares the input with what rawValue gives for each priority, so the texts are spelled in one
 * switch and the two directions cannot drift apart.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/RequestPriority.h"

#include "Platform/Foundation/JSON.h"

namespace dastrel {

std::string rawValue(RequestPriority priority) {
    switch (priority) {
        case RequestPriority::high: return "high";
        case RequestPriority::normal: return "normal";
        case RequestPriority::background: return "background";
    }
    return "normal";
}

std::optional<RequestPriority> requestPriorityFromRawValue(const std::string& text) {
    // A new priority must join this list as well as the switch, or its text would be written but
    // refused on reading.
    for (auto priority : {RequestPriority::high, RequestPriority::normal, RequestPriority::background}) {
        if (rawValue(priority) == text) return priority;
    }
    return std::nullopt;
}

void to_json(platform::foundation::JSON& json, RequestPriority priority) { json = rawValue(priority); }

void from_json(const platform::foundation::JSON& json, RequestPriority& priority) {
    auto text = json.get<std::string>();
    auto decoded = requestPriorityFromRawValue(text);
    if (!decoded) {
        throw platform::foundation::JSON::other_error::create(501, "no request priority \"" + text + "\"", &json);
    }
    priority = *decoded;
}

}  // namespace dastrel
