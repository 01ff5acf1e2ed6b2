// The transport of the icon service: sends icon requests (full URLs) over a URL session of its own, with
// the signed-in user's access token as a bearer "Authorization" header and as a "sid" cookie.
//
// The credentials go only where they are safe: to https URLs whose host is trusted (see TrustedHosts:
// the maker's domain suffixes and the user's own hosts). A request to any other URL is sent without
// them. The cookie lives only in the session's in-memory cookie jar (host-only, secure, path "/"),
// never in a persisted store. Redirects are followed (at most 10) by the network itself: a hop to
// another host, or to plain http, carries neither the header nor the cookie.
//
// The token is read from the account at each request, so a refreshed token is used at once. Without a
// user or a token nothing is sent and the completion gets three empty values at once, on the caller's
// thread. Every completion is called exactly once; answers of any HTTP status arrive as body and
// response, transport failures as the error (with no data).
//
// Thread safety: all methods may be called from any thread at the same time. Completions of sent
// requests run on the session's callback queue, one at a time.
#pragma once

#include "Orvessel/Classes/TrustedHosts.h"
#include "Orvessel/Export.h"
#include "Platform/Net/URLSessionConfiguration.h"
#include "Tessaline/Network.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace outside::quorvanesdk {
class QVUserAccount;
}
namespace platform::net {
class URLSession;
}

namespace orvessel {

class ORVESSEL_EXPORT IconNetwork : public tessaline::Network {
public:
    // The lifetime of the "sid" cookie in seconds (365 days); it never outlives the session anyway.
    static constexpr std::int64_t kCookieMaxAge = 31536000;
    // Redirect hops followed before the request fails.
    static constexpr int kMaximumRedirects = 10;

    // "iOS/<system version> (iPhone)", the system version as the SDK's device info reports it.
    static std::string defaultUserAgent();

    // `user` may be null (nothing is ever sent). Without `sessionConfiguration` the session uses the
    // SDK's (QVNetworkConfiguration::sessionConfiguration()); redirects are always followed by the
    // network, never by the session. Throws platform::net::NetError when the configuration's trust
    // anchor is unusable.
    IconNetwork(std::shared_ptr<outside::quorvanesdk::QVUserAccount> user,
                std::optional<platform::net::URLSessionConfiguration> sessionConfiguration = std::nullopt,
                std::string userAgent = defaultUserAgent(), std::vector<std::string> trustedDomainSuffixes = {});
    ~IconNetwork() override;
    IconNetwork(const IconNetwork&) = delete;
    IconNetwork& operator=(const IconNetwork&) = delete;

    const std::shared_ptr<platform::net::URLSession>& session() const { return session_; }
    const std::string& userAgent() const { return userAgent_; }
    const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& user() const { return user_; }
    std::int64_t cookieMaxAge() const { return kCookieMaxAge; }
    const TrustedHosts& trustedHosts() const { return trustedHosts_; }

    // Sends the request as described above; the caller's headers are kept, "Authorization" (when due)
    // and "User-Agent" are appended to them.
    void sendRequest(const tessaline::NetRequest& request, SendRequestCompletion completion) override;
    // Not supported: completes at once with IconNetworkError unsupportedRequest.
    void performNetworkRequest(const tessaline::NetworkRequest& request, PerformRequestCompletion completion) override;

private:
    // Whether the user's credentials may go to `url`: https and a trusted host.
    bool mayCarryCredentials(const platform::foundation::URL& url) const;
    // Puts the "sid" cookie for the URL's host into the session's jar when credentials may go there.
    void addSidCookie(const platform::foundation::URL& url, const std::string& token) const;

    std::shared_ptr<outside::quorvanesdk::QVUserAccount> user_;
    std::string userAgent_;
    TrustedHosts trustedHosts_;
    std::shared_ptr<platform::net::URLSession> session_;
};

}  // namespace orvessel
