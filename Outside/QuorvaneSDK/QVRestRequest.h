// A request for the REST client: method, path, query parameters, headers and an optional body.
//
// `path` is either a path on the signed-in user's instance ("/services/data/v56.0/query", optionally
// with its own "?query"), joined to the instance URL when sent, or a full http/https URL that is sent as
// it is. Either way it is taken as already percent-encoded. `queryParams` are encoded as query items
// and appended to whatever query the path has, in the map's (sorted) order.
//
// Headers: `setCustomHeaders` replaces the custom header map; `setHeaderValue` sets one header beside
// it. Both are sent; when both name the same header (letters compared without case), the value set
// with `setHeaderValue` wins. Names within the custom map are compared exactly, as the map keys them.
//
// Authentication: the REST client adds "Authorization: Bearer <token>" of the signed-in user only when
// `requiresAuthentication` is true (the default), the request goes over https to the origin (scheme,
// host, port) of the user's instance URL, and the request does not set "Authorization" itself.
//
// Cancellation: copies of a request share one cancellation (see RestCancellation). `cancel()` stops the
// request's transfer if the client is sending it, or makes a later send fail at once; either way the
// send completes once, with a transport failure whose underlying error is NetError cancelled.
//
// Thread safety: a value type; `cancel()` may be called from any thread while a copy is being sent.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVRestMethod.h"
#include "Outside/QuorvaneSDK/RestCancellation.h"
#include "Platform/Foundation/Data.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVRestRequest {
public:
    // The REST method for an HTTP method name, any letter case ("post" -> POST); nothing for another
    // name.
    static std::optional<QVRestMethod> qvRestMethodFromHTTPMethod(std::string_view httpMethod);

    // A request with no headers, no body and a 60-second time-out.
    static QVRestRequest requestWithMethod(QVRestMethod method, std::string path,
                                           std::map<std::string, std::string> queryParams = {});

    QVRestMethod method() const { return method_; }
    const std::string& path() const { return path_; }
    const std::map<std::string, std::string>& queryParams() const { return queryParams_; }

    const std::map<std::string, std::string>& customHeaders() const { return customHeaders_; }
    void setCustomHeaders(std::map<std::string, std::string> headers) { customHeaders_ = std::move(headers); }

    // Headers set one by one, by exact name (a second call with the same name replaces the value).
    const std::map<std::string, std::string>& headerValues() const { return headerValues_; }
    void setHeaderValue(std::string value, std::string headerName);

    // The body and its "Content-Type". An empty content type sends the body without one.
    const std::optional<platform::foundation::Data>& customBody() const { return body_; }
    const std::string& customBodyContentType() const { return contentType_; }
    void setCustomRequestBodyData(platform::foundation::Data body, std::string contentType);

    bool requiresAuthentication() const { return requiresAuthentication_; }
    void setRequiresAuthentication(bool value) { requiresAuthentication_ = value; }

    // Seconds; zero or less means no limit.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    // Cancels this request and every copy of it; harmless when repeated or when nothing is in flight.
    void cancel() { cancellation_->cancel(); }
    // The cancellation shared by the copies; the REST client attaches its transfers to it.
    const std::shared_ptr<RestCancellation>& cancellation() const { return cancellation_; }

private:
    QVRestRequest(QVRestMethod method, std::string path, std::map<std::string, std::string> queryParams);

    QVRestMethod method_;
    std::string path_;
    std::map<std::string, std::string> queryParams_;
    std::map<std::string, std::string> customHeaders_;
    std::map<std::string, std::string> headerValues_;
    std::optional<platform::foundation::Data> body_;
    std::string contentType_;
    bool requiresAuthentication_ = true;
    double timeoutInterval_ = 60.0;
    std::shared_ptr<RestCancellation> cancellation_ = std::make_shared<RestCancellation>();
};

}  // namespace outside::quorvanesdk
