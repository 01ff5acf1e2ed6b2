/*
 * Turns a QVRestRequest into an HTTP transfer and its answer into one completion call. A send
 * builds the URL request for a fixed user, takes the shared network session, starts a data task
 * and records the outcome with the traffic inspector. A 401 to a request that carried the user's
 * token may lead through a token refresh to one resend. The user is passed along as a parameter
 * from the first step to the resend, so a change of account midway cannot switch tokens. The mutex
 * guards only the cached session and its generation number.
 */
#include "Outside/QuorvaneSDK/QVRestAPI.h"

#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVOAuthClient.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Outside/QuorvaneSDK/QVTrafficInspector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Net/NetError.h"
#include "Platform/Net/URLSession.h"

#include <stdexcept>
#include <utility>

namespace outside::quorvanesdk {

namespace {

using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::foundation::URLComponents;
using platform::foundation::URLQueryItem;
using platform::foundation::URLRequest;

// A URL without a host is refused as well, since there would be no server to send to.
bool isHTTPScheme(const URL& url) {
    const auto scheme = url.scheme();
    return scheme && (*scheme == "http" || *scheme == "https") && url.host();
}

int effectivePort(const URL& url) {
    if (auto port = url.port()) return *port;
    return url.scheme() == "https" ? 443 : 80;
}

bool sameOrigin(const URL& a, const URL& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && effectivePort(a) == effectivePort(b);
}

// Gives the final URL or throws RestClientError. A path with a scheme is taken as a full URL and
// needs no user; without one it is joined to the user's instance, and having no user or no
// instance URL is notSignedIn.
URL resolve(const QVRestRequest& request, const std::shared_ptr<QVUserAccount>& user) {
    std::optional<URL> url;
    const auto parsed = URL::fromString(request.path());
    if (parsed && parsed->scheme()) {
        url = parsed;
    } else {
        const auto instance = user ? user->credentials()->instanceUrl() : std::nullopt;
        if (!instance) throw RestClientError::notSignedIn();
        try {
            url = instance->appendingPercentEncodedPath(request.path());
        } catch (const std::invalid_argument&) {
            throw RestClientError::invalidRequest();
        }
    }
    if (!request.queryParams().empty()) {
        auto components = URLComponents::fromURL(*url);
        if (!components) throw RestClientError::invalidRequest();
        // Starts from the items the path already has, so "/query?a=1" with the parameter b=2 keeps
        // a and gets b after it.
        auto items = components->queryItems;
        for (const auto& [name, value] : request.queryParams()) items.push_back(URLQueryItem{name, value});
        components->setQueryItems(std::move(items));
        url = components->url();
    }
    // Checked last so that both branches pass through it: a full URL with another scheme, such as
    // ftp, ends here as invalidRequest.
    if (!url || !isHTTPScheme(*url)) throw RestClientError::invalidRequest();
    return *url;
}

bool shouldAuthenticate(const QVRestRequest& request, const URLRequest& urlRequest,
                        const std::shared_ptr<QVUserAccount>& user) {
    // An Authorization header set by the caller wins over the user's token, which is why the
    // caller's headers must be in place before this is asked.
    if (!request.requiresAuthentication() || !user || urlRequest.value("Authorization")) return false;
    const auto& instance = user->credentials()->instanceUrl();
    // The token leaves only over https and only to the instance's own scheme, host and port. A
    // full URL to another host is still sent, but without the token.
    return instance && urlRequest.url().scheme() == "https" && sameOrigin(urlRequest.url(), *instance);
}

// Delivers a failure found before any transfer exists. Going through the queue keeps the
// completion out of the caller's stack, so a caller that holds a lock its completion also takes
// does not block itself.
void completeLater(QVRestAPI::Completion completion, RestClientError error) {
    platform::dispatch::DispatchQueue::global()->async([completion = std::move(completion), error = std::move(error)] {
        completion(Result<RestResponse>::failure(makeError(error)));
    });
}

// What the traffic inspector keeps of a request and its outcome: no header and no body.
QVTrafficRecord trafficRecord(const URLRequest& request, double startTime) {
    QVTrafficRecord record;
    record.method = request.httpMethod();
    record.url = request.url().absoluteString();
    record.startTime = startTime;
    record.requestBytes = request.httpBody() ? request.httpBody()->size() : 0;
    return record;
}

// Whether `urlRequest` carries the user's own bearer token (the client added it for the user's instance).
bool sentUserToken(const URLRequest& urlRequest, const std::shared_ptr<QVUserAccount>& user) {
    const auto token = user ? user->credentials()->accessToken() : std::nullopt;
    // Comparing the header with the user's token keeps a 401 from starting a refresh when the
    // request went out without authentication or with a different Authorization value.
    return token && urlRequest.value("Authorization") == "Bearer " + *token;
}

double nowMilliseconds() { return platform::foundation::Clock::system().now().millisecondsSince1970(); }

// Gives a request cancelled before its transfer the transport failure form, so callers handle one
// kind of cancellation.
RestClientError cancelledError() {
    return RestClientError::transport(makeError(platform::net::NetError(platform::net::NetError::Kind::cancelled)));
}

}  // namespace

QVRestAPI& QVRestAPI::shared() {
    // Never destroyed: completions may still be running on session threads while the process exits.
    static auto* client = new QVRestAPI(QVUserAccountManager::shared());
    return *client;
}

std::string QVRestAPI::userAgentString(const std::string& qualifier) {
    std::string agent = std::string("QuorvaneSDK/") + kSDKVersion + " (" + QVDeviceInfo::model() + "; " +
                        QVDeviceInfo::platform().value_or("unknown") + "; " + QVDeviceInfo::systemVersion() + ")";
    if (!qualifier.empty()) agent += " " + qualifier;
    return agent;
}

QVRestAPI::QVRestAPI(QVUserAccountManager& accounts) : accounts_(accounts) {}

QVRestAPI::~QVRestAPI() = default;

URLRequest QVRestAPI::urlRequest(const QVRestRequest& request) const {
    return urlRequest(request, accounts_.currentUser());
}

URLRequest QVRestAPI::urlRequest(const QVRestRequest& request, const std::shared_ptr<QVUserAccount>& user) const {
    URLRequest urlRequest(resolve(request, user), URLRequest::CachePolicy::useProtocolCachePolicy,
                          request.timeoutInterval());
    urlRequest.setHTTPMethod(httpMethodName(request.method()));
    for (const auto& [name, value] : request.customHeaders()) urlRequest.setValue(value, name);
    // Applied after the custom headers so that a value set with setHeaderValue replaces a custom
    // one of the same name.
    for (const auto& [name, value] : request.headerValues()) urlRequest.setValue(value, name);
    if (request.customBody()) {
        urlRequest.setHTTPBody(request.customBody());
        // Set after both header maps, so a content type given with the body overrides theirs; an
        // empty one leaves any Content-Type from the maps in place.
        if (!request.customBodyContentType().empty()) {
            urlRequest.setValue(request.customBodyContentType(), "Content-Type");
        }
    }
    if (shouldAuthenticate(request, urlRequest, user)) {
        // An account without an access token causes no error here: the request goes out
        // unauthenticated and the server decides.
        if (auto token = user->credentials()->accessToken()) urlRequest.setValue("Bearer " + *token, "Authorization");
    }
    return urlRequest;
}

std::shared_ptr<platform::net::URLSession> QVRestAPI::session() {
    std::lock_guard lock(mutex_);
    // Read before the configuration is fetched: if the configuration changes in between, the older
    // number is stored and the next call builds a new session.
    const auto generation = QVNetworkConfiguration::generation();
    // The null check is needed because sessionGeneration_ starts at 0, which alone could pass for
    // a current session.
    if (!session_ || generation != sessionGeneration_) {
        session_ = platform::net::URLSession::make(QVNetworkConfiguration::sessionConfiguration());
        sessionGeneration_ = generation;
    }
    return session_;
}

void QVRestAPI::send(const QVRestRequest& request, Completion completion) {
    // A null user is allowed here: a full URL can still be sent, while an instance path fails in
    // resolve with notSignedIn.
    send(request, std::move(completion), true, accounts_.currentUser());
}

void QVRestAPI::send(const QVRestRequest& request, Completion completion, const std::shared_ptr<QVUserAccount>& user) {
    // If the account changes just after this check, the request still goes out with this user's
    // instance and token, because the user is handed on and not looked up again.
    if (!user || accounts_.currentUser() != user) {
        completeLater(std::move(completion), RestClientError::notSignedIn());
        return;
    }
    send(request, std::move(completion), true, user);
}

void QVRestAPI::send(const QVRestRequest& request, Completion completion, bool mayRefresh,
                     const std::shared_ptr<QVUserAccount>& user) {
    // Copies of a request share one cancellation, so this also stops the resend when cancel was
    // called during the token refresh.
    if (request.cancellation()->isCancelled()) {
        completeLater(std::move(completion), cancelledError());
        return;
    }
    std::optional<URLRequest> urlRequest;
    std::shared_ptr<platform::net::URLSession> urlSession;
    try {
        urlRequest = this->urlRequest(request, user);
        urlSession = session();
    } catch (const RestClientError& error) {
        completeLater(std::move(completion), error);
        return;
    } catch (const platform::net::NetError& error) {
        // The configured trust anchor is unusable: no request can be sent.
        completeLater(std::move(completion), RestClientError::transport(makeError(error)));
        return;
    }
    // Decided before the URL request is moved into the task, because the Authorization header is
    // needed for it.
    const bool refreshable = mayRefresh && sentUserToken(*urlRequest, user) && canRefresh(request, user);
    auto traffic = trafficRecord(*urlRequest, nowMilliseconds());
    const auto trafficEpoch = QVTrafficInspector::shared().epoch();
    const auto task = urlSession->dataTask(
        std::move(*urlRequest), [this, request, user, refreshable, completion = std::move(completion),
                                 traffic = std::move(traffic),
                                 trafficEpoch](Result<platform::net::Response> result) mutable {
            // Runs for failures too, so a transfer that got no answer is also recorded, with no
            // status code or response size filled in.
            traffic.endTime = nowMilliseconds();
            if (result.isSuccess()) {
                traffic.statusCode = result.value().response.statusCode();
                traffic.responseBytes = result.value().body.size();
            }
            QVTrafficInspector::shared().record(traffic, trafficEpoch);
            if (result.isFailure()) {
                completion(Result<RestResponse>::failure(makeError(RestClientError::transport(result.error()))));
                return;
            }
            auto& answer = result.value();
            const int status = answer.response.statusCode();
            // Tested before the general status check, which would otherwise report the 401 at
            // once. The first answer travels along as the error to give if the refresh fails.
            if (status == 401 && refreshable) {
                refreshAndResend(request, user, std::move(completion),
                                 RestClientError::httpStatus(std::move(answer.response), std::move(answer.body)));
                return;
            }
            // Only 200 to 299 succeeds: a 204 with an empty body is a success, a 304 is an
            // httpStatus failure that carries the response and body.
            if (status < 200 || status >= 300) {
                completion(Result<RestResponse>::failure(
                    makeError(RestClientError::httpStatus(std::move(answer.response), std::move(answer.body)))));
                return;
            }
            completion(Result<RestResponse>::success(RestResponse(std::move(answer.body), std::move(answer.response))));
        });
    // The resend passes here as well, attaching its own task to the same shared cancellation.
    request.cancellation()->attach([task] { task->cancel(); });
}

// The refresh grant needs both a refresh token and an instance URL to send it to; lacking either,
// a 401 is reported as it is.
bool QVRestAPI::canRefresh(const QVRestRequest& request, const std::shared_ptr<QVUserAccount>& user) {
    return request.requiresAuthentication() && user && user->credentials()->refreshToken() &&
           user->credentials()->instanceUrl();
}

void QVRestAPI::refreshAndResend(const QVRestRequest& request, const std::shared_ptr<QVUserAccount>& user,
                                 Completion completion, RestClientError refused) {
    // Read again because the transfer took time and the account's tokens may have changed since
    // the send began.
    const auto instance = user->credentials()->instanceUrl();
    const auto refreshToken = user->credentials()->refreshToken();
    // The account logged out (its tokens gone) or another signed in while the request was under way.
    if (!instance || !refreshToken || accounts_.currentUser() != user) {
        completion(Result<RestResponse>::failure(makeError(std::move(refused))));
        return;
    }
    QVOAuthClient::refresh(
        *this, *instance, *refreshToken,
        [this, request, user, completion = std::move(completion),
         refused = std::move(refused)](Result<QVOAuthGrant> grant) mutable {
            // Kept (and the request sent again) only while the account is still the signed-in one; the
            // request goes with this account's token, never with another account's.
            if (grant.isFailure() ||
                !accounts_.refreshCredentials(user, grant.value().accessToken, grant.value().refreshToken)) {
                completion(Result<RestResponse>::failure(makeError(std::move(refused))));
                return;
            }
            // Passing false rules out another refresh, so a request is sent at most twice even if
            // the new token is refused too.
            send(request, std::move(completion), false, user);
        });
}

}  // namespace outside::quorvanesdk
