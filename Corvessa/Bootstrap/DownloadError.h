// Why a runtime download failed, shared by the resource and module downloaders, and the logger's line
// for a failed download.
//
// Thread safety: an immutable value; `logDownloadError` may be called from any thread.
#pragma once

#include "Corvessa/Bootstrap/Endpoint.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"

#include <optional>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT DownloadError : public platform::foundation::Error {
public:
    enum class Kind { invalidEndpoint, requestError, tooManyRedirects, invalidData };

    // "Invalid endpoint: <endpoint URL>!"
    static DownloadError invalidEndpoint(Endpoint endpoint);
    // "Request error!", then " <URL>" when there is one, then " (code=<status>)" when there is one.
    static DownloadError requestError(std::optional<platform::foundation::URL> url, std::optional<int> statusCode);
    // "Too many redirects when downloading <URL>!"
    static DownloadError tooManyRedirects(platform::foundation::URL originalURL);
    // "Invalid data!"
    static DownloadError invalidData();

    Kind kind() const { return kind_; }
    // The payloads; each is set only for the cases that carry it.
    const std::optional<Endpoint>& endpoint() const { return endpoint_; }
    const std::optional<platform::foundation::URL>& url() const { return url_; }
    const std::optional<int>& statusCode() const { return statusCode_; }

    std::string description() const override;

    bool operator==(const DownloadError& other) const {
        return kind_ == other.kind_ && endpoint_ == other.endpoint_ && url_ == other.url_ &&
               statusCode_ == other.statusCode_;
    }

private:
    explicit DownloadError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<Endpoint> endpoint_;
    std::optional<platform::foundation::URL> url_;
    std::optional<int> statusCode_;
};

// Logs a failed download at error level, category download, in `subsystem`: "Download failed!" (or
// "Unknown download error!" without an error), then " ->" and the URL when given, then " ->" and the
// error's description when given.
CORVESSA_EXPORT void logDownloadError(const platform::foundation::Error* error,
                                      const std::optional<platform::foundation::URL>& url, Logger::Subsystem subsystem);

}  // namespace corvessa
