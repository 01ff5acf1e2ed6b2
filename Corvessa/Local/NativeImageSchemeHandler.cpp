/*
 * Answers image tasks of the web view with bytes from a weakly held delegate. start() takes a
 * strong reference to the delegate, derives the https address through binaryDataURL and passes the
 * task into the completion, where answerWithBinaryData decides between bytes and failure. The
 * stopped state is checked right before a task is answered, since the delegate may deliver long
 * after start() returned.
 */
#include "Corvessa/Local/NativeImageSchemeHandler.h"

#include "Corvessa/Common/Logger.h"
#include "Corvessa/Local/NativeImageSchemeError.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace corvessa {

using platform::foundation::Result;
using platform::foundation::URL;
using platform::web::URLSchemeTask;

namespace {

constexpr int kHTTPSPort = 443;

// Ignores case and asks for a subtype after the six characters of "image/": "IMAGE/PNG" passes, a
// bare "image/" does not. The unsigned char parameter keeps std::tolower defined for bytes above
// 127.
bool isImageType(const std::string& mimeType) {
    std::string lower(mimeType);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.starts_with("image/") && lower.size() > 6;
}

// Answers `task` unless the web view has stopped it.
void failUnlessStopped(URLSchemeTask& task, const platform::foundation::Error& error) {
    if (!task.isStopped()) task.fail(error);
}

void answerWithBinaryData(URLSchemeTask& task, Result<BinaryData> result) {
    if (result.isFailure()) {
        failUnlessStopped(task, *result.error());
        return;
    }
    if (!isImageType(result.value().mimeType)) {
        failUnlessStopped(task, NativeImageSchemeError(NativeImageSchemeError::Code::notAnImage));
        return;
    }
    if (!task.isStopped()) task.finish(std::move(result.value().data), result.value().mimeType);
}

}  // namespace

void NativeImageSchemeHandler::setBinaryDataManager(std::weak_ptr<SchemeHandlerBinaryDelegate> delegate) {
    std::lock_guard lock(mutex_);
    binaryDataManager_ = std::move(delegate);
}

std::shared_ptr<SchemeHandlerBinaryDelegate> NativeImageSchemeHandler::binaryDataManager() const {
    std::lock_guard lock(mutex_);
    // The lock yields a strong reference or null, so a delegate found here cannot be destroyed
    // while the caller uses it.
    return binaryDataManager_.lock();
}

void NativeImageSchemeHandler::start(std::shared_ptr<URLSchemeTask> task) {
    auto delegate = binaryDataManager();
    if (!delegate) {
        Logger::warning("Binary data manager is nil and binary requests cannot be serviced.", Logger::Subsystem::binary,
                        Logger::Category::unspecified);
        failUnlessStopped(*task, NativeImageSchemeError(NativeImageSchemeError::Code::binaryDataManagerUnavailable));
        return;
    }
    auto requestURL = task->requestURL();
    auto httpsURL = requestURL ? binaryDataURL(*requestURL, platformPort_) : std::nullopt;
    if (!httpsURL) {
        Logger::warning("Failed to get a HTTP URL from URL scheme task!", Logger::Subsystem::binary,
                        Logger::Category::unspecified);
        failUnlessStopped(*task, NativeImageSchemeError(NativeImageSchemeError::Code::invalidImageURL));
        return;
    }
    // The completion owns the task and does not capture the handler, so a late answer works even
    // after the handler is gone.
    delegate->schemeHandlerBinaryData(*httpsURL, [task = std::move(task)](Result<BinaryData> result) {
        answerWithBinaryData(*task, std::move(result));
    });
}

void NativeImageSchemeHandler::stop(const std::shared_ptr<URLSchemeTask>&) {}

std::optional<URL> NativeImageSchemeHandler::binaryDataURL(const URL& url, std::optional<int> platformPort) {
    auto components = platform::foundation::URLComponents::fromURL(url);
    // An https URL names a host (RFC 9110); without one there is nothing to fetch.
    if (!components || !components->host || components->host->empty()) return std::nullopt;
    // The page's images are plain https addresses, on the platform server or elsewhere: user info or
    // another port would send the fetch somewhere the page's images never are.
    if (components->user || components->password) return std::nullopt;
    // Without a platform port a named port must be 443, because a set port never equals an empty
    // optional. With platform port 8443, ports 443 and 8443 pass and 80 gives nothing.
    if (components->port && *components->port != kHTTPSPort && components->port != platformPort) return std::nullopt;
    components->scheme = "https";
    return components->url();
}

}  // namespace corvessa
