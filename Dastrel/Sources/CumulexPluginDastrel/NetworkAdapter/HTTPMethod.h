// The HTTP method of a request from script, coded as its upper-case name. Matching is exact: "get" is
// no method.
//
// Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace dastrel {

enum class HTTPMethod { GET, PUT, POST, PATCH, DELETE, HEAD, OPTIONS };

// Every case, in declaration order.
DASTREL_EXPORT const std::vector<HTTPMethod>& allHTTPMethods();
DASTREL_EXPORT std::string rawValue(HTTPMethod method);
DASTREL_EXPORT std::optional<HTTPMethod> httpMethodFromRawValue(const std::string& text);

// from_json throws nlohmann::json::exception for a value that is no text or names no method.
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, HTTPMethod method);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, HTTPMethod& method);

}  // namespace dastrel
