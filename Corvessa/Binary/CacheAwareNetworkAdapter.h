// A network adapter in front of a worker's network adapter that answers requests for the server's static
// resources from the binary data cache, so that worker scripts load them offline and without the host's
// REST client.
//
// A request is for a static resource when its path begins with "/resource/", exactly 13 digits, "/" and
// at least one more character (the prefix is case-sensitive, the digits pattern is not) and names a plain
// file path: no "." or ".." segment (also percent-encoded), no "\", "#" or encoded "/" or "\". Its URL
// is "https://" + the base URL's host (and ":" port when the base URL has one) + the path; the method, the
// request's host and its query parameters play no part, so the URL always keeps the base URL's origin.
// A cached record (any age) is answered from the main queue, asynchronously (so the host must be
// draining it); otherwise the URL is downloaded into the cache and answered on the thread the download
// completes on. Every other request,
// and one whose URL cannot be made, goes to the target adapter unchanged with its token.
//
// An answer has status 200, "Content-Type" (the record's MIME type) and "Content-Length" (the byte
// count); a text type ("text...", "application/javascript", "application/x-javascript") carries the
// bytes as UTF-8 text, any other type as Base64. Text that is no valid UTF-8 is downloaded again, and
// when the download's text is no valid UTF-8 either, the error is "unable to generate response".
//
// Tokens of requests served here are new random UUIDs registered nowhere: `cancelRequest` hands every
// token to the target adapter and does not stop a download or its callback. Each request gets exactly
// one callback.
//
// Thread safety: every member may be called from any thread; the adapter's fields never change.
#pragma once

#include "Corvessa/Binary/BinaryDataManager.h"
#include "Corvessa/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapter.h"
#include "Platform/Foundation/URL.h"

#include <memory>
#include <optional>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT CacheAwareNetworkAdapter final : public dastrel::NetworkAdapter {
public:
    // Only `baseURL`'s host and port are used.
    CacheAwareNetworkAdapter(std::shared_ptr<BinaryDataManager> binaryDataManager,
                             std::shared_ptr<dastrel::NetworkAdapter> targetAdapter, platform::foundation::URL baseURL);
    CacheAwareNetworkAdapter(const CacheAwareNetworkAdapter&) = delete;
    CacheAwareNetworkAdapter& operator=(const CacheAwareNetworkAdapter&) = delete;

    std::string sendRequest(const dastrel::Request& request, ResponseHandler onResponse, ErrorHandler onError) override;
    void cancelRequest(const std::string& token) override;

private:
    static bool requestIsForStaticResource(const dastrel::Request& request);
    static std::optional<platform::foundation::URL> url(const dastrel::Request& request,
                                                        const platform::foundation::URL& baseURL);
    static std::optional<dastrel::Response> cachedResponse(const platform::foundation::URL& url,
                                                           const BinaryDataManager& binaryDataManager);
    static std::optional<dastrel::Response> response(const BinaryData& binary);

    const std::shared_ptr<BinaryDataManager> binaryDataManager_;
    const std::shared_ptr<dastrel::NetworkAdapter> targetAdapter_;
    const platform::foundation::URL baseURL_;
};

}  // namespace corvessa
