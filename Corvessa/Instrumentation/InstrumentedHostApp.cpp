/*
 * Wraps a host so that sendRequest is recorded as an activity while the other calls pass straight
 * through. Each request's activity and message are shared with its completion, which adds the
 * response fields, stops the activity and then answers the caller.
 */
#include "Corvessa/Instrumentation/InstrumentedHostApp.h"

#include "Corvessa/Instrumentation/HttpMessageFields.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_Http.pb.h"

#include <utility>

namespace corvessa {

InstrumentedHostApp::InstrumentedHostApp(
    std::shared_ptr<HostApp> hostApp,
    const std::shared_ptr<outside::observability::InstrumentedSession>& instrumentedSession)
    : hostApp_(std::move(hostApp)), instrumentation_(instrumentedSession->instrumentation("InstrumentedHostApp")) {}

std::vector<WorkerPlugin> InstrumentedHostApp::workerPlugins() const { return hostApp_->workerPlugins(); }

void InstrumentedHostApp::invalidateModule(const std::string& name) { hostApp_->invalidateModule(name); }

bool InstrumentedHostApp::isNetworkAvailable() const { return hostApp_->isNetworkAvailable(); }

std::shared_ptr<KeyValueStore> InstrumentedHostApp::cache(const std::string& storeID) {
    return hostApp_->cache(storeID);
}

void InstrumentedHostApp::sendRequest(const platform::foundation::URLRequest& request,
                                      std::shared_ptr<const outside::observability::InstrumentationContext> context,
                                      SendCompletion completion) {
    auto activity = instrumentation_->startActivity("Http", {context});
    // The caller's request is const, so the header fields go on a copy. The message is filled from
    // that same copy and so describes the request as sent.
    auto copy = request;
    for (const auto& [name, value] : activity->headerFields()) copy.addValue(value, name);
    // Shared because the completion needs it after this call returns. The lambda's captures are
    // const, but the message behind the pointer can still be changed.
    auto message = std::make_shared<outside::observability::Qv_Corvessa_Http>();
    message->set_url(sanitizedURLText(copy.url().absoluteString()));
    message->set_method(copy.httpMethod());
    message->set_request_body_size(copy.httpBody() ? static_cast<std::int64_t>(copy.httpBody()->size()) : 0);
    message->set_query_length(queryLength(copy.url()));
    // The context can be moved now because the activity was already started with its own copy.
    hostApp_->sendRequest(
        copy, std::move(context),
        [activity, message, completion = std::move(completion)](
            std::optional<platform::foundation::Data> data,
            std::optional<platform::foundation::HTTPURLResponse> response, platform::foundation::ErrorPtr error) {
            // Without a response, the status code and response size stay unset; a response without
            // data records a size of 0.
            if (response) {
                message->set_status_code(statusCodeField(response->statusCode()));
                message->set_response_body_size(data ? static_cast<std::int64_t>(data->size()) : 0);
            }
            // The error must be recorded before the activity stops and before the last line moves
            // it away, after which it could no longer be read here.
            if (error) activity->recordError(*error);
            activity->stop(*message);
            completion(std::move(data), std::move(response), std::move(error));
        });
}

void InstrumentedHostApp::logMessage(const std::string& message, LogLevel level) {
    hostApp_->logMessage(message, level);
}

void InstrumentedHostApp::onIdle(double timestamp) { hostApp_->onIdle(timestamp); }

}  // namespace corvessa
