#include "Gallowin/Domain/Setup/RestRequestConversion.h"

#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/UTF8.h"

#include <array>
#include <optional>
#include <string_view>

namespace gallowin {

namespace {

using dastrel::HTTPMethod;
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
    return std::nullopt;
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool isInstancePath(std::string_view path) {
    return path.starts_with('/') && !path.starts_with("//") &&
           path.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool isClientOwnedHeader(std::string_view name) {
    static constexpr std::array<std::string_view, 4> kNames{"Authorization", "Cookie", "Host", "Content-Length"};
    for (auto owned : kNames) {
        if (platform::foundation::headerNamesEqual(name, owned)) return true;
    }
    return false;
}

std::optional<std::map<std::string, std::string>> scriptHeaders(const dastrel::Request& request) {
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : request.headers) {
        if (hasLineBreak(name) || hasLineBreak(value)) return std::nullopt;
        if (!isClientOwnedHeader(name) && !platform::foundation::headerNamesEqual(name, kEntityEncodingHeader)) {
            headers.emplace(name, value);
        }
    }
    headers[kEntityEncodingHeader] = "false";
    return headers;
}

std::optional<NetworkAdapterError> attachBody(const dastrel::Request& request, QVRestRequest& restRequest) {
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
