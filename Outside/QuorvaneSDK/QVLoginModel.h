// The state and the sign-in of the SDK's login screen: server address, user name and password as typed,
// the message shown after a failed attempt, and whether an attempt is under way.
//
// signIn() trades the user name and password for tokens at the server (an https address only: a password
// is never sent in the clear), reads the user's identity (the access token goes only to an identity URL
// on that server or on the answer's https instance, see QVOAuthClient::identity), and hands the new
// account to `onSignedIn`; on failure the screen stays with a message. The password is forgotten once an attempt succeeds; it is never
// logged or stored.
//
// Thread safety: main thread only; network answers hop back to the main queue.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVLoginModel : public platform::reactive::ObservableObject,
                                                 public std::enable_shared_from_this<QVLoginModel> {
public:
    using SignedIn = std::function<void(std::shared_ptr<QVUserAccount>)>;

    static constexpr const char* kEnterServerMessage = "Enter the https address of your server.";
    static constexpr const char* kEnterCredentialsMessage = "Enter your user name and password.";

    // `rest` must outlive the model.
    QVLoginModel(QVRestAPI& rest, std::string serverURL, SignedIn onSignedIn);

    platform::reactive::Published<std::string> serverURL{*this, ""};
    platform::reactive::Published<std::string> userName{*this, ""};
    platform::reactive::Published<std::string> password{*this, ""};
    platform::reactive::Published<std::optional<std::string>> message{*this, std::nullopt};
    platform::reactive::Published<bool> signingIn{*this, false};

    // Starts an attempt; does nothing while one is under way.
    void signIn();

private:
    void fail(const std::string& text);
    void finish(std::shared_ptr<QVUserAccount> account);

    QVRestAPI& rest_;
    const SignedIn onSignedIn_;
};

}  // namespace outside::quorvanesdk
