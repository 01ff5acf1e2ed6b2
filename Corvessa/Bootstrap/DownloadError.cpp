/*
 * Builds download failures through one factory per kind and renders them as text for the log. Each
 * factory fills just the payload its kind needs, and description() depends on this when it
 * dereferences the endpoint or URL. logDownloadError then joins that text to the URL its caller
 * passes, which is separate from the one inside the error.
 */
#include "Corvessa/Bootstrap/DownloadError.h"

namespace corvessa {

using platform::foundation::URL;

DownloadError DownloadError::invalidEndpoint(Endpoint endpoint) {
    DownloadError error(Kind::invalidEndpoint);
    error.endpoint_ = std::move(endpoint);
    return error;
}

DownloadError DownloadError::requestError(std::optional<URL> url, std::optional<int> statusCode) {
    DownloadError error(Kind::requestError);
    error.url_ = std::move(url);
    error.statusCode_ = statusCode;
    return error;
}

DownloadError DownloadError::tooManyRedirects(URL originalURL) {
    DownloadError error(Kind::tooManyRedirects);
    error.url_ = std::move(originalURL);
    return error;
}

DownloadError DownloadError::invalidData() { return DownloadError(Kind::invalidData); }

std::string DownloadError::description() const {
    switch (kind_) {
        case Kind::invalidEndpoint: return "Invalid endpoint: " + endpoint_->url().absoluteString() + "!";
        case Kind::requestError: {
            std::string text = "Request error!";
            // Both parts are optional here, so status 404 without a URL gives "Request error!
            // (code=404)".
            if (url_) text += " " + url_->absoluteString();
            if (statusCode_) text += " (code=" + std::to_string(*statusCode_) + ")";
            return text;
        }
        case Kind::tooManyRedirects: return "Too many redirects when downloading " + url_->absoluteString() + "!";
        case Kind::invalidData: return "Invalid data!";
    }
    return "Invalid data!";
}

void logDownloadError(const platform::foundation::Error* error, const std::optional<URL>& url,
                      Logger::Subsystem subsystem) {
    // The pointer may be null; a URL is still appended then. An invalidData error without a URL
    // logs "Download failed! ->Invalid data!".
    std::string message = error ? "Download failed!" : "Unknown download error!";
    if (url) message += " ->" + url->absoluteString();
    if (error) message += " ->" + error->description();
    Logger::error(message, subsystem, Logger::Category::download);
}

}  // namespace corvessa
