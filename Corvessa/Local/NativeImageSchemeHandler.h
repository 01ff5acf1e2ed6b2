// The web view's handler of the "nativeimage" URL scheme, through which the generated page shows the
// web application's images without a network: the page rewrites "https://" image sources to
// "nativeimage://", and the handler turns each address back into its https form (only the scheme
// changes; an address with user info, or with a port other than 443 and the platform server's, has
// none), asks its delegate for the bytes and answers the task with them and their MIME type.
//
// Every task gets one answer unless the web view stopped it first:
//   - no delegate (never set, or released): the warning "Binary data manager is nil and binary requests
//     cannot be serviced." (binary, unspecified) and a failure;
//   - no URL or no https form of it: the warning "Failed to get a HTTP URL from URL scheme task!" and a
//     failure;
//   - the delegate's error: a failure with that error;
//   - data whose MIME type is not "image/...": a failure, no bytes;
//   - else the bytes, with the MIME type and the byte count as content length.
// A task stopped by the web view gets no answer, also when the delegate answers later.
//
// Thread safety: the delegate may be set and read from any thread; start() and stop() come from the web
// view (main thread) and the answer is given on the thread that delivers the delegate's data. The handler
// holds its delegate weakly, so it never keeps the boot manager alive.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/Local/SchemeHandlerBinaryDelegate.h"
#include "Platform/Web/URLSchemeHandler.h"

#include <memory>
#include <mutex>
#include <optional>

namespace corvessa {

class CORVESSA_EXPORT NativeImageSchemeHandler : public platform::web::URLSchemeHandler {
public:
    static constexpr const char* kScheme = "nativeimage";

    // `platformPort`: the port of the platform server's base URL, allowed besides https's own.
    explicit NativeImageSchemeHandler(std::optional<int> platformPort = std::nullopt) : platformPort_(platformPort) {}
    NativeImageSchemeHandler(const NativeImageSchemeHandler&) = delete;
    NativeImageSchemeHandler& operator=(const NativeImageSchemeHandler&) = delete;

    void setBinaryDataManager(std::weak_ptr<SchemeHandlerBinaryDelegate> delegate);
    std::shared_ptr<SchemeHandlerBinaryDelegate> binaryDataManager() const;

    void start(std::shared_ptr<platform::web::URLSchemeTask> task) override;
    // Nothing to do: the task is marked stopped and the handler checks that before it answers.
    void stop(const std::shared_ptr<platform::web::URLSchemeTask>& task) override;

    // `url` with the scheme "https" and every other part unchanged; nothing when `url` has no host, has
    // user info, names a port other than 443 and `platformPort`, or that forms no URL.
    static std::optional<platform::foundation::URL> binaryDataURL(const platform::foundation::URL& url,
                                                                  std::optional<int> platformPort = std::nullopt);

private:
    const std::optional<int> platformPort_;
    mutable std::mutex mutex_;
    std::weak_ptr<SchemeHandlerBinaryDelegate> binaryDataManager_;
};

}  // namespace corvessa
