// The local HTTPS server from which the runtime's web view fetches the platform's static resources when
// the static-resource proxy is on, so that they come from the on-device caches and work offline.
//
// It listens on the loopback address 127.0.0.1 only, with a TLS identity made at run time (or supplied by
// the owner) and kept in memory; the web view trusts exactly `certificatePEM()` for "localhost". It serves
// GET requests for "/resource/<13 digits>/<name>" targets (see StaticResourceTarget.h) to clients whose
// User-Agent carries `permissionUserAgentValue()`, a token made anew for each server object (at the very
// end of the field, with or without its trailing blank). The answer
// is the resource at the base URL's text followed by the request target, as the provider delivers it:
//   - a target of another form, or one whose URL leaves the base URL's origin: 404;
//   - no token in the User-Agent: 403, nothing is read;
//   - no provider, or a target that makes no URL: 500;
//   - the provider's bytes: 200 with them as body and their MIME type as "Content-Type";
//   - the provider's error, no answer within the provider time-out, or the server stopping: 404, and the
//     line "Static resource unavailable with error: <description>" (error, binary, unspecified).
//
// start() binds the port asked for at creation (0: any free port); each start may bind another port, and
// restart() announces it with "localProxyPortDidChange" {"localProxyPortKey": port}.
//
// Thread safety: every member may be called from any thread; start(), stop() and restart() take turns.
// Requests are served on the embedded server's threads, each waiting for its provider's answer; the
// provider must not answer on a thread that waits for the same request. Destroying the server stops it.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/Local/LocalTLSIdentity.h"
#include "Corvessa/Local/StaticResourceProvider.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/URL.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Response;
}

namespace corvessa {

class CORVESSA_EXPORT StaticResourceServer {
public:
    static constexpr const char* kPortDidChangeNotification = "localProxyPortDidChange";
    static constexpr const char* kPortKey = "localProxyPortKey";
    static constexpr const char* kLoopbackAddress = "127.0.0.1";
    static constexpr std::chrono::milliseconds kDefaultProviderTimeout{60000};

    struct Options {
        // How long a request waits for the provider before it is answered 404.
        std::chrono::milliseconds providerTimeout = kDefaultProviderTimeout;
        // Where restart() announces the new port; the default centre when null.
        platform::foundation::NotificationCenter* notificationCenter = nullptr;
        // The TLS identity; a new one (LocalTLSIdentity::generate()) when absent.
        std::optional<LocalTLSIdentity> tlsIdentity;
    };

    // Keeps the base URL and the port asked for, makes the token and, unless given one, the TLS identity.
    // No provider, not listening. Throws StaticResourceServerError (sslCredentialsUnavailable) when no
    // identity can be made.
    StaticResourceServer(platform::foundation::URL baseURL, int port, Options options);
    StaticResourceServer(platform::foundation::URL baseURL, int port);
    ~StaticResourceServer();
    StaticResourceServer(const StaticResourceServer&) = delete;
    StaticResourceServer& operator=(const StaticResourceServer&) = delete;

    void setStaticResourceProvider(std::shared_ptr<StaticResourceProvider> provider);
    std::shared_ptr<StaticResourceProvider> staticResourceProvider() const;

    // " VSDKPermission=" (leading blank), an upper-case random UUID and one trailing blank: 53
    // characters, fixed for the object's life. The web view appends it to its user agent.
    const std::string& permissionUserAgentValue() const { return permissionUserAgentValue_; }
    // The certificate of the TLS identity (PEM), the one the web view trusts for "localhost".
    const std::string& certificatePEM() const { return tlsIdentity_.certificatePEM; }
    const platform::foundation::URL& baseURL() const { return baseURL_; }

    // The bound port of the last started instance; the port asked for before any start.
    int port() const;
    // Whether the last started instance is listening.
    bool isRunning() const;

    // Stops a running instance, starts a new one and returns the port it bound. Throws
    // StaticResourceServerError: sslCredentialsUnavailable when the TLS identity cannot be loaded
    // (a running instance keeps running), unknown when the server cannot listen.
    int start();
    // Stops listening at once; requests still waiting for the provider are answered 404. Nothing
    // happens when not started.
    void stop();
    // start(), then posts kPortDidChangeNotification with {kPortKey: port} (the server as sender).
    // Throws as start() does, posting nothing.
    int restart();

private:
    struct Instance;
    struct ServingState;

    void stopInstance();
    void handle(const std::string& target, const std::optional<std::string>& userAgent,
                const std::shared_ptr<ServingState>& state, httplib::Response& response) const;
    // Whether `userAgent` holds this server's token; one that ends the field may lack its trailing blank.
    bool carriesPermission(std::string_view userAgent) const;
    platform::foundation::Result<BinaryData> waitForResource(StaticResourceProvider& provider,
                                                             const platform::foundation::URL& url,
                                                             const std::shared_ptr<ServingState>& state) const;

    const platform::foundation::URL baseURL_;
    const int desiredPort_;
    const std::chrono::milliseconds providerTimeout_;
    platform::foundation::NotificationCenter& notificationCenter_;
    const LocalTLSIdentity tlsIdentity_;
    const std::string permissionUserAgentValue_;

    std::mutex lifecycleMutex_;  // held through start() and stop()
    mutable std::mutex mutex_;   // guards the two members below
    std::shared_ptr<StaticResourceProvider> provider_;
    std::shared_ptr<Instance> instance_;
};

}  // namespace corvessa
