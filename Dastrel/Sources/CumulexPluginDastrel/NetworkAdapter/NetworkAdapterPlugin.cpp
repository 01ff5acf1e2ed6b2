/*
 * Carries requests from script to a network adapter and brings the answers back through a serial
 * queue. sendRequest first decides whether a POST should be rebuilt as a multipart form, then
 * hands the request to the adapter with two callbacks that share one gate. The gate lets the first
 * answer through and queues it at a priority taken from the original request. When the body turns
 * out to be no form, or a file's bytes or type rule the form out, the rebuild falls back to the
 * request as it came.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapterPlugin.h"

#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/MultiPartBody.h"
#include "Dastrel/Sources/SqliteStore/StoreLog.h"
#include "Outside/Cumulex/Binder.h"
#include "Platform/Dispatch/BlockOperation.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UUID.h"

namespace dastrel {

using outside::cumulex::Callback;
using platform::dispatch::BlockOperation;
using platform::dispatch::OnceCallback;
using platform::dispatch::QueuePriority;
using platform::dispatch::RepeatPolicy;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Searches file contents as well as names and types, because a boundary that occurs inside a part
// could be read as the end of that part.
bool occursInFields(const std::string& boundary, const std::vector<MultipartFormField>& fields) {
    for (const auto& field : fields) {
        if (const auto* text = std::get_if<MultipartFormField::Text>(&field.kind)) {
            if (contains(text->name, boundary) || contains(text->value, boundary)) return true;
        } else {
            const auto& file = std::get<MultipartFormField::File>(field.kind);
            if (contains(file.name, boundary) || contains(file.filename, boundary) || contains(file.type, boundary) ||
                contains(file.value, boundary)) {
                return true;
            }
        }
    }
    return false;
}

// A MIME type goes into its header line as given, so a line break in it would start a header of its own.
bool hasUnsafeMimeType(const std::vector<MultipartFormField>& fields) {
    for (const auto& field : fields) {
        const auto* file = std::get_if<MultipartFormField::File>(&field.kind);
        if (file && file->type.find_first_of("\r\n") != std::string::npos) return true;
    }
    return false;
}

void logRebuildFailure() { StoreLog::event("Unable to create a multipart form request"); }

}  // namespace

std::shared_ptr<NetworkAdapterPlugin> NetworkAdapterPlugin::make(std::shared_ptr<NetworkAdapter> networkAdapter,
                                                                 std::shared_ptr<BinaryStore> binaryStore) {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<NetworkAdapterPlugin>(
        new NetworkAdapterPlugin(std::move(networkAdapter), std::move(binaryStore)));
}

NetworkAdapterPlugin::NetworkAdapterPlugin(std::shared_ptr<NetworkAdapter> networkAdapter,
                                           std::shared_ptr<BinaryStore> binaryStore)
    : networkAdapter_(std::move(networkAdapter)),
      binaryStore_(std::move(binaryStore)),
      responseQueue_(std::make_shared<platform::dispatch::OperationQueue>()) {
    // One operation at a time keeps two results from being delivered at once, and makes waiting
    // results queue up where their priority can order them.
    responseQueue_->setMaxConcurrentOperationCount(1);
}

void NetworkAdapterPlugin::bind(outside::cumulex::Binder& binder) {
    // The bound functions share ownership, so the plugin lives at least as long as they do.
    // shared_from_this needs an owning shared_ptr to exist already, which make provides.
    auto self = shared_from_this();
    binder.bind("sendRequest", [self](Request request, Callback<Response> onResponse, Callback<NetworkError> onError) {
        return self->sendRequest(
            request, [onResponse](const Response& response) { onResponse(response); },
            [onError](const NetworkError& error) { onError(error); });
    });
    binder.bind("cancelRequest", [self](std::string token) { self->cancelRequest(token); });
}

std::string NetworkAdapterPlugin::sendRequest(const Request& request, NetworkAdapter::ResponseHandler onResponse,
                                              NetworkAdapter::ErrorHandler onError) {
    // The check is a plain text search, so the body is parsed only when the key occurs in it.
    Request toSend = shouldBuildFormDataRequest(request) ? multipartFormRequest(request) : request;
    int priority = operationQueuePriority(request.priority);
    // The adapter may answer more than once, or both ways: the first answer wins.
    auto answer = OnceCallback<void(std::function<void()>)>(
                      [queue = responseQueue_, priority](std::function<void()> deliver) {
                          // The lambda holds the queue and not the plugin, so an answer that
                          // arrives after the plugin is gone still has a queue to go to.
                          queue->addOperation(BlockOperation::make(std::move(deliver), priority));
                      },
                      RepeatPolicy::tolerate)
                      .share();
    return networkAdapter_->sendRequest(
        toSend,
        [answer, onResponse = std::move(onResponse)](const Response& response) {
            // The response is copied into the closure, since delivery happens later, when the
            // adapter's reference may no longer be valid.
            answer([onResponse, response] { onResponse(response); });
        },
        [answer, onError = std::move(onError)](const NetworkError& error) {
            answer([onError, error] { onError(error); });
        });
}

void NetworkAdapterPlugin::cancelRequest(const std::string& token) { networkAdapter_->cancelRequest(token); }

bool NetworkAdapterPlugin::shouldBuildFormDataRequest(const Request& request) {
    // The search also matches the key's text elsewhere, as in {"note": "namedEntries"}. Such a
    // request passes this test, but decoding then finds no such member and the request goes out
    // unchanged.
    return request.method == HTTPMethod::POST && request.body && contains(*request.body, "namedEntries");
}

int NetworkAdapterPlugin::operationQueuePriority(const std::optional<RequestPriority>& priority) {
    switch (priority.value_or(RequestPriority::normal)) {
        case RequestPriority::high: return QueuePriority::veryHigh;
        case RequestPriority::normal: return QueuePriority::normal;
        case RequestPriority::background: return QueuePriority::veryLow;
    }
    return QueuePriority::normal;
}

Request NetworkAdapterPlugin::multipartFormRequest(const Request& request) const {
    if (!request.body) return request;
    auto json = platform::foundation::parseJSON(*request.body);
    if (!json) return request;
    std::vector<MultipartFormField> fields;
    try {
        fields = MultiPartBody::decode(*json).fields(*binaryStore_);
    } catch (const platform::foundation::JSON::exception&) {
        // Not logged, because ordinary JSON bodies that merely mention the key end up here too. A
        // form that decodes but lacks its file bytes is logged below.
        return request;
    } catch (const FormFieldError&) {
        logRebuildFailure();
        return request;
    }
    // A body of {"namedEntries": []} decodes to no parts and keeps its original text, instead of
    // becoming a multipart body with nothing in it.
    if (fields.empty()) return request;
    if (hasUnsafeMimeType(fields)) {
        logRebuildFailure();
        return request;
    }
    // A new UUID is drawn until no part contains it. A clash is very unlikely, so the loop body
    // hardly ever runs.
    auto boundary = platform::foundation::UUID::random().uuidString();
    while (occursInFields(boundary, fields)) boundary = platform::foundation::UUID::random().uuidString();
    return Request::multipartFormRequest(request, fields, boundary);
}

}  // namespace dastrel
