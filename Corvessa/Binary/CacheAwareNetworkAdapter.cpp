/*
 * Answers requests for static resources from cached or freshly downloaded binary data and passes
 * the others to the target adapter. `sendRequest` drives it: the path test picks the requests
 * served here, `url` puts the path on the base URL's origin, and the cache lookup comes before the
 * download. Both sources meet in `response`, which turns the bytes into an answer's body or
 * refuses them. The helpers are static and the fields const, so concurrent requests share no state
 * that this code changes.
 */
#include "Corvessa/Binary/CacheAwareNetworkAdapter.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/UTF8.h"
#include "Platform/Foundation/UUID.h"

#include <algorithm>
#include <regex>
#include <string_view>
#include <utility>

namespace corvessa {

using dastrel::NetworkError;
using dastrel::NetworkErrorType;
using dastrel::Request;
using dastrel::Response;
using platform::foundation::Result;
using platform::foundation::URL;

namespace {

// The "^" ties the search to the start of the path and the final "." demands one more character:
// "/resource/1234567890123/a.js" matches, "/resource/1234567890123/" does not.
const std::regex& staticResourcePathRegex() {
    // Never destroyed: requests are adapted on any thread, also while the process exits.
    static const auto* pattern =
        new std::regex("^(?:/resource/[0-9]{13}/.)", std::regex::ECMAScript | std::regex::icase);
    return *pattern;
}

// True when no segment of `path` is "." or "..", or holds "#", "\" or an encoded "/" or "\": the URL
// then names exactly the file the path spells.
bool isPlainFilePath(std::string_view path) {
    std::size_t start = 0;
    // "<=" lets an empty last segment be examined too. For "/a/b" (size 4) the segments are "",
    // "a" and "b"; the last one ends at 4, `start` becomes 5 and the loop stops before `substr`
    // could throw.
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const auto segment = path.substr(start, end - start);
        if (segment.find_first_of("#\\") != std::string_view::npos) return false;
        const auto decoded = platform::foundation::percentDecode(segment);
        // The raw segment holds no "/" or "\", so one found here came from an escape: "%2F"
        // decodes to "/", "%2e%2e" to "..". A segment that cannot be decoded is refused as well.
        if (!decoded || *decoded == "." || *decoded == ".." || decoded->find_first_of("/\\") != std::string::npos)
            return false;
        start = end + 1;
    }
    return true;
}

// Any type that begins with "text" counts, parameters included, while the two script types must
// match as a whole; "application/json" therefore travels as Base64.
bool isTextMIMEType(const std::string& mimeType) {
    return mimeType.starts_with("text") || mimeType == "application/x-javascript" ||
           mimeType == "application/javascript";
}

}  // namespace

CacheAwareNetworkAdapter::CacheAwareNetworkAdapter(std::shared_ptr<BinaryDataManager> binaryDataManager,
                                                   std::shared_ptr<dastrel::NetworkAdapter> targetAdapter, URL baseURL)
    : binaryDataManager_(std::move(binaryDataManager)),
      targetAdapter_(std::move(targetAdapter)),
      baseURL_(std::move(baseURL)) {}

std::string CacheAwareNetworkAdapter::sendRequest(const Request& request, ResponseHandler onResponse,
                                                  ErrorHandler onError) {
    const auto resourceURL = requestIsForStaticResource(request) ? url(request, baseURL_) : std::nullopt;
    if (!resourceURL) return targetAdapter_->sendRequest(request, std::move(onResponse), std::move(onError));
    // Empty when there is no record and also when its text is not valid UTF-8, so both cases go on
    // to the download.
    if (auto cached = cachedResponse(*resourceURL, *binaryDataManager_)) {
        // Queued even when called on the main thread, so the handler never runs inside this call.
        platform::dispatch::DispatchQueue::main()->async(
            [onResponse = std::move(onResponse), cached = std::move(*cached)] { onResponse(cached); });
    } else {
        binaryDataManager_->downloadBinaryData(
            *resourceURL, true,
            [onResponse = std::move(onResponse), onError = std::move(onError)](Result<BinaryData> result) {
                if (result.isFailure()) {
                    onError(NetworkError(NetworkErrorType::unspecified, result.error()->description()));
                } else if (auto answer = response(result.value())) {
                    onResponse(*answer);
                } else {
                    // Reached when the download succeeded but its text is not valid UTF-8.
                    onError(NetworkError(NetworkErrorType::unspecified, "unable to generate response"));
                }
            });
    }
    return platform::foundation::UUID::random().uuidString();
}

void CacheAwareNetworkAdapter::cancelRequest(const std::string& token) { targetAdapter_->cancelRequest(token); }

bool CacheAwareNetworkAdapter::requestIsForStaticResource(const Request& request) {
    // The prefix test is case-sensitive and narrows the pattern, which ignores case:
    // "/Resource/..." is turned away here.
    return request.path.starts_with("/resource/") && std::regex_search(request.path, staticResourcePathRegex()) &&
           isPlainFilePath(request.path);
}

std::optional<URL> CacheAwareNetworkAdapter::url(const Request& request, const URL& baseURL) {
    const auto host = baseURL.host();
    if (!host) return std::nullopt;
    std::string text = "https://" + *host;
    if (const auto port = baseURL.port()) text += ":" + std::to_string(*port);
    // The path is known to begin with "/resource/", so appending it cannot extend the host or the
    // port.
    return URL::fromString(text + request.path);
}

std::optional<Response> CacheAwareNetworkAdapter::cachedResponse(const URL& url,
                                                                 const BinaryDataManager& binaryDataManager) {
    const auto binary = binaryDataManager.cachedBinaryData(url);
    if (!binary) return std::nullopt;
    return response(*binary);
}

std::optional<Response> CacheAwareNetworkAdapter::response(const BinaryData& binary) {
    std::string body;
    if (isTextMIMEType(binary.mimeType)) {
        if (!platform::foundation::isValidUTF8(binary.data)) return std::nullopt;
        body = binary.data;
    } else {
        body = platform::foundation::base64Encoded(binary.data);
    }
    // The length counts the stored bytes, not the body: three bytes of an image become four Base64
    // characters, yet "Content-Length" is "3".
    return Response(200, {{"Content-Type", binary.mimeType}, {"Content-Length", std::to_string(binary.data.size())}},
                    std::move(body));
}

}  // namespace corvessa
