/*
 * Turns each upload request into one for the SDK's REST client and maps the answer back onto a
 * single completion call. The constructor takes a snapshot of the user's own hosts and normalises
 * the configured suffixes; shouldAddAuthInfo later matches a request's host against both.
 * sendRequest checks method, URL and token first, then settles headers, authentication and body
 * before handing over to restAPI_. The access token is read again on each send, whereas the
 * trusted hosts stay as they were at creation.
 */
#include "Skelmira/O11yNetworkClient.h"

#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Platform/Foundation/URL.h"
#include "Skelmira/NetworkClientError.h"

#include <map>
#include <stdexcept>

namespace skelmira {

using platform::foundation::makeError;
using platform::foundation::URLComponents;

namespace {

constexpr const char* kDefaultBodyContentType = "application/octet-stream";

// Yields nothing when the text does not parse or has no host, so such a credential adds no trusted
// host and such a request gets no token.
std::optional<std::string> hostOf(std::string_view text) {
    auto components = URLComponents::fromString(text);
    if (!components || !components->host || components->host->empty()) return std::nullopt;
    return components->host;
}

// The size test must come first: the subtraction is unsigned, so a suffix longer than the text
// would wrap it and compare would throw std::out_of_range.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

O11yNetworkClient::O11yNetworkClient(std::shared_ptr<outside::quorvanesdk::QVUserAccount> user,
                                     std::optional<std::string> userAgent,
                                     std::vector<std::string> trustedDomainSuffixes,
                                     outside::quorvanesdk::QVRestAPI& restAPI)
    : userAgent_(std::move(userAgent)), user_(std::move(user)), restAPI_(restAPI) {
    // Tests the member because the parameter has already been moved from.
    if (!user_) throw std::invalid_argument("O11yNetworkClient needs a user account");
    for (auto& suffix : trustedDomainSuffixes) {
        // Once dotted, an empty suffix would become ".", which matches a host written with a
        // trailing dot, so neither form is kept.
        if (suffix.empty() || suffix == ".") continue;
        // The leading dot ties the match to a label boundary: "example.com" is stored as
        // ".example.com", which matches "api.example.com" but neither "badexample.com" nor
        // "example.com" itself.
        trustedDomainSuffixes_.push_back(suffix.front() == '.' ? suffix : "." + suffix);
    }
    const auto& credentials = *user_->credentials();
    std::vector<std::string> texts;
    if (credentials.apiUrl()) texts.push_back(credentials.apiUrl()->absoluteString());
    if (credentials.instanceUrl()) texts.push_back(credentials.instanceUrl()->absoluteString());
    if (credentials.vxDomain()) texts.push_back(*credentials.vxDomain());
    if (credentials.velmoraDomain()) texts.push_back(*credentials.velmoraDomain());
    if (credentials.contentDomain()) texts.push_back(*credentials.contentDomain());
    if (credentials.communityUrl()) texts.push_back(credentials.communityUrl()->absoluteString());
    for (const auto& text : texts) {
        if (auto host = hostOf(text)) validDomains_.insert(*host);
    }
}

void O11yNetworkClient::sendRequest(const platform::foundation::URLRequest& request,
                                    std::shared_ptr<const outside::observability::InstrumentationContext>,
                                    Completion completion) {
    sendRequest(request, std::move(completion));
}

void O11yNetworkClient::sendRequest(const platform::foundation::URLRequest& request, Completion completion) {
    const std::string& url = request.url().absoluteString();
    auto method = outside::quorvanesdk::QVRestRequest::qvRestMethodFromHTTPMethod(request.httpMethod());
    if (request.httpMethod().empty() || url.empty() || !method) {
        completion(std::nullopt, std::nullopt, makeError(NetworkClientError::invalidRequest()));
        return;
    }
    auto token = user_->credentials()->accessToken();
    // This test precedes shouldAddAuthInfo, so a missing token ends the call even for a host that
    // would not be sent one.
    if (!token) {
        completion(std::nullopt, std::nullopt,
                   makeError(NetworkClientError::authError("Missing access token for current user!")));
        return;
    }

    auto restRequest = outside::quorvanesdk::QVRestRequest::requestWithMethod(*method, url, {});
    std::map<std::string, std::string> headers;
    // emplace leaves an existing key alone, so insertion order decides the winner: with a
    // userAgent_ of "App/1", a request's own "User-Agent" finds the key taken and is dropped.
    if (userAgent_) headers.emplace("User-Agent", *userAgent_);
    for (const auto& [name, value] : request.allHTTPHeaderFields()) headers.emplace(name, value);

    if (shouldAddAuthInfo(request)) {
        restRequest.setHeaderValue("Bearer " + *token, "Authorization");
    } else {
        restRequest.setRequiresAuthentication(false);
    }
    if (request.httpBody()) {
        std::string contentType = request.value("Content-Type").value_or(kDefaultBodyContentType);
        // The content type travels with the body below, so it is removed here to keep it from
        // being given twice. Without a body the request's header stays in the map.
        std::erase_if(headers, [](const auto& header) {
            return platform::foundation::headerNamesEqual(header.first, "Content-Type");
        });
        restRequest.setCustomRequestBodyData(*request.httpBody(), std::move(contentType));
    }
    restRequest.setCustomHeaders(std::move(headers));
    restRequest.setTimeoutInterval(request.timeoutInterval());

    // The lambda owns the completion and does not capture this, so an answer may arrive after the
    // client is gone.
    restAPI_.send(restRequest, [completion = std::move(completion)](
                                   platform::foundation::Result<outside::quorvanesdk::RestResponse> result) {
        if (result.isSuccess()) {
            completion(result.value().data, result.value().urlResponse, nullptr);
            return;
        }
        auto restError = std::dynamic_pointer_cast<const outside::quorvanesdk::RestClientError>(result.error());
        // A 302 that carries a response ends here and the caller can inspect that response; a 3xx
        // without one falls through to the general failure below.
        if (restError && restError->kind() == outside::quorvanesdk::RestClientError::Kind::httpStatus &&
            restError->code() >= 300 && restError->code() <= 399 && restError->urlResponse()) {
            completion(std::nullopt, restError->urlResponse(), makeError(NetworkClientError::redirectRefused()));
            return;
        }
        completion(std::nullopt, std::nullopt, result.error());
    });
}

bool O11yNetworkClient::shouldAddAuthInfo(const platform::foundation::URLRequest& request) const {
    auto host = hostOf(request.url().absoluteString());
    if (!host) return false;
    for (const auto& suffix : trustedDomainSuffixes_) {
        if (endsWith(*host, suffix)) return true;
    }
    return validDomains_.count(*host) > 0;
}

}  // namespace skelmira
