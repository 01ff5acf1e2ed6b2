// The SDK's REST client: sends QVRestRequests to the signed-in user's instance (or to full URLs) over
// the network layer, authenticated with the user's bearer token where QVRestRequest says so.
//
// Outcomes of `send`, each delivered exactly once to the completion:
// - success with a RestResponse when the server answers with a 2xx status;
// - a 401 answer to an authenticated request of an account with a refresh token makes the client trade
//   the refresh token for a new access token, keep it (and a rotated refresh token) in the account and
//   the kept account, and send the request once more with it; a second 401, a refused refresh, or an
//   account that is no longer the signed-in one (nothing is then kept or sent) fails with the first 401;
// - failure with a RestClientError (see there): a non-2xx answer (httpStatus, with the response and the
//   body), a transport failure, no signed-in user for an instance-relative path, or a path that forms no
//   URL; a cancelled request (QVRestRequest::cancel) fails as a transport failure with NetError cancelled.
// The completion runs on a thread of the client's network session (never inside `send`). The current
// user and the token are read when `send` is called. Nothing a request carries is logged.
//
// Thread safety: all methods may be called from any thread at the same time.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVRestRequest.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Outside/QuorvaneSDK/RestResponse.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URLRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform::net {
class URLSession;
}

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVRestAPI {
public:
    using Completion = std::function<void(platform::foundation::Result<RestResponse>)>;

    static constexpr const char* kSDKVersion = "1.0";

    // The client of the process, over QVUserAccountManager::shared().
    static QVRestAPI& shared();

    // The SDK's user-agent text: "QuorvaneSDK/<version> (<model>; <platform>; <system version>)", then a
    // space and `qualifier` when it is not empty. The device values are QVDeviceInfo's at the time of the
    // call ("unknown" for an absent platform).
    static std::string userAgentString(const std::string& qualifier);

    explicit QVRestAPI(QVUserAccountManager& accounts);
    ~QVRestAPI();
    QVRestAPI(const QVRestAPI&) = delete;
    QVRestAPI& operator=(const QVRestAPI&) = delete;

    // Sends `request`; see the header comment for outcomes.
    void send(const QVRestRequest& request, Completion completion);
    // As send(request, completion) for `user` alone: when `user` is not the signed-in account (it signed
    // out, or another account signed in), nothing is sent and the completion gets RestClientError
    // notSignedIn. Work begun for one user so never goes out with another user's token.
    void send(const QVRestRequest& request, Completion completion, const std::shared_ptr<QVUserAccount>& user);

    // The URL request `send` would make for `request` with the current user (URL, method, headers with
    // the bearer token when due, body, time-out). Throws RestClientError notSignedIn or invalidRequest.
    platform::foundation::URLRequest urlRequest(const QVRestRequest& request) const;

private:
    std::shared_ptr<platform::net::URLSession> session();
    // Sends `request` for `user` (its instance and token), whoever is signed in by then.
    void send(const QVRestRequest& request, Completion completion, bool mayRefresh,
              const std::shared_ptr<QVUserAccount>& user);
    platform::foundation::URLRequest urlRequest(const QVRestRequest& request,
                                                const std::shared_ptr<QVUserAccount>& user) const;
    static bool canRefresh(const QVRestRequest& request, const std::shared_ptr<QVUserAccount>& user);
    void refreshAndResend(const QVRestRequest& request, const std::shared_ptr<QVUserAccount>& user,
                          Completion completion, RestClientError refused);

    QVUserAccountManager& accounts_;
    std::mutex mutex_;  // guards session_ and sessionGeneration_
    std::shared_ptr<platform::net::URLSession> session_;
    std::uint64_t sessionGeneration_ = 0;
};

}  // namespace outside::quorvanesdk
