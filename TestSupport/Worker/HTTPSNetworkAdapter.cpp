/*
 * Carries a worker's requests to one server and brings the answers back in dastrel's types.
 * sendRequest has urlRequest build the request or refuse it, starts a task and files it in tasks_
 * under a fresh token. The task's completion takes the token out through finished and then calls
 * one of the two handlers. cancelRequest finds the task by the same token, and mutex_ guards the
 * table throughout.
 */
#include "TestSupport/Worker/HTTPSNetworkAdapter.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Net/NetError.h"

namespace testsupport {

namespace {

using platform::foundation::URLComponents;
using platform::foundation::URLQueryItem;
using platform::foundation::URLRequest;

// An error that is not a NetError gives a null cast and so counts as unspecified.
dastrel::NetworkError networkError(const platform::foundation::Error& error) {
    const auto* netError = dynamic_cast<const platform::net::NetError*>(&error);
    const bool timedOut = netError && netError->kind() == platform::net::NetError::Kind::timeout;
    return dastrel::NetworkError(timedOut ? dastrel::NetworkErrorType::timeout : dastrel::NetworkErrorType::unspecified,
                                 error.description());
}

dastrel::Response response(const platform::net::Response& answer) {
    std::map<std::string, std::string> headers;
    // emplace keeps the first value should a name come twice.
    for (const auto& [name, value] : answer.response.allHeaderFields()) headers.emplace(name, value);
    return dastrel::Response(answer.response.statusCode(), std::move(headers), answer.body);
}

}  // namespace

std::shared_ptr<HTTPSNetworkAdapter> HTTPSNetworkAdapter::make(platform::foundation::URL baseURL,
                                                               const std::string& certificateAuthorityPEM) {
    platform::net::URLSessionConfiguration configuration;
    configuration.extraTrustAnchorPEM = certificateAuthorityPEM;
    return std::make_shared<HTTPSNetworkAdapter>(Token{}, std::move(baseURL),
                                                 platform::net::URLSession::make(configuration));
}

HTTPSNetworkAdapter::HTTPSNetworkAdapter(Token, platform::foundation::URL baseURL,
                                         std::shared_ptr<platform::net::URLSession> session)
    : baseURL_(std::move(baseURL)), session_(std::move(session)) {}

std::optional<URLRequest> HTTPSNetworkAdapter::urlRequest(const dastrel::Request& request) const {
    auto components = URLComponents::fromURL(baseURL_);
    if (!components || (request.host && *request.host != components->host.value_or(""))) return std::nullopt;
    if (request.path.empty() || request.path.front() != '/') return std::nullopt;
    // Replaces the base URL's path instead of extending it: base path "/base" and request path
    // "/a" give "/a".
    components->setPercentEncodedPath(request.path);
    std::vector<URLQueryItem> items;
    for (const auto& [name, value] : request.queryParams) items.push_back({name, value});
    if (!items.empty()) components->setQueryItems(std::move(items));
    components->fragment.reset();
    const auto url = components->url();
    if (!url) return std::nullopt;
    URLRequest urlRequest(*url);
    urlRequest.setHTTPMethod(rawValue(request.method));
    for (const auto& [name, value] : request.headers) urlRequest.setValue(value, name);
    // bodyData wins when a request carries both kinds of body.
    if (request.bodyData) {
        urlRequest.setHTTPBody(*request.bodyData);
    } else if (request.body) {
        urlRequest.setHTTPBody(*request.body);
    }
    return urlRequest;
}

std::string HTTPSNetworkAdapter::sendRequest(const dastrel::Request& request, ResponseHandler onResponse,
                                             ErrorHandler onError) {
    const auto token = platform::foundation::UUID::random().uuidString();
    const auto toSend = urlRequest(request);
    if (!toSend) {
        // The refusal is reported from a queue, like an answer, and not from inside this call. Its
        // token is never filed, so cancelling it does nothing.
        platform::dispatch::DispatchQueue::global()->async([onError = std::move(onError)] {
            onError(dastrel::NetworkError(dastrel::NetworkErrorType::unspecified, "Request refused"));
        });
        return token;
    }
    // The adapter's table holds the task, so a strong reference in the completion could keep both
    // alive. The handlers are called even when the adapter is gone.
    std::weak_ptr<HTTPSNetworkAdapter> weak = weak_from_this();
    // Held until the task is filed: a completion on another thread waits in finished, and so
    // cannot erase the token before it is stored and leave a stale entry.
    std::lock_guard lock(mutex_);
    tasks_[token] =
        session_->dataTask(*toSend, [weak, token, onResponse = std::move(onResponse), onError = std::move(onError)](
                                        platform::foundation::Result<platform::net::Response> result) {
            if (auto adapter = weak.lock()) adapter->finished(token);
            if (result.isSuccess()) {
                onResponse(response(result.value()));
            } else {
                onError(networkError(*result.error()));
            }
        });
    return token;
}

void HTTPSNetworkAdapter::cancelRequest(const std::string& token) {
    std::shared_ptr<platform::net::DataTask> task;
    {
        std::lock_guard lock(mutex_);
        const auto found = tasks_.find(token);
        if (found == tasks_.end()) return;
        task = found->second;
    }
    // Called without the lock, so that a completion set off by the cancel can take it in finished.
    task->cancel();
}

void HTTPSNetworkAdapter::finished(const std::string& token) {
    std::lock_guard lock(mutex_);
    tasks_.erase(token);
}

}  // namespace testsupport
