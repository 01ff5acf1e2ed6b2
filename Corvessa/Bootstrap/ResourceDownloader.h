// Downloads the application manifest (decoded, with the server pinning cookies of its answer saved),
// the manifest's resources (as text) and binary data (with an expiry date, redirects followed up to
// maximumRedirectCount()). Every request goes through the data loader given at creation; manifest and
// resource downloads are each recorded as a "ResourceDownload" activity.
//
// Only URLs the DownloadURLPolicy permits are fetched (redirect targets included); a refused URL fails
// with requestError without a request. Only answers with a status of 200 to 299 are decoded or
// delivered; any other status fails with requestError carrying it, so an error page never becomes a
// manifest or a script. Manifest and resource redirects are not followed (the host does not follow
// them either) and fail the same way.
//
// Every fetch returns at once and calls its completion exactly once, on the thread on which the data
// loader answered (a refused URL: on a global queue). A binary download whose downloader is gone when an
// answer arrives completes with requestError. Thread safety: any number of fetches may run at once from
// any threads; the downloader's fields never change.
#pragma once

#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Bootstrap/DownloadURLPolicy.h"
#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Export.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT ResourceDownloader : public std::enable_shared_from_this<ResourceDownloader> {
public:
    using Context = std::shared_ptr<const outside::observability::InstrumentationContext>;
    // Sends one request and calls the completion exactly once (HostApp::sendRequest's contract).
    using DataLoader = std::function<void(const platform::foundation::URLRequest& request, Context context,
                                          HostApp::SendCompletion completion)>;
    template <class T>
    using Completion = std::function<void(platform::foundation::Result<T>)>;

    static std::shared_ptr<ResourceDownloader> make(
        DataLoader dataLoader, const std::shared_ptr<outside::observability::InstrumentedSession>& instrumentedSession,
        DownloadURLPolicy policy = {});

    ResourceDownloader(const ResourceDownloader&) = delete;
    ResourceDownloader& operator=(const ResourceDownloader&) = delete;

    // Fetches and decodes the manifest, sending the pinning cookies of `cookieStore` and saving those the
    // answer sets into it (also when the body then fails to decode). Fails with requestError (transport
    // failure, refused URL, status outside 2xx) or invalidData (logged with the text after "Unable to
    // decode: ").
    void fetchManifest(const platform::foundation::URL& url, std::shared_ptr<KeyValueStore> cookieStore,
                       Context context, Completion<Manifest> completion);

    // Fetches one resource as text, sending `cookies`. Fails with requestError, or invalidData when the
    // body is not UTF-8.
    void fetchResource(const platform::foundation::URL& url, const std::vector<platform::net::Cookie>& cookies,
                       Context context, Completion<std::string> completion);

    // Fetches binary data without cookies, following redirects: the seventh redirect fails with
    // tooManyRedirects carrying `url`. The expiry comes from the answer's Cache-Control or Expires, else
    // `defaultMaxAge` seconds from now. Fails with requestError naming the URL of the last request, or
    // invalidData when no expiry can be computed. Records no activity.
    void fetchBinaryData(const platform::foundation::URL& url, std::int64_t defaultMaxAge, Context context,
                         Completion<BinaryData> completion);

private:
    ResourceDownloader(DataLoader dataLoader, std::shared_ptr<outside::observability::Instrumentation> instrumentation,
                       DownloadURLPolicy policy);

    // True (and `onRefused` called on a global queue) when the policy refuses `url`.
    bool refuseUnlessPermitted(const platform::foundation::URL& url, Logger::Subsystem subsystem,
                               std::function<void(platform::foundation::ErrorPtr)> onRefused) const;
    std::shared_ptr<outside::observability::Activity> startResourceDownloadActivity(
        const platform::foundation::URL& url, const Context& context) const;
    void fetchBinaryData(const platform::foundation::URL& url, std::int64_t defaultMaxAge, Context context,
                         int redirectCount, std::optional<platform::foundation::URL> originalURL,
                         Completion<BinaryData> completion);

    const DataLoader dataLoader_;
    const std::shared_ptr<outside::observability::Instrumentation> instrumentation_;
    const DownloadURLPolicy policy_;
};

}  // namespace corvessa
