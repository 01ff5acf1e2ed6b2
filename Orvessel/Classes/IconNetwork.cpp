/*
 * Sends icon requests over a URL session, adding the user's access token only for trusted https
 * hosts. A request passes from the token check through the credential step to a chain of hops that
 * follows redirects by hand, so each new target is judged before headers go to it. The completion
 * travels along the chain and is called by the hop that ends it. The session's cookie store is
 * shared by all requests of one instance.
 */
#include "Orvessel/Classes/IconNetwork.h"

#include "Orvessel/Classes/IconNetworkError.h"
#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Net/NetError.h"
#include "Platform/Net/URLSession.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace orvessel {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::foundation::URLRequest;
using platform::net::Response;
using platform::net::URLSession;

namespace {

std::optional<std::string> lowercasedHost(const URL& url) {
    auto host = url.host();
    if (!host) return std::nullopt;
    // Host names ignore case, so both sides of the later comparison are lowered. The unsigned char
    // parameter matters because std::tolower is undefined for negative values.
    std::transform(host->begin(), host->end(), host->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The request for the next hop of a redirect: the platform's method rules (303, and 301/302 after a
// POST, become GET without body), and no credentials unless the hop stays on the original host over
// https. Nothing when the answer names no usable location.
std::optional<URLRequest> redirectedRequest(const URLRequest& current, const HTTPURLResponse& response,
                                            const std::optional<std::string>& originHost) {
    auto location = response.value("Location");
    if (!location) return std::nullopt;
    auto next = URL::fromString(*location, current.url());
    if (!next) return std::nullopt;
    auto scheme = next->scheme();
    if (!scheme || (*scheme != "https" && *scheme != "http")) return std::nullopt;

    // Copying the current hop means headers removed on one hop stay removed, even if a later
    // redirect returns to the original host.
    URLRequest request = current;
    request.setURL(*next);
    int status = response.statusCode();
    // A POST answered with 302 continues as GET without a body, while 307 or 308 repeats the
    // method and body.
    if (status == 303 || ((status == 301 || status == 302) && current.httpMethod() == "POST")) {
        request.setHTTPMethod("GET");
        request.setHTTPBody(std::nullopt);
    }
    // A missing host on either side counts as a different host, so the headers are dropped.
    if (*scheme != "https" || !originHost || lowercasedHost(*next) != originHost) {
        request.setValue(std::nullopt, "Authorization");
        request.setValue(std::nullopt, "Cookie");
    }
    return request;
}

// Sends one hop and follows redirects from its answer until a final answer, a failure or the limit.
void sendHop(const std::shared_ptr<URLSession>& session, URLRequest request, std::optional<std::string> originHost,
             int redirectsLeft, tessaline::Network::SendRequestCompletion completion) {
    // The callback holds the session weakly, so a pending hop does not itself keep the session
    // alive.
    std::weak_ptr<URLSession> weakSession = session;
    // The request is moved into the task, so the callback needs its own copy to build the next hop
    // from.
    URLRequest sent = request;
    session->dataTask(
        std::move(request), [weakSession, sent = std::move(sent), originHost = std::move(originHost), redirectsLeft,
                             completion = std::move(completion)](Result<Response> result) mutable {
            if (result.isFailure()) {
                completion(std::nullopt, result.error(), std::nullopt);
                return;
            }
            Response answer = std::move(result).value();
            if (isRedirect(answer.response.statusCode())) {
                // A redirect without a usable location falls through and is delivered as the final
                // answer.
                if (auto next = redirectedRequest(sent, answer.response, originHost)) {
                    auto session = weakSession.lock();
                    // With a budget of 2, the hops run with 2, 1 and 0 left, and a third redirect
                    // fails. An exhausted budget is reported ahead of a vanished session.
                    if (redirectsLeft <= 0 || !session) {
                        auto error = redirectsLeft <= 0
                                         ? makeError(IconNetworkError(IconNetworkError::Kind::tooManyRedirects))
                                         : makeError(platform::net::NetError(platform::net::NetError::Kind::cancelled));
                        completion(std::nullopt, std::move(error), std::move(answer.response));
                        return;
                    }
                    sendHop(session, std::move(*next), std::move(originHost), redirectsLeft - 1, std::move(completion));
                    return;
                }
            }
            // Any other status, 404 included, arrives here with a null error, so callers must
            // check the status themselves.
            completion(std::move(answer.body), nullptr, std::move(answer.response));
        });
}

}  // namespace

std::string IconNetwork::defaultUserAgent() {
    // System version 17.0 gives "iOS/17.0 (iPhone)".
    return "iOS/" + outside::quorvanesdk::QVDeviceInfo::systemVersion() + " (iPhone)";
}

// The trusted host check reads user_ during initialization, so user_ must be declared before
// trustedHosts_. Without a user it gets a null credentials pointer.
IconNetwork::IconNetwork(std::shared_ptr<outside::quorvanesdk::QVUserAccount> user,
                         std::optional<platform::net::URLSessionConfiguration> sessionConfiguration,
                         std::string userAgent, std::vector<std::string> trustedDomainSuffixes)
    : user_(std::move(user)),
      userAgent_(std::move(userAgent)),
      trustedHosts_(trustedDomainSuffixes, user_ ? user_->credentials().get() : nullptr) {
    auto configuration =
        sessionConfiguration.value_or(outside::quorvanesdk::QVNetworkConfiguration::sessionConfiguration());
    // Overrides even a configuration passed by the caller; otherwise the session would follow
    // redirects itself and bypass the header removal in redirectedRequest.
    configuration.followRedirects = false;
    session_ = URLSession::make(std::move(configuration));
}

IconNetwork::~IconNetwork() = default;

bool IconNetwork::mayCarryCredentials(const URL& url) const {
    return url.scheme() == "https" && trustedHosts_.isTrusted(url);
}

// The URL must have a host, since it is dereferenced unchecked. The cookie lives in the session,
// not the request, so it must be set before the hop is sent.
void IconNetwork::addSidCookie(const URL& url, const std::string& token) const {
    platform::net::Cookie cookie;
    cookie.name = "sid";
    cookie.value = token;
    cookie.domain = *url.host();
    cookie.path = "/";
    cookie.secure = true;
    cookie.expires = platform::foundation::Clock::system().now().addingSeconds(static_cast<double>(kCookieMaxAge));
    session_->setCookie(cookie, url);
}

void IconNetwork::sendRequest(const tessaline::NetRequest& netRequest, SendRequestCompletion completion) {
    std::optional<std::string> token;
    if (user_) token = user_->credentials()->accessToken();
    if (!token || token->empty()) {
        // Without a token nothing is sent, and the completion runs before this method returns,
        // with body, error and response all empty.
        completion(std::nullopt, nullptr, std::nullopt);
        return;
    }
    URLRequest request = netRequest.baseRequest;
    auto originHost = lowercasedHost(request.url());
    // Other URLs are still requested, only without the cookie and bearer header.
    if (mayCarryCredentials(request.url())) {
        addSidCookie(request.url(), *token);
        request.addValue("Bearer " + *token, "Authorization");
    }
    request.addValue(userAgent_, "User-Agent");
    sendHop(session_, std::move(request), std::move(originHost), kMaximumRedirects, std::move(completion));
}

// Always fails, calling the completion synchronously without using the session.
void IconNetwork::performNetworkRequest(const tessaline::NetworkRequest&, PerformRequestCompletion completion) {
    completion(std::nullopt, makeError(IconNetworkError(IconNetworkError::Kind::unsupportedRequest)));
}

}  // namespace orvessel
