// The transport behind the observability provider: sends each upload request through the SDK's REST
// client with the application's user agent and, only for trusted hosts, the signed-in user's bearer token.
//
// Trusted hosts: a host under one of the configured service domain suffixes (a deployment setting, each
// suffix beginning with "."), or one of the user's own hosts, taken at creation from the credentials' API,
// instance and community URLs and the service domains when those are URLs. Any other host gets no token,
// neither from this client nor from the REST client.
//
// A request is sent to its whole URL, query included, with every method. The client's user agent wins
// over the request's own; other headers keep their first value. A body goes with the request's
// "Content-Type", or "application/octet-stream" when it has none.
//
// Thread safety: holds no mutable state after creation; requests may be sent from any thread at once.
// Completions run where the REST client delivers its result.
#pragma once

#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Skelmira/Export.h"
#include "Skelmira/InstrumentationNetworkDelegate.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace skelmira {

class SKELMIRA_EXPORT O11yNetworkClient : public InstrumentationNetworkDelegate {
public:
    using Completion = outside::observability::InstrumentationProvider::SendCompletion;

    // `user` is the signed-in account (REQUIRES: not null, else throws std::invalid_argument);
    // `trustedDomainSuffixes` are the service domain suffixes whose hosts always get the token (a suffix
    // without its leading "." is given one). Requests go through `restAPI`, which must outlive the client.
    O11yNetworkClient(std::shared_ptr<outside::quorvanesdk::QVUserAccount> user, std::optional<std::string> userAgent,
                      std::vector<std::string> trustedDomainSuffixes = {},
                      outside::quorvanesdk::QVRestAPI& restAPI = outside::quorvanesdk::QVRestAPI::shared());
    O11yNetworkClient(const O11yNetworkClient&) = delete;
    O11yNetworkClient& operator=(const O11yNetworkClient&) = delete;

    // Sends `request`; `completion` is called exactly once:
    // - no method or URL, or a method the REST client cannot send: nothing, nothing, invalidRequest;
    // - no access token: nothing, nothing, authError("Missing access token for current user!");
    // - a 2xx answer: the body, the response, no error;
    // - a redirect (3xx), which is not followed: nothing, the response, redirectRefused;
    // - any other failure: nothing, nothing, the REST client's RestClientError.
    virtual void sendRequest(const platform::foundation::URLRequest& request, Completion completion);

    // The same; the context is not used.
    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext> context,
                     Completion completion) override;

    // Whether the request's host is trusted with the bearer token (see the header comment); false for a
    // URL without a host.
    virtual bool shouldAddAuthInfo(const platform::foundation::URLRequest& request) const;

    const std::optional<std::string>& userAgent() const { return userAgent_; }
    const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& user() const { return user_; }
    const std::set<std::string>& validDomains() const { return validDomains_; }

private:
    const std::optional<std::string> userAgent_;
    const std::shared_ptr<outside::quorvanesdk::QVUserAccount> user_;
    std::set<std::string> validDomains_;
    std::vector<std::string> trustedDomainSuffixes_;
    outside::quorvanesdk::QVRestAPI& restAPI_;
};

}  // namespace skelmira
