/*
 * Runs a sign-in attempt as a chain of two requests: signIn() checks the typed fields, the
 * password grant brings the tokens, the identity read tells whose they are, and accountOf joins
 * both answers into an account. Each outcome hops to the main queue before it touches the model
 * and ends in fail() or finish(), which both clear signingIn so that another attempt can start.
 * The callbacks hold the model weakly, so an attempt that outlives it ends without effect.
 */
#include "Outside/QuorvaneSDK/QVLoginModel.h"

#include "Outside/QuorvaneSDK/QVOAuthClient.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"

namespace outside::quorvanesdk {

namespace {

using platform::foundation::JSON;
using platform::foundation::Result;
using platform::foundation::URL;

// A non-object, an absent member and a member of another type all give nullopt, so a nested value
// such as identity["photos"] can be passed in without checking its type first.
std::optional<std::string> identityText(const JSON& object, const char* name) {
    if (!object.is_object() || !object.contains(name) || !object[name].is_string()) return std::nullopt;
    return object[name].get<std::string>();
}

// The account of a grant and the identity it led to; null when the identity names no user or org.
std::shared_ptr<QVUserAccount> accountOf(const QVOAuthGrant& grant, const URL& server, const JSON& identity) {
    const auto userId = identityText(identity, "user_id");
    const auto orgId = identityText(identity, "organization_id");
    if (!userId || !orgId) return nullptr;
    QVOAuthCredentials::Endpoints endpoints;
    // A grant that names no instance falls back to the server the user signed in at.
    endpoints.instanceUrl = grant.instanceUrl ? grant.instanceUrl : std::optional<URL>(server);
    auto credentials = std::make_shared<QVOAuthCredentials>(endpoints, grant.accessToken);
    credentials->setRefreshToken(grant.refreshToken);
    QVIdentityData data;
    data.userName = identityText(identity, "username").value_or("");
    data.displayName = identityText(identity, "display_name").value_or("");
    data.firstName = identityText(identity, "first_name");
    data.email = identityText(identity, "email").value_or("");
    if (identity.contains("photos")) {
        if (const auto picture = identityText(identity["photos"], "picture"))
            data.pictureUrl = URL::fromString(*picture);
    }
    return std::make_shared<QVUserAccount>(*userId, *orgId, std::move(credentials), std::move(data));
}

// The message of a failed identity read: an identity address the client refused is named as such; any
// other failure reads as an answer that cannot be used.
std::string identityFailureText(const platform::foundation::Error& error) {
    const auto* oauth = dynamic_cast<const QVOAuthError*>(&error);
    const bool refused = oauth && oauth->kind() == QVOAuthError::Kind::untrustedIdentity;
    return QVOAuthError(refused ? QVOAuthError::Kind::untrustedIdentity : QVOAuthError::Kind::badAnswer).description();
}

void onMain(std::function<void()> block) { platform::dispatch::DispatchQueue::main()->async(std::move(block)); }

}  // namespace

QVLoginModel::QVLoginModel(QVRestAPI& rest, std::string serverURL, SignedIn onSignedIn)
    : rest_(rest), onSignedIn_(std::move(onSignedIn)) {
    this->serverURL = std::move(serverURL);
}

void QVLoginModel::signIn() {
    if (signingIn.get()) return;
    const auto server = URL::fromString(serverURL.get());
    if (!server || server->scheme() != "https" || !server->host()) return fail(kEnterServerMessage);
    if (userName.get().empty() || password.get().empty()) return fail(kEnterCredentialsMessage);
    // Set before the request goes out, so that a second signIn() returns at its first line until
    // fail() or finish() runs.
    signingIn = true;
    message = std::nullopt;
    std::weak_ptr<QVLoginModel> weak = weak_from_this();
    // A local reference lets the callback reach the client without `this`, as the model may be
    // gone when the grant arrives.
    auto& rest = rest_;
    QVOAuthClient::passwordGrant(
        rest, *server, userName.get(), password.get(), [weak, &rest, server = *server](Result<QVOAuthGrant> grant) {
            if (grant.isFailure()) {
                // The text is taken out here because `grant` ends with this callback, possibly
                // before the main queue runs the block.
                onMain([weak, text = grant.error()->description()] {
                    if (auto model = weak.lock()) model->fail(text);
                });
                return;
            }
            const auto granted = grant.value();
            QVOAuthClient::identity(
                rest, granted, server, [weak, granted, server](Result<JSON> identity) {
                    if (identity.isFailure()) {
                        onMain([weak, text = identityFailureText(*identity.error())] {
                            if (auto model = weak.lock()) model->fail(text);
                        });
                        return;
                    }
                    auto account = accountOf(granted, server, identity.value());
                    onMain([weak, account] {
                        auto model = weak.lock();
                        if (!model) return;
                        // The identity was read but lacks a text "user_id" or "organization_id",
                        // so it counts as an unusable answer.
                        if (!account) return model->fail(QVOAuthError(QVOAuthError::Kind::badAnswer).description());
                        model->finish(account);
                    });
                });
        });
}

// Leaves the typed password in place, so the user can correct another field and try again.
void QVLoginModel::fail(const std::string& text) {
    signingIn = false;
    message = text;
}

// The password and signingIn are reset before the callback runs, so whatever it does, it finds the
// attempt already over.
void QVLoginModel::finish(std::shared_ptr<QVUserAccount> account) {
    password = "";
    signingIn = false;
    if (onSignedIn_) onSignedIn_(std::move(account));
}

}  // namespace outside::quorvanesdk
