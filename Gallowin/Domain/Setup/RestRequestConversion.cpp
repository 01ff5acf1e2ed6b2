/*
 * Checks a script request step by step and builds the REST request from it, stopping at the first
 * refusal: method, path, headers, then body. The path must pass before requestWithMethod gets it,
 * and the header map is complete before it is set. A refusal is returned as a value, so a
 * half-built request is simply dropped.
 */
#include "Gallowin/Domain/Setup/RestRequestConversion.h"

#include "Gallowin/Domain/Setup/VSDKLogger.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/UTF8.h"

#include <array>
#include <optional>
#include <set>
#include <string_view>

namespace gallowin {

namespace {

using dastrel::HTTPMethod;
using outside::quorvanesdk::QVLogLevel;
using outside::quorvanesdk::QVRestMethod;
using outside::quorvanesdk::QVRestRequest;

constexpr const char* kEntityEncodingHeader = "X-Tattlex-Entity-Encoding";

std::optional<QVRestMethod> httpMethodToRest(HTTPMethod method) {
    switch (method) {
        case HTTPMethod::GET: return QVRestMethod::GET;
        case HTTPMethod::PUT: return QVRestMethod::PUT;
        case HTTPMethod::POST: return QVRestMethod::POST;
        case HTTPMethod::PATCH: return QVRestMethod::PATCH;
        case HTTPMethod::DELETE: return QVRestMethod::DELETE;
        case HTTPMethod::HEAD: return QVRestMethod::HEAD;
        case HTTPMethod::OPTIONS: return std::nullopt;
    }
    // Reached only by a value outside the enumerators, which is refused like OPTIONS.
    return std::nullopt;
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool isInstancePath(std::string_view path) {
    // The explicit length 3 keeps the NUL in the search set; built from the pointer alone, the
    // view would end before it. A path such as "//host/x" is refused because URL resolution reads
    // a leading double slash as the start of a host.
    return path.starts_with('/') && !path.starts_with("//") &&
           path.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Headers only the client sets, and the framing and hop-by-hop headers that a proxy on the way would act
// on: a script's value for any of them is dropped.
constexpr std::array<std::string_view, 12> kDroppedHeaders{
    "Authorization", "Cookie", "Host", "Content-Length", "Transfer-Encoding", "Connection",
    "Upgrade",       "Expect", "TE",   "Trailer",        "Keep-Alive",        "Proxy-Authorization"};

// The usual spelling of `name` when it is one of the dropped headers.
std::optional<std::string_view> droppedHeader(std::string_view name) {
    for (auto dropped : kDroppedHeaders) {
        if (platform::foundation::headerNamesEqual(name, dropped)) return dropped;
    }
    return std::nullopt;
}

// The script's headers without the dropped ones, each of which is logged once by name, never with its
// value; nothing when a name or value holds a line break.
std::optional<std::map<std::string, std::string>> scriptHeaders(const dastrel::Request& request) {
    std::map<std::string, std::string> headers;
    std::set<std::string_view> dropped;
    for (const auto& [name, value] : request.headers) {
        // Tested before the drop check, so even a header that would be dropped refuses the request
        // when it holds a line break.
        if (hasLineBreak(name) || hasLineBreak(value)) return std::nullopt;
        if (auto header = droppedHeader(name)) {
            // The set holds the constant's spelling, so "cookie" and "COOKIE" in one request lead
            // to a single log line; the views stay valid because they point at string literals.
            dropped.insert(*header);
        } else if (!platform::foundation::headerNamesEqual(name, kEntityEncodingHeader)) {
            headers.emplace(name, value);
        }
    }
    for (auto header : dropped) {
        VSDKLogger::log("Dropped header set by script: " + std::string(header), QVLogLevel::warning);
    }
    // The loop has skipped every spelling of this name. The map tells keys apart by case, so a
    // copied lower-case one would otherwise be sent next to this value.
    headers[kEntityEncodingHeader] = "false";
    return headers;
}

std::optional<NetworkAdapterError> attachBody(const dastrel::Request& request, QVRestRequest& restRequest) {
    // A text body takes precedence: bodyData is not looked at when body is set.
    if (request.body) {
        if (!platform::foundation::isValidUTF8(*request.body)) {
            return NetworkAdapterError::bodyToDataConversion(*request.body);
        }
        restRequest.setCustomRequestBodyData(*request.body, "application/json");
    } else if (request.bodyData) {
        const auto boundary = request.boundary.value_or("");
        if (hasLineBreak(boundary)) return NetworkAdapterError::unsafeHeader();
        restRequest.setCustomRequestBodyData(*request.bodyData, "multipart/form-data; boundary=" + boundary);
    }
    return std::nullopt;
}

}  // namespace

std::variant<QVRestRequest, NetworkAdapterError> toRestRequest(const dastrel::Request& request) {
    const auto method = httpMethodToRest(request.method);
    if (!method) return NetworkAdapterError::optionsMethodUnsupported();
    if (!isInstancePath(request.path)) return NetworkAdapterError::unsafePath();
    auto restRequest = QVRestRequest::requestWithMethod(*method, request.path, request.queryParams);
    auto headers = scriptHeaders(request);
    if (!headers) return NetworkAdapterError::unsafeHeader();
    restRequest.setCustomHeaders(std::move(*headers));
    if (auto error = attachBody(request, restRequest)) return *error;
    return restRequest;
}

}  // namespace gallowin
