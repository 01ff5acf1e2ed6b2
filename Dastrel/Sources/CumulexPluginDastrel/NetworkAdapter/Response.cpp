/*
 * Codes a response in two ways, as a JSON value and directly as text, and decodes it from a JSON
 * value. The two writers must give the same members, so a change to one belongs in the other and
 * in from_json.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/Response.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONInteger.h"

namespace dastrel {

using platform::foundation::JSON;

void to_json(JSON& json, const Response& response) {
    json = JSON::object();
    json["status"] = response.status;
    json["headers"] = response.headers;
    json["body"] = response.body ? JSON(*response.body) : JSON(nullptr);
}

// Keys go out in alphabetical order, not in the order to_json sets them; std::map yields the
// header names sorted too. Status 204 without headers or body gives body null, headers {} and
// status 204, in that order.
std::string toJSONText(const Response& response) {
    platform::foundation::JSONTextWriter writer;
    writer.beginObject();
    writer.key("body");
    if (response.body) {
        writer.stringValue(*response.body);
    } else {
        writer.value(nullptr);
    }
    writer.key("headers");
    writer.beginObject();
    for (const auto& [name, value] : response.headers) {
        writer.key(name);
        writer.stringValue(value);
    }
    writer.endObject();
    writer.key("status");
    writer.value(response.status);
    writer.endObject();
    return writer.take();
}

void from_json(const JSON& json, Response& response) {
    response.status = platform::foundation::integerMember<int>(json, "status");
    const auto& headers = json.at("headers");
    if (!headers.is_object()) throw JSON::type_error::create(302, "\"headers\" must be an object", &json);
    response.headers = headers.get<std::map<std::string, std::string>>();
    response.body = platform::foundation::decodeOptional<std::string>(json, "body");
}

}  // namespace dastrel
