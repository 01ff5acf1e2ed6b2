// A HostApp for tests whose requests really go out: through one Platform/Net URLSession that trusts the
// local platform server's test authority and follows no redirects. Stores are made on first use per id
// by a store factory: in memory (the default) or in the SDK stand-in's encrypted file stores
// (`encryptedFileStores`); log lines are kept. The worker plugins are those the test sets.
//
// Only https requests, and http requests to 127.0.0.1 / localhost, are sent; any other URL completes
// with an error. Completions run on the session's callback queue (or a global queue for refused
// requests), never on the caller's thread.
//
// Thread safety: every member may be called from any thread.
#pragma once

#include "Corvessa/Common/HostApp.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/Host/EncryptedFileKeyValueStore.h"
#include "TestSupport/Host/InMemoryKeyValueStore.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace corvessa::testing {

class NetworkTestHostApp : public HostApp {
public:
    // Makes the store of a store id; may throw platform::foundation::Error.
    using StoreFactory = std::function<std::shared_ptr<KeyValueStore>(const std::string& storeID)>;

    static StoreFactory inMemoryStores() {
        return [](const std::string& storeID) { return std::make_shared<InMemoryKeyValueStore>(storeID); };
    }
    // The encrypted file stores of the application `appName` under the current application-data root.
    static StoreFactory encryptedFileStores(std::string appName) {
        return [appName = std::move(appName)](const std::string& storeID) {
            return std::make_shared<EncryptedFileKeyValueStore>(appName, storeID);
        };
    }

    // `certificateAuthorityPEM`: the extra trust anchor (PlatformServer::certificateAuthorityPEM()).
    explicit NetworkTestHostApp(const std::string& certificateAuthorityPEM, StoreFactory makeStore = inMemoryStores())
        : makeStore_(std::move(makeStore)) {
        platform::net::URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = certificateAuthorityPEM;
        session_ = platform::net::URLSession::make(configuration);
    }
    NetworkTestHostApp(const NetworkTestHostApp&) = delete;
    NetworkTestHostApp& operator=(const NetworkTestHostApp&) = delete;

    std::vector<WorkerPlugin> workerPlugins() const override {
        std::lock_guard lock(mutex_);
        return workerPlugins_;
    }
    void setWorkerPlugins(std::vector<WorkerPlugin> plugins) {
        std::lock_guard lock(mutex_);
        workerPlugins_ = std::move(plugins);
    }
    void invalidateModule(const std::string& name) override {
        std::lock_guard lock(mutex_);
        invalidatedModules_.push_back(name);
    }
    bool isNetworkAvailable() const override { return true; }

    // The store of `storeID`, made by the factory on first use.
    std::shared_ptr<KeyValueStore> cache(const std::string& storeID) override {
        std::lock_guard lock(mutex_);
        auto& store = stores_[storeID];
        if (!store) store = makeStore_(storeID);
        return store;
    }

    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext>,
                     SendCompletion completion) override {
        ++requestCount_;
        if (!sendable(request.url())) {
            platform::dispatch::DispatchQueue::global()->async([completion = std::move(completion)] {
                completion(
                    std::nullopt, std::nullopt,
                    platform::foundation::makeError(platform::foundation::GenericError("URL refused by the host")));
            });
            return;
        }
        session_->dataTask(request, [completion = std::move(completion)](
                                        platform::foundation::Result<platform::net::Response> result) {
            if (result.isFailure()) {
                completion(std::nullopt, std::nullopt, result.error());
                return;
            }
            auto response = std::move(result).value();
            completion(std::move(response.body), std::move(response.response), nullptr);
        });
    }

    void logMessage(const std::string& message, LogLevel level) override {
        std::lock_guard lock(mutex_);
        logLines_.emplace_back(message, level);
    }
    void onIdle(double) override {}

    // The in-memory store of `storeID`, made empty on first use.
    // REQUIRES: the host makes in-memory stores (the default factory), else throws std::logic_error.
    std::shared_ptr<InMemoryKeyValueStore> store(const std::string& storeID) {
        auto store = std::dynamic_pointer_cast<InMemoryKeyValueStore>(cache(storeID));
        if (!store) throw std::logic_error("the host's stores are not in memory");
        return store;
    }
    int requestCount() const { return requestCount_; }
    std::vector<std::pair<std::string, LogLevel>> logLines() const {
        std::lock_guard lock(mutex_);
        return logLines_;
    }
    std::vector<std::string> invalidatedModules() const {
        std::lock_guard lock(mutex_);
        return invalidatedModules_;
    }

private:
    static bool sendable(const platform::foundation::URL& url) {
        const auto scheme = url.scheme().value_or("");
        const auto host = url.host().value_or("");
        return scheme == "https" || (scheme == "http" && (host == "127.0.0.1" || host == "localhost"));
    }

    const StoreFactory makeStore_;
    std::shared_ptr<platform::net::URLSession> session_;
    std::atomic<int> requestCount_{0};
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<KeyValueStore>> stores_;
    std::vector<WorkerPlugin> workerPlugins_;
    std::vector<std::pair<std::string, LogLevel>> logLines_;
    std::vector<std::string> invalidatedModules_;
};

}  // namespace corvessa::testing
