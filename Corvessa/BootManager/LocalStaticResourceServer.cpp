/*
 * Runs a static-resource server whose requests are answered by the binary data manager. The
 * constructor reduces the base URL to its origin and installs a provider that passes each request
 * and its completion on; the remaining methods forward to the server. The provider shares
 * ownership of the data manager, so it can be used as long as the server may ask for resources.
 */
#include "Corvessa/BootManager/LocalStaticResourceServer.h"

#include <utility>

namespace corvessa {

namespace {

// Hands the server's requests to the binary data manager.
class BinaryDataManagerResourceProvider final : public StaticResourceProvider {
public:
    explicit BinaryDataManagerResourceProvider(std::shared_ptr<BinaryDataManager> binaryDataManager)
        : binaryDataManager_(std::move(binaryDataManager)) {}

    void staticResourceAt(const platform::foundation::URL& url, Completion completion) override {
        binaryDataManager_->staticResourceAt(url, std::move(completion));
    }

private:
    const std::shared_ptr<BinaryDataManager> binaryDataManager_;
};

// "scheme://host[:port]" of `url` (no user, path, query or fragment); `url` itself when it has no host.
platform::foundation::URL origin(const platform::foundation::URL& url) {
    auto components = platform::foundation::URLComponents::fromURL(url);
    if (!components || !components->host) return url;
    // Only three parts are copied into empty components, which is what drops the rest: a base URL
    // with port 8443 and path "/app/" keeps the port and loses the path.
    platform::foundation::URLComponents originComponents;
    originComponents.scheme = components->scheme;
    originComponents.host = components->host;
    originComponents.port = components->port;
    return originComponents.url().value_or(url);
}

}  // namespace

LocalStaticResourceServer::LocalStaticResourceServer(const platform::foundation::URL& baseURL,
                                                     std::shared_ptr<BinaryDataManager> binaryDataManager)
    : server_(origin(baseURL), 0) {
    // Installed during construction, so the provider is in place before start() can let in a first
    // request.
    server_.setStaticResourceProvider(std::make_shared<BinaryDataManagerResourceProvider>(std::move(binaryDataManager)));
}

int LocalStaticResourceServer::start() { return server_.start(); }

void LocalStaticResourceServer::stop() { server_.stop(); }

bool LocalStaticResourceServer::isRunning() const { return server_.isRunning(); }

int LocalStaticResourceServer::port() const { return server_.port(); }

std::string LocalStaticResourceServer::permissionUserAgentValue() const { return server_.permissionUserAgentValue(); }

std::string LocalStaticResourceServer::certificatePEM() const { return server_.certificatePEM(); }

}  // namespace corvessa
