/*
 * Talks to the sign-in server in two steps. A password or refresh grant is encoded by form(), sent
 * by postForm() and turned by grantOf() into tokens or an error kind; identity() then reads the
 * user's data with the access token, once the identity URL has passed its checks. These requests
 * switch off the client's own authentication because they carry their credentials themselves.
 * Failures reach the completion as a QVOAuthError, whatever the cause below was.
 */
#include "Outside/QuorvaneSDK/QVOAuthClient.h"

#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PercentEncoding.h"

#include <utility>
#include <vector>

namespace outside::quorvanesdk {

namespace {

using platform::foundation::JSON;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;

// Names and values are percent-encoded so that a "&" or "=" inside one cannot split the form: the
// password "a&b" is sent as "password=a%26b". Every field adds at least its "=", so an empty body
// reliably marks the first one.
std::string form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += "&";
        body += platform::foundation::percentEncode(name, platform::foundation::kUnreservedCharacters) + "=" +
                platform::foundation::percentEncode(value, platform::foundation::kUnreservedCharacters);
    }
    return body;
}

// An absent or non-text member gives nullopt and does not fail the grant; the users of these URLs
// handle their absence.
std::optional<URL> urlMember(const JSON& answer, const char* name) {
    if (!answer.contains(name) || !answer[name].is_string()) return std::nullopt;
    return URL::fromString(answer[name].get<std::string>());
}

Result<QVOAuthGrant> grantOf(Result<RestResponse> result) {
    if (result.isFailure()) {
        const auto* error = dynamic_cast<const RestClientError*>(result.error().get());
        // Only an HTTP status of 400 is read as refused credentials. Any other failure, such as a
        // 500 or an error that is no RestClientError, becomes `unreachable`, so the user is not
        // told that the password is wrong.
        const bool refused = error && error->kind() == RestClientError::Kind::httpStatus && error->code() == 400;
        return Result<QVOAuthGrant>::failure(
            makeError(QVOAuthError(refused ? QVOAuthError::Kind::invalidGrant : QVOAuthError::Kind::unreachable)));
    }
    const auto answer = platform::foundation::parseJSON(result.value().data, true);
    // The access token is the one member a grant cannot do without; a missing refresh token or URL
    // still gives a success.
    if (!answer || !answer->contains("access_token") || !(*answer)["access_token"].is_string()) {
        return Result<QVOAuthGrant>::failure(makeError(QVOAuthError(QVOAuthError::Kind::badAnswer)));
    }
    QVOAuthGrant grant;
    grant.accessToken = (*answer)["access_token"].get<std::string>();
    if (answer->contains("refresh_token") && (*answer)["refresh_token"].is_string()) {
        grant.refreshToken = (*answer)["refresh_token"].get<std::string>();
    }
    grant.instanceUrl = urlMember(*answer, "instance_url");
    grant.identityUrl = urlMember(*answer, "id");
    return Result<QVOAuthGrant>::success(std::move(grant));
}

void postForm(QVRestAPI& rest, const URL& server, const std::string& body, QVOAuthClient::GrantCompletion completion) {
    std::string url;
    // An exception while the URL is built becomes a failure passed to the completion, so callers
    // have one way to learn of it.
    try {
        url = server.appendingPercentEncodedPath(QVOAuthClient::kTokenPath).absoluteString();
    } catch (const std::exception&) {
        completion(Result<QVOAuthGrant>::failure(makeError(QVOAuthError(QVOAuthError::Kind::unreachable))));
        return;
    }
    auto request = QVRestRequest::requestWithMethod(QVRestMethod::POST, url);
    // The form holds the credentials, and a request that fetches a token cannot depend on having
    // one.
    request.setRequiresAuthentication(false);
    request.setCustomRequestBodyData(body, "application/x-www-form-urlencoded");
    rest.send(request, [completion = std::move(completion)](Result<RestResponse> result) {
        completion(grantOf(std::move(result)));
    });
}

