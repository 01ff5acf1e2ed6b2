/*
 * Builds one page's relative URL, wraps it in a GET request and hands it to the network, with a
 * single callback that sorts the answer. That callback either ends the request through
 * `completion` or starts `getPackletItems` over with the fallback flag set, so the retry takes the
 * same path as the first attempt. No state is kept between calls: network, token and completion
 * travel inside the callback.
 */
#include "Quintarel/Classes/Network/PackletRequestExecutor.h"

#include "Platform/Foundation/ErrorCode.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Quintarel/Classes/Network/NetworkErrors.h"

namespace quintarel {

namespace {

constexpr int kHTTPNotFound = 404;
constexpr double kPageTimeoutSeconds = 60;

bool isNotFound(const platform::foundation::ErrorPtr& error) {
    return error && platform::foundation::errorCode(*error) == kHTTPNotFound;
}

}  // namespace

std::string PackletRequestExecutor::packletURL(const std::optional<std::string>& relayToken, bool fallback) {
    // One flag picks both version and path, so the two stay paired. Without fallback, the token
    // "a=b" gives "/services/data/v56.0/connect/packlet/priming-records?relayToken=a%3Db".
    std::string url = std::string(Constants::urlStart) + (fallback ? Constants::oldVersion : Constants::newVersion) +
                      (fallback ? Constants::oldPath : Constants::newPath);
    if (relayToken) {
        url += "?relayToken=" + platform::foundation::percentEncode(*relayToken, platform::foundation::kUnreservedCharacters);
    }
    return url;
}

tessaline::NetRequest PackletRequestExecutor::requestToGetPackletItems(const std::optional<std::string>& relayToken,
                                                                       bool fallback) {
    // The path is fixed and the token is fully encoded, so the text always parses.
    platform::foundation::URLRequest request(platform::foundation::URL::fromString(packletURL(relayToken, fallback)).value(),
                                             platform::foundation::URLRequest::CachePolicy::useProtocolCachePolicy,
                                             kPageTimeoutSeconds);
    request.setHTTPMethod("GET");
    return tessaline::NetRequest(std::move(request));
}

void PackletRequestExecutor::getPackletItems(const std::shared_ptr<tessaline::Network>& network,
                                             const std::optional<std::string>& relayToken, bool isFallback,
                                             Completion completion) {
    network->sendRequest(
        requestToGetPackletItems(relayToken, isFallback),
        [network, relayToken, isFallback, completion = std::move(completion)](
            std::optional<platform::foundation::Data> data, platform::foundation::ErrorPtr error, auto) mutable {
            // The body is tested before the error, so a body that arrives together with a 404 is
            // delivered and not retried.
            if (data) return completion(std::move(data), std::move(error));
            if (!error) return completion(std::nullopt, platform::foundation::makeError(NetworkErrors::noData()));
            // The retry passes true, so a 404 from the older endpoint fails this test and falls
            // through to the last line; two requests are the limit.
            if (isNotFound(error) && !isFallback) {
                return getPackletItems(network, relayToken, true, std::move(completion));
            }
            completion(std::nullopt, std::move(error));
        });
}

}  // namespace quintarel
