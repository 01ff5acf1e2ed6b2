/*
 * Converts network errors to readable text and to and from JSON. The hooks for a whole error rely
 * on those for its type, which nlohmann::json calls when the "type" member is assigned or read.
 * The names in rawValue and in the type's from_json must match, or an encoded error could not be
 * decoded again.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkError.h"

#include "Platform/Foundation/JSON.h"

namespace dastrel {

using platform::foundation::JSON;

std::string rawValue(NetworkErrorType type) { return type == NetworkErrorType::timeout ? "timeout" : "unspecified"; }

// A timeout with the message "slow host" gives "timeout: slow host"; without a message it gives
// "timeout".
std::string NetworkError::description() const { return message ? rawValue(type) + ": " + *message : rawValue(type); }

void to_json(JSON& json, NetworkErrorType type) { json = rawValue(type); }

void from_json(const JSON& json, NetworkErrorType& type) {
    auto text = json.get<std::string>();
    if (text == "timeout") {
        type = NetworkErrorType::timeout;
    } else if (text == "unspecified") {
        type = NetworkErrorType::unspecified;
    } else {
        throw JSON::other_error::create(501, "no network error type \"" + text + "\"", &json);
    }
}

void to_json(JSON& json, const NetworkError& error) {
    json = JSON::object();
    json["type"] = error.type;
    platform::foundation::encodeOptional(json, "message", error.message);
}

void from_json(const JSON& json, NetworkError& error) {
    error.type = json.at("type").get<NetworkErrorType>();
    error.message = platform::foundation::decodeOptional<std::string>(json, "message");
}

}  // namespace dastrel
