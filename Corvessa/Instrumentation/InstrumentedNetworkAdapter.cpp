/*
 * Wraps another network adapter so that a request is measured as an activity on its way through.
 * sendRequest sends a copy of the request carrying the activity's header fields, while the message
 * is filled from the original. The two wrapped callbacks share the activity and the message: the
 * one that runs completes the message, stops the activity and then hands over to the caller.
 */
#include "Corvessa/Instrumentation/InstrumentedNetworkAdapter.h"

#include "Corvessa/Instrumentation/HttpMessageFields.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_Http.pb.h"

#include <utility>

namespace corvessa {

namespace {

// Null means the activity starts without a context. The root id is tested first because it is
// dereferenced below, while an absent trace id is passed on as it is.
std::shared_ptr<const outside::observability::InstrumentationContext> contextOf(const dastrel::Request& request) {
    if (!request.observabilityContext || !request.observabilityContext->rootId) return nullptr;
    return std::make_shared<const outside::observability::InstrumentationContext>(
        outside::observability::InstrumentationContext{*request.observabilityContext->rootId,
                                                       request.observabilityContext->traceId});
}

}  // namespace

InstrumentedNetworkAdapter::InstrumentedNetworkAdapter(
    const std::shared_ptr<outside::observability::InstrumentedSession>& instrumentedBy,
    std::shared_ptr<dastrel::NetworkAdapter> targetAdapter)
    : instrumentation_(instrumentedBy->instrumentation("InstrumentedNetworkAdapter")),
      targetAdapter_(std::move(targetAdapter)) {}

std::string InstrumentedNetworkAdapter::sendRequest(const dastrel::Request& request, ResponseHandler onResponse,
                                                    ErrorHandler onError) {
    auto activity = instrumentation_->startActivity("Http", {contextOf(request)});
    auto copy = request;
    // Written to the copy, since the caller's request is const and stays unchanged.
    for (const auto& [name, value] : activity->headerFields()) copy.headers[name] = value;
    auto message = std::make_shared<outside::observability::Qv_Corvessa_Http>();
    message->set_url(sanitizedURLText(request.path));
    message->set_method(dastrel::rawValue(request.method));
    message->set_request_body_size(request.body ? static_cast<std::int64_t>(request.body->size()) : 0);
    const auto pathURL = platform::foundation::URL::fromString(request.path);
    // A path that does not parse as a URL is reported with length 0 and is still sent.
    message->set_query_length(pathURL ? queryLength(*pathURL) : 0);
    return targetAdapter_->sendRequest(
        copy,
        [activity, message, onResponse = std::move(onResponse)](const dastrel::Response& response) {
            // Set on this path only, so a request that ends in an error leaves the status code
            // unset.
            message->set_status_code(statusCodeField(response.status));
            message->set_response_body_size(response.body ? static_cast<std::int64_t>(response.body->size()) : 0);
            activity->stop(*message);
            onResponse(response);
        },
        [activity, message, onError = std::move(onError)](const dastrel::NetworkError& error) {
            activity->recordError(error);
            activity->stop(*message);
            onError(error);
        });
}

void InstrumentedNetworkAdapter::cancelRequest(const std::string& token) { targetAdapter_->cancelRequest(token); }

}  // namespace corvessa
