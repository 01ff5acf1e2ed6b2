// A URL request as a caller builds it: URL, method, headers, body, cache policy and time-out.
//
// Header names compare without regard to case; `setValue` replaces a header, `addValue` appends to it
// with ", " as HTTP allows. Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/URL.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::foundation {

class PLATFORM_FOUNDATION_EXPORT URLRequest {
public:
    enum class CachePolicy { useProtocolCachePolicy, reloadIgnoringLocalCacheData, returnCacheDataElseLoad };

    static constexpr double kDefaultTimeoutInterval = 60.0;

    explicit URLRequest(URL url, CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy,
                        double timeoutInterval = kDefaultTimeoutInterval);

    const URL& url() const { return url_; }
    void setURL(URL url) { url_ = std::move(url); }

    // "GET" unless set; stored upper case.
    const std::string& httpMethod() const { return method_; }
    void setHTTPMethod(std::string method);

    // Headers in the order they were first set.
    const std::vector<std::pair<std::string, std::string>>& allHTTPHeaderFields() const { return headers_; }
    std::optional<std::string> value(std::string_view headerName) const;
    // Replaces the header (any letter case); an empty optional removes it.
    void setValue(std::optional<std::string> value, std::string_view headerName);
    // Appends to the header, joining with ", " when it is already present.
    void addValue(std::string_view value, std::string_view headerName);

    const std::optional<std::string>& httpBody() const { return body_; }
    void setHTTPBody(std::optional<std::string> body) { body_ = std::move(body); }

    CachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(CachePolicy policy) { cachePolicy_ = policy; }

    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

private:
    URL url_;
    std::string method_ = "GET";
    std::vector<std::pair<std::string, std::string>> headers_;
    std::optional<std::string> body_;
    CachePolicy cachePolicy_;
    double timeoutInterval_;
};

// The answer to a request: the URL it came from, the HTTP status and the headers.
class PLATFORM_FOUNDATION_EXPORT HTTPURLResponse {
public:
    HTTPURLResponse(URL url, int statusCode, std::vector<std::pair<std::string, std::string>> headers);

    const URL& url() const { return url_; }
    int statusCode() const { return statusCode_; }
    // Headers in the order they arrived; a header sent twice appears twice.
    const std::vector<std::pair<std::string, std::string>>& allHeaderFields() const { return headers_; }
    // The first value of the header, any letter case.
    std::optional<std::string> value(std::string_view headerName) const;

private:
    URL url_;
    int statusCode_;
    std::vector<std::pair<std::string, std::string>> headers_;
};

// Case-insensitive ASCII comparison of header names.
PLATFORM_FOUNDATION_EXPORT bool headerNamesEqual(std::string_view a, std::string_view b);

}  // namespace platform::foundation