// Whether `grant`'s identity URL may receive its access token (see QVOAuthClient::identity).
bool isTrustedIdentityURL(const QVOAuthGrant& grant, const URL& server) {
    if (!grant.identityUrl || grant.identityUrl->scheme() != "https") return false;
    const auto components = platform::foundation::URLComponents::fromURL(*grant.identityUrl);
    // A URL with a user name or password in it is refused, even on a matching origin.
    if (!components || components->user || components->password) return false;
    // An absent origin never matches. If the identity URL is on another host than `server`, the
    // first call below gives false, and the second gives true only when the grant's instance URL
    // is https and has that same origin.
    const auto onHttpsOrigin = [&](const std::optional<URL>& origin) {
        return origin && origin->scheme() == "https" && grant.identityUrl->isSameOrigin(*origin);
    };
    return onHttpsOrigin(server) || onHttpsOrigin(grant.instanceUrl);
}

}  // namespace

std::string QVOAuthError::description() const {
    switch (kind_) {
        case Kind::invalidGrant: return "The user name or password is not correct";
        case Kind::badAnswer: return "The sign-in server gave an answer that cannot be read";
        case Kind::unreachable: return "The sign-in server cannot be reached";
        case Kind::untrustedIdentity: return "The sign-in server named an identity address that is not its own";
    }
    // Reached only for a value outside the enumerators; with no default case, a compiler can warn
    // when a new kind is not handled above.
    return "The sign-in failed";
}

void QVOAuthClient::passwordGrant(QVRestAPI& rest, const URL& server, const std::string& userName,
                                  const std::string& password, GrantCompletion completion) {
    postForm(
        rest, server,
        form({{"grant_type", "password"}, {"client_id", kClientId}, {"username", userName}, {"password", password}}),
        std::move(completion));
}

void QVOAuthClient::refresh(QVRestAPI& rest, const URL& instance, const std::string& refreshToken,
                            GrantCompletion completion) {
    postForm(rest, instance,
             form({{"grant_type", "refresh_token"}, {"client_id", kClientId}, {"refresh_token", refreshToken}}),
             std::move(completion));
}

void QVOAuthClient::identity(QVRestAPI& rest, const QVOAuthGrant& grant, const URL& server,
                             IdentityCompletion completion) {
    if (!grant.identityUrl || !isTrustedIdentityURL(grant, server)) {
        // A missing URL means an incomplete answer, while one that is present but failed the
        // checks gets its own kind, which the login model shows with its own message.
        const auto kind = grant.identityUrl ? QVOAuthError::Kind::untrustedIdentity : QVOAuthError::Kind::badAnswer;
        // Queued instead of called directly, so the completion does not run inside the caller's
        // own call to identity().
        platform::dispatch::DispatchQueue::global()->async([completion = std::move(completion), kind] {
            completion(Result<JSON>::failure(makeError(QVOAuthError(kind))));
        });
        return;
    }
    auto request = QVRestRequest::requestWithMethod(QVRestMethod::GET, grant.identityUrl->absoluteString());
    request.setRequiresAuthentication(false);
    // Set by hand since the client's authentication is off; it comes after the check above, so a
    // refused URL never gets the token.
    request.setHeaderValue("Bearer " + grant.accessToken, "Authorization");
    rest.send(request, [completion = std::move(completion)](Result<RestResponse> result) {
        if (result.isFailure()) {
            completion(Result<JSON>::failure(makeError(QVOAuthError(QVOAuthError::Kind::unreachable))));
            return;
        }
        auto answer = platform::foundation::parseJSON(result.value().data, true);
        // Valid JSON that is not an object, such as an array, is refused too, so a success always
        // holds an object whose members can be looked up by name.
        if (!answer || !answer->is_object()) {
            completion(Result<JSON>::failure(makeError(QVOAuthError(QVOAuthError::Kind::badAnswer))));
            return;
        }
        completion(Result<JSON>::success(std::move(*answer)));
    });
}

}  // namespace outside::quorvanesdk
