/*
 * Translates two kinds of plugin request into REST client requests and folds the client's results
 * into one Outcome. sendRequest starts from a complete HTTP request, performNetworkRequest from a
 * method, a path and JSON parameters. Both send through restAPI_, and their callbacks run the
 * result through outcomeOf before calling the completion. The reference to the client is the only
 * state here, and the callbacks capture the completion but not the provider.
 */
#include "Outside/TessalineImplementation/NetworkProvider.h"

#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Outside/TessalineImplementation/NetworkProviderError.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"

#include <utility>

namespace outside::tessalineimplementation {

namespace {

using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::makeError;
using quorvanesdk::QVRestMethod;
using quorvanesdk::QVRestRequest;
using quorvanesdk::RestClientError;
using quorvanesdk::RestResponse;

// What the caller gets: a body for answers below 400, an error with the status from 400 on.
struct Outcome {
    std::optional<platform::foundation::Data> data;
    // Null exactly when data is set, so a caller can test either one.
    ErrorPtr error;
    std::optional<HTTPURLResponse> response;
};

// Takes the result by value so that a successful body and response can be moved out instead of
// copied.
Outcome outcomeOf(platform::foundation::Result<RestResponse> result) {
    if (result.isSuccess()) {
        auto& answer = result.value();
        return Outcome{std::move(answer.data), nullptr, std::move(answer.urlResponse)};
    }
    const auto* error = dynamic_cast<const RestClientError*>(result.error().get());
    // An error of a type other than RestClientError counts as a transport failure and keeps the
    // original as its underlying error.
    if (!error) return Outcome{std::nullopt, makeError(NetworkProviderError::transport(result.error())), std::nullopt};
    switch (error->kind()) {
        case RestClientError::Kind::httpStatus:
            // The client can report a status below 400 as an error too. A 304 goes on to the
            // return below and becomes data with no error, while a 404 becomes httpStatus(404).
            if (error->code() >= 400) {
                return Outcome{std::nullopt, makeError(NetworkProviderError::httpStatus(error->code())),
                               error->urlResponse()};
            }
            // A missing body becomes an empty one, so data is still set and the caller sees an
            // answer.
            return Outcome{error->responseData().value_or(""), nullptr, error->urlResponse()};
        case RestClientError::Kind::transport:
            return Outcome{std::nullopt, makeError(NetworkProviderError::transport(error->underlyingError())),
                           std::nullopt};
        case RestClientError::Kind::notSignedIn:
            return Outcome{std::nullopt, makeError(NetworkProviderError::notSignedIn()), std::nullopt};
        // Leaves the switch for the shared return at the end, which also takes a kind that no case
        // names.
        case RestClientError::Kind::invalidRequest: break;
    }
    return Outcome{std::nullopt, makeError(NetworkProviderError::invalidRequest()), std::nullopt};
}

QVRestMethod restMethod(tessaline::NetworkRequestMethod method) {
    switch (method) {
        case tessaline::NetworkRequestMethod::GET: return QVRestMethod::GET;
        case tessaline::NetworkRequestMethod::POST: return QVRestMethod::POST;
        case tessaline::NetworkRequestMethod::PUT: return QVRestMethod::PUT;
        case tessaline::NetworkRequestMethod::DELETE: return QVRestMethod::DELETE;
        case tessaline::NetworkRequestMethod::HEAD: return QVRestMethod::HEAD;
        case tessaline::NetworkRequestMethod::PATCH: return QVRestMethod::PATCH;
    }
    // Reached only by a value outside the enumerators above.
    return QVRestMethod::GET;
}

// For example, {"q": "a b", "limit": 5, "x": null} gives q = a b and limit = 5, with no entry for
// x.
std::map<std::string, std::string> queryParamsOf(const platform::foundation::JSON& params) {
    std::map<std::string, std::string> query;
    // An array, a plain value or null has no names to send, so it gives an empty query.
    if (!params.is_object()) return query;
    for (const auto& [name, value] : params.items()) {
        if (value.is_null()) continue;
        // A string is taken out directly because its JSON text would carry quotes and escapes into
        // the query.
        query[name] = value.is_string() ? value.get<std::string>() : platform::foundation::toJSONString(value);
    }
    return query;
}

}  // namespace

NetworkProvider::NetworkProvider(quorvanesdk::QVRestAPI& restAPI) : restAPI_(restAPI) {}

void NetworkProvider::sendRequest(const tessaline::NetRequest& request, SendRequestCompletion completion) {
    const auto& base = request.baseRequest;
    const auto method = QVRestRequest::qvRestMethodFromHTTPMethod(base.httpMethod());
    if (!method) {
        // The failure is delivered from the global queue, so the completion does not run inside
        // the caller's own call.
        platform::dispatch::DispatchQueue::global()->async([completion = std::move(completion)] {
            completion(std::nullopt, makeError(NetworkProviderError::invalidRequest()), std::nullopt);
        });
        // The completion has been moved into the block above, so nothing after this point may use
        // it.
        return;
    }
    auto restRequest = QVRestRequest::requestWithMethod(*method, base.url().absoluteString());
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : base.allHTTPHeaderFields()) {
        // With a body, the body's own content type is sent once, by the body.
        if (!base.httpBody() || !platform::foundation::headerNamesEqual(name, "Content-Type")) headers[name] = value;
    }
    restRequest.setCustomHeaders(std::move(headers));
    // A Content-Type without a body stays among the custom headers set above.
    if (base.httpBody())
        restRequest.setCustomRequestBodyData(*base.httpBody(), base.value("Content-Type").value_or(""));
    restRequest.setTimeoutInterval(base.timeoutInterval());
    // An unset flag counts as true, so a request must opt out of authentication explicitly.
    restRequest.setRequiresAuthentication(request.requiresAuthentication.value_or(true));
    restAPI_.send(restRequest, [completion = std::move(completion)](platform::foundation::Result<RestResponse> result) {
        auto outcome = outcomeOf(std::move(result));
        completion(std::move(outcome.data), std::move(outcome.error), std::move(outcome.response));
    });
}

void NetworkProvider::performNetworkRequest(const tessaline::NetworkRequest& request,
                                            PerformRequestCompletion completion) {
    auto restRequest = QVRestRequest::requestWithMethod(restMethod(request.method()), request.path(),
                                                        queryParamsOf(request.queryParams()));
    restAPI_.send(restRequest, [completion = std::move(completion)](platform::foundation::Result<RestResponse> result) {
        auto outcome = outcomeOf(std::move(result));
        // The response is dropped because this completion has no place for it; a status reaches
        // the caller only inside an httpStatus error.
        completion(std::move(outcome.data), std::move(outcome.error));
    });
}

}  // namespace outside::tessalineimplementation
