/*
 * Turns HTTP methods into their upper-case names and back, for plain text and for JSON. The switch
 * in rawValue is the one table of names: the reverse lookup compares its text with the name of
 * each listed method, and both JSON hooks go through these two functions. A new method therefore
 * needs a case in the switch and an entry in the list, or it encodes as GET or fails to decode.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/HTTPMethod.h"

#include "Platform/Foundation/JSON.h"

namespace dastrel {

const std::vector<HTTPMethod>& allHTTPMethods() {
    // Never destroyed: requests are read on any thread, also while the process exits.
    static const auto* methods = new std::vector<HTTPMethod>{HTTPMethod::GET,   HTTPMethod::PUT,    HTTPMethod::POST,
                                                             HTTPMethod::PATCH, HTTPMethod::DELETE, HTTPMethod::HEAD,
                                                             HTTPMethod::OPTIONS};
    return *methods;
}

std::string rawValue(HTTPMethod method) {
    switch (method) {
        case HTTPMethod::GET: return "GET";
        case HTTPMethod::PUT: return "PUT";
        case HTTPMethod::POST: return "POST";
        case HTTPMethod::PATCH: return "PATCH";
        case HTTPMethod::DELETE: return "DELETE";
        case HTTPMethod::HEAD: return "HEAD";
        case HTTPMethod::OPTIONS: return "OPTIONS";
    }
    // Reached only by a value that matches no case, such as one cast from an integer.
    return "GET";
}

std::optional<HTTPMethod> httpMethodFromRawValue(const std::string& text) {
    for (auto method : allHTTPMethods()) {
        if (rawValue(method) == text) return method;
    }
    return std::nullopt;
}

void to_json(platform::foundation::JSON& json, HTTPMethod method) { json = rawValue(method); }

void from_json(const platform::foundation::JSON& json, HTTPMethod& method) {
    auto text = json.get<std::string>();
    auto decoded = httpMethodFromRawValue(text);
    // Thrown before method is assigned, so a failed decode leaves the caller's value as it was.
    if (!decoded) throw platform::foundation::JSON::other_error::create(501, "no HTTP method \"" + text + "\"", &json);
    method = *decoded;
}

}  // namespace dastrel
