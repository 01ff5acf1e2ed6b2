// Sends batches of encoded telemetry to the upload endpoint under a provider's base URL, through the
// provider's sendRequest (so the provider's transport decides authentication).
//
// Each upload is one POST of the payload with its content type to `baseURL` joined with the upload path.
// It succeeds when the transport reports no error and the server answers with a 2xx status.
//
// Thread safety: every operation may be called from any thread; uploads may overlap.
#pragma once

#include "Outside/Observability/Export.h"
#include "Outside/Observability/InstrumentationProvider.h"
#include "Platform/Foundation/Result.h"

#include <functional>
#include <memory>
#include <string>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT ObservabilityUploader {
public:
    using Completion = std::function<void(platform::foundation::Result<void>)>;

    static constexpr const char* kDefaultUploadPath = "/observability/upload";
    static constexpr const char* kProtobufContentType = "application/x-protobuf";

    // The upload path is already percent-encoded and begins with "/".
    explicit ObservabilityUploader(std::shared_ptr<InstrumentationProvider> provider,
                                   std::string uploadPath = kDefaultUploadPath);
    ObservabilityUploader(const ObservabilityUploader&) = delete;
    ObservabilityUploader& operator=(const ObservabilityUploader&) = delete;

    // The request an upload of `payload` sends.
    platform::foundation::URLRequest makeRequest(platform::foundation::Data payload,
                                                 const std::string& contentType) const;

    // Uploads `payload`; `completion` is called exactly once, on the transport's thread, with success or
    // the transport's error, or an UploadError for a non-2xx answer.
    void upload(platform::foundation::Data payload, const std::string& contentType,
                std::shared_ptr<const InstrumentationContext> context, Completion completion);

    // The upload endpoint answered with a status outside 2xx.
    class UploadError : public platform::foundation::Error {
    public:
        explicit UploadError(int statusCode) : statusCode_(statusCode) {}
        int statusCode() const { return statusCode_; }
        std::string description() const override;

    private:
        int statusCode_;
    };

private:
    const std::shared_ptr<InstrumentationProvider> provider_;
    const std::string uploadPath_;
};

}  // namespace outside::observability
