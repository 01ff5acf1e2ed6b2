/*
 * Builds request values and maps HTTP method names to the enum and back. The setters only store
 * what they are given; the path and headers are put to use when the REST client makes the URL
 * request.
 */
#include "Outside/QuorvaneSDK/QVRestRequest.h"

#include <array>
#include <cctype>
#include <utility>

namespace outside::quorvanesdk {

const char* httpMethodName(QVRestMethod method) {
    switch (method) {
        case QVRestMethod::GET: return "GET";
        case QVRestMethod::POST: return "POST";
        case QVRestMethod::PUT: return "PUT";
        case QVRestMethod::DELETE: return "DELETE";
        case QVRestMethod::HEAD: return "HEAD";
        case QVRestMethod::PATCH: return "PATCH";
    }
    // Reached only by a value outside the enumerators, which C++ allows through a cast.
    return "GET";
}

// The name must match as a whole: "pAtch" becomes "PATCH" and is found, while an empty string or
// "PATCH " gives nothing.
std::optional<QVRestMethod> QVRestRequest::qvRestMethodFromHTTPMethod(std::string_view httpMethod) {
    std::string upper;
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char above 127 can be.
    for (char c : httpMethod) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    static constexpr std::array kMethods{QVRestMethod::GET,    QVRestMethod::POST, QVRestMethod::PUT,
                                         QVRestMethod::DELETE, QVRestMethod::HEAD, QVRestMethod::PATCH};
    for (QVRestMethod method : kMethods) {
        if (upper == httpMethodName(method)) return method;
    }
    return std::nullopt;
}

QVRestRequest QVRestRequest::requestWithMethod(QVRestMethod method, std::string path,
                                               std::map<std::string, std::string> queryParams) {
    return QVRestRequest(method, std::move(path), std::move(queryParams));
}

QVRestRequest::QVRestRequest(QVRestMethod method, std::string path, std::map<std::string, std::string> queryParams)
    : method_(method), path_(std::move(path)), queryParams_(std::move(queryParams)) {}

void QVRestRequest::setHeaderValue(std::string value, std::string headerName) {
    headerValues_[std::move(headerName)] = std::move(value);
}

void QVRestRequest::setCustomRequestBodyData(platform::foundation::Data body, std::string contentType) {
    // An empty body still counts as set, because the optional then holds a value. A second call
    // replaces both body and content type.
    body_ = std::move(body);
    contentType_ = std::move(contentType);
}

}  // namespace outside::quorvanesdk
