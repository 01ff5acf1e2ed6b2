// A HostApp for tests whose requests are answered by a function instead of a network: each request is
// recorded and answered (status, headers, body) on a global queue, never on the caller's thread. Stores
// are in-memory, made on first use per id.
//
// Thread safety: every member may be called from any thread; the responder must be thread-safe.
#pragma once

#include "Corvessa/Common/HostApp.h"
#include "TestSupport/Host/InMemoryKeyValueStore.h"
#include "Platform/Dispatch/DispatchQueue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvessa::testing {

struct ScriptedResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    bool transportFailure = false;  // no response at all, an error instead
};

class ScriptedHostApp : public HostApp {
public:
    using Responder = std::function<ScriptedResponse(const platform::foundation::URLRequest&)>;

    explicit ScriptedHostApp(Responder responder) : responder_(std::move(responder)) {}
    ScriptedHostApp(const ScriptedHostApp&) = delete;
    ScriptedHostApp& operator=(const ScriptedHostApp&) = delete;

    std::vector<WorkerPlugin> workerPlugins() const override { return {}; }
    void invalidateModule(const std::string&) override {}
    bool isNetworkAvailable() const override { return true; }
    std::shared_ptr<KeyValueStore> cache(const std::string& storeID) override { return store(storeID); }
    void logMessage(const std::string&, LogLevel) override {}
    void onIdle(double) override {}

    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext>,
                     SendCompletion completion) override {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        ScriptedResponse answer = responder_(request);
        platform::dispatch::DispatchQueue::global()->async([request, answer, completion = std::move(completion)] {
            if (answer.transportFailure) {
                completion(std::nullopt, std::nullopt,
                           platform::foundation::makeError(platform::foundation::GenericError("connection lost")));
                return;
            }
            completion(answer.body, platform::foundation::HTTPURLResponse(request.url(), answer.status, answer.headers),
                       nullptr);
        });
    }

    std::shared_ptr<InMemoryKeyValueStore> store(const std::string& storeID) {
        std::lock_guard lock(mutex_);
        auto& store = stores_[storeID];
        if (!store) store = std::make_shared<InMemoryKeyValueStore>(storeID);
        return store;
    }

    // The absolute URLs requested so far, in order.
    std::vector<std::string> requestedURLs() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> urls;
        for (const auto& request : requests_) urls.push_back(request.url().absoluteString());
        return urls;
    }
    std::vector<platform::foundation::URLRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    Responder responder_;
    mutable std::mutex mutex_;
    std::vector<platform::foundation::URLRequest> requests_;
    std::map<std::string, std::shared_ptr<InMemoryKeyValueStore>> stores_;
};

}  // namespace corvessa::testing
