/*
 * Builds one POST request from a payload and reduces what the transport gives back to a single
 * success or failure. A URL that cannot be built is answered directly, before the provider sees
 * any request; otherwise the provider's callback decides the outcome. Both members are const and
 * nothing is stored between uploads, so overlapping calls need no lock here.
 */
#include "Outside/Observability/ObservabilityUploader.h"

#include <stdexcept>

namespace outside::observability {

using platform::foundation::Result;

ObservabilityUploader::ObservabilityUploader(std::shared_ptr<InstrumentationProvider> provider, std::string uploadPath)
    : provider_(std::move(provider)), uploadPath_(std::move(uploadPath)) {
    if (!provider_) throw std::invalid_argument("An uploader needs a provider");
}

std::string ObservabilityUploader::UploadError::description() const {
    return "The telemetry upload was refused with HTTP status " + std::to_string(statusCode_);
}

platform::foundation::URLRequest ObservabilityUploader::makeRequest(platform::foundation::Data payload,
                                                                    const std::string& contentType) const {
    platform::foundation::URLRequest request(provider_->baseURL().appendingPercentEncodedPath(uploadPath_));
    request.setHTTPMethod("POST");
    request.setValue(contentType, "Content-Type");
    request.setHTTPBody(std::move(payload));
    return request;
}

void ObservabilityUploader::upload(platform::foundation::Data payload, const std::string& contentType,
                                   std::shared_ptr<const InstrumentationContext> context, Completion completion) {
    // The optional lets the request outlive the try block, which covers only its construction, so
    // an exception from the transport is not mistaken for a bad URL.
    std::optional<platform::foundation::URLRequest> request;
    try {
        request = makeRequest(std::move(payload), contentType);
    } catch (const std::invalid_argument&) {
        completion(Result<void>::failure(
            platform::foundation::makeError(platform::foundation::GenericError("The upload URL is not valid"))));
        return;
    }
    // The callback captures the completion and not the uploader, so an answer may arrive after the
    // uploader is gone. The completion is moved only here because the catch branch above still
    // needs it.
    provider_->sendRequest(
        *request, std::move(context),
        [completion = std::move(completion)](std::optional<platform::foundation::Data>,
                                             std::optional<platform::foundation::HTTPURLResponse> response,
                                             platform::foundation::ErrorPtr error) {
            // An error wins over any status. Both ends of the range are accepted: 200 and 299
            // succeed, while 199, 300 and 503 become an UploadError.
            if (error) {
                completion(Result<void>::failure(std::move(error)));
            } else if (response && (response->statusCode() < 200 || response->statusCode() > 299)) {
                completion(Result<void>::failure(platform::foundation::makeError(UploadError(response->statusCode()))));
            } else {
                completion(Result<void>::success());
            }
        });
}

}  // namespace outside::observability
