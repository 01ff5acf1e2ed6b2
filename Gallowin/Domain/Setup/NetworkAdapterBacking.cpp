/*
 * Carries script requests to the REST client and sorts what comes back into a response or a
 * network error. A refused conversion is reported from a global queue and gets no token, while an
 * accepted request is stored, sent and taken out of storage when its completion runs. Both
 * callbacks hold only a weak pointer to the shared core, so destroying the backing silences them.
 * Failures pass through parseErrorBody, which turns those with an HTTP answer back into responses
 * and leaves the rest to mapError.
 */
#include "Gallowin/Domain/Setup/NetworkAdapterBacking.h"

#include "Gallowin/Domain/Setup/NetworkAdapterRequestStorage.h"
#include "Gallowin/Domain/Setup/RequestPathSanitizer.h"
#include "Gallowin/Domain/Setup/RestRequestConversion.h"
#include "Gallowin/Domain/Setup/VSDKLogger.h"
#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/UTF8.h"
#include "Platform/Net/NetError.h"

#include <optional>
#include <utility>

namespace gallowin {

namespace {

using dastrel::NetworkError;
using dastrel::NetworkErrorType;
using dastrel::Response;
using outside::quorvanesdk::QVLogLevel;
using outside::quorvanesdk::QVRestAPI;
using outside::quorvanesdk::QVRestRequest;
using outside::quorvanesdk::RestClientError;
using outside::quorvanesdk::RestResponse;
using platform::foundation::Data;
using platform::foundation::HTTPURLResponse;

bool isOfflineOrTimedOut(const RestClientError& error) {
    if (error.kind() != RestClientError::Kind::transport) return false;
    // The underlying error may be of another type or absent; dynamic_cast gives null for both,
    // which the next check covers.
    const auto* netError = dynamic_cast<const platform::net::NetError*>(error.underlyingError().get());
    if (!netError) return false;
    return netError->kind() == platform::net::NetError::Kind::timeout ||
           netError->kind() == platform::net::NetError::Kind::cannotConnect;
}

Response responseFrom(const HTTPURLResponse& urlResponse, const Data& body) {
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : urlResponse.allHeaderFields()) headers.emplace(name, value);
    std::optional<std::string> text;
    // A body that is not UTF-8 leaves the text unset, while the status and headers are still
    // handed on.
    if (platform::foundation::isValidUTF8(body)) text = body;
    return Response(urlResponse.statusCode(), std::move(headers), std::move(text));
}

std::string unreachableMessage(const std::string& path) { return sanitizeString(path) + " could not be reached"; }

}  // namespace

struct NetworkAdapterBacking::Core {
    std::shared_ptr<RequestStorage> requestStorage;
    std::shared_ptr<NetworkRestClient> injectedRestAPI;

    void send(const QVRestRequest& request, QVRestAPI::Completion completion) const {
        if (injectedRestAPI) {
            injectedRestAPI->send(request, std::move(completion));
        } else {
            QVRestAPI::shared().send(request, std::move(completion));
        }
    }
};

dastrel::NetworkError NetworkAdapterBacking::pure::mapError(const platform::foundation::Error& error) {
    const auto* restError = dynamic_cast<const RestClientError*>(&error);
    // The && binds tighter than the ?:, so an error that is no RestClientError gives unspecified
    // without being dereferenced.
    const auto type = restError && isOfflineOrTimedOut(*restError) ? NetworkErrorType::timeout
                                                                    : NetworkErrorType::unspecified;
    return NetworkError(type, error.description());
}

std::variant<dastrel::Response, dastrel::NetworkError> NetworkAdapterBacking::pure::parseErrorBody(
    const platform::foundation::Error& error) {
    const auto* restError = dynamic_cast<const RestClientError*>(&error);
    // All conditions must hold, since the return dereferences both the answer and its body. A 404
    // with a JSON body thus becomes a Response with status 404, but a 404 without body data is
    // logged and mapped to unspecified.
    if (restError && restError->kind() == RestClientError::Kind::httpStatus && restError->responseData() &&
        restError->urlResponse()) {
        return responseFrom(*restError->urlResponse(), *restError->responseData());
    }
    VSDKLogger::log(error.description(), QVLogLevel::error);
    return mapError(error);
}

NetworkAdapterBacking::NetworkAdapterBacking(std::shared_ptr<NetworkRestClient> restAPI,
                                             std::shared_ptr<RequestStorage> storage)
    : core_(std::make_shared<Core>(Core{storage ? std::move(storage) : std::make_shared<NetworkAdapterRequestStorage>(),
                                        std::move(restAPI)})) {}

NetworkAdapterBacking::~NetworkAdapterBacking() = default;

const std::shared_ptr<RequestStorage>& NetworkAdapterBacking::requestStorage() const { return core_->requestStorage; }

std::string NetworkAdapterBacking::sendRequest(const dastrel::Request& request, ResponseHandler onResponse,
                                               ErrorHandler onError) {
    auto converted = toRestRequest(request);
    if (auto* refusal = std::get_if<NetworkAdapterError>(&converted)) {
        VSDKLogger::log("Fail to create request. " + refusal->logDescription(), QVLogLevel::error);
        // The refusal is reported from the queue and not from inside this call, so the caller is
        // not re-entered while it may still hold its own locks.
        platform::dispatch::DispatchQueue::global()->async(
            [weakCore = std::weak_ptr<Core>(core_), path = request.path, onError = std::move(onError)] {
                if (weakCore.lock()) onError(NetworkError(NetworkErrorType::unspecified, unreachableMessage(path)));
            });
        return {};
    }
    const auto& restRequest = std::get<QVRestRequest>(converted);
    // Stored before sending, because a client may complete at once: in the other order
    // removeRequest would find no entry and the later store would leave one behind for good.
    auto token = core_->requestStorage->storeRequest(restRequest);
    core_->send(restRequest, [weakCore = std::weak_ptr<Core>(core_), token, path = request.path,
                              onResponse = std::move(onResponse),
                              onError = std::move(onError)](platform::foundation::Result<RestResponse> result) {
        // The strong pointer keeps the storage alive until the callback returns, even if the
        // backing is destroyed meanwhile.
        const auto core = weakCore.lock();
        if (!core) return;
        core->requestStorage->removeRequest(token);
        if (result.isSuccess()) {
            onResponse(responseFrom(result.value().urlResponse, result.value().data));
            return;
        }
        const platform::foundation::GenericError unknown("The request failed.");
        // The local unknown stands in when a failure carries no error object, so the code below
        // has an error to describe and map in either case.
        const auto& error = result.error() ? *result.error() : static_cast<const platform::foundation::Error&>(unknown);
        auto outcome = pure::parseErrorBody(error);
        if (auto* response = std::get_if<Response>(&outcome)) {
            onResponse(*response);
            return;
        }
        auto networkError = std::get<NetworkError>(std::move(outcome));
        const auto message = unreachableMessage(path);
        VSDKLogger::log(message + " " + error.description(), QVLogLevel::error);
        // Replaces the error's own description, which mapError put there, with the masked path
        // text; the description itself goes to the log.
        networkError.message = message;
        onError(networkError);
    });
    return token;
}

void NetworkAdapterBacking::cancelRequest(const std::string& token) { core_->requestStorage->cancelRequest(token); }

}  // namespace gallowin
