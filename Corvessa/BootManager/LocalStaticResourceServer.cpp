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

}  // namespace

LocalStaticResourceServer::LocalStaticResourceServer(platform::foundation::URL baseURL,
                                                     std::shared_ptr<BinaryDataManager> binaryDataManager)
    : server_(std::move(baseURL), 0) {
    server_.setStaticResourceProvider(std::make_shared<BinaryDataManagerResourceProvider>(std::move(binaryDataManager)));
}

int LocalStaticResourceServer::start() { return server_.start(); }

void LocalStaticResourceServer::stop() { server_.stop(); }

bool LocalStaticResourceServer::isRunning() const { return server_.isRunning(); }

int LocalStaticResourceServer::port() const { return server_.port(); }

std::string LocalStaticResourceServer::permissionUserAgentValue() const { return server_.permissionUserAgentValue(); }

std::string LocalStaticResourceServer::certificatePEM() const { return server_.certificatePEM(); }

}  // namespace corvessa
