// The answer to one request from script: status, header fields and the body as text.
//
// Coded as {"status", "headers", "body"}; "body" is always written, as null when there is none.
//
// Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <map>
#include <optional>
#include <string>

namespace dastrel {

struct DASTREL_EXPORT Response {
    Response() = default;
    Response(int status, std::map<std::string, std::string> headers, std::optional<std::string> body)
        : status(status), headers(std::move(headers)), body(std::move(body)) {}

    int status = 0;
    std::map<std::string, std::string> headers;
    std::optional<std::string> body;
};

// from_json throws nlohmann::json::exception when a required member is missing or of the wrong kind.
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const Response& response);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, Response& response);

// The text toJSONString gives for the coded response, written straight from it: the body is escaped
// once into the text instead of being copied into a JSON value first. The bridge hands a response to
// script as this text.
DASTREL_EXPORT std::string toJSONText(const Response& response);

}  // namespace dastrel
