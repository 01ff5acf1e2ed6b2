// A record-data NetworkAdapter that sends requests from script over HTTPS to one server (the local
// platform server in tests) through a Platform/Net URLSession that also trusts the server's test
// certificate authority.
//
// A request goes to the base URL's scheme, host and port with the request's percent-encoded path and
// its query parameters. A request naming another host, or whose path does not make a URL under the
// base URL, is refused: its error handler is called with a NetworkError ("Request refused"). Any HTTP
// status is a response (status, headers, body text); a transport failure is a NetworkError (type
// `timeout` for a time-out, else `unspecified`, with the failure's text). Every request completes
// exactly once, through one of its handlers, on the session's callback queue; a cancelled request
// completes with the error "cancelled". Tokens are new upper-case UUIDs; an unknown token is ignored.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapter.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/DataTask.h"
#include "Platform/Net/URLSession.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace testsupport {

class HTTPSNetworkAdapter : public dastrel::NetworkAdapter, public std::enable_shared_from_this<HTTPSNetworkAdapter> {
public:
    // `certificateAuthorityPEM`: the extra trust anchor (PlatformServer::certificateAuthorityPEM()).
    static std::shared_ptr<HTTPSNetworkAdapter> make(platform::foundation::URL baseURL,
                                                     const std::string& certificateAuthorityPEM);

    HTTPSNetworkAdapter(const HTTPSNetworkAdapter&) = delete;
    HTTPSNetworkAdapter& operator=(const HTTPSNetworkAdapter&) = delete;

    std::string sendRequest(const dastrel::Request& request, ResponseHandler onResponse, ErrorHandler onError) override;
    void cancelRequest(const std::string& token) override;

    // The URL request `request` becomes, or nothing when it is refused.
    std::optional<platform::foundation::URLRequest> urlRequest(const dastrel::Request& request) const;

private:
    struct Token {};

public:
    HTTPSNetworkAdapter(Token, platform::foundation::URL baseURL, std::shared_ptr<platform::net::URLSession> session);

private:
    // Forgets the task of `token` once it has completed.
    void finished(const std::string& token);

    const platform::foundation::URL baseURL_;
    const std::shared_ptr<platform::net::URLSession> session_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<platform::net::DataTask>> tasks_;
};

}  // namespace testsupport
