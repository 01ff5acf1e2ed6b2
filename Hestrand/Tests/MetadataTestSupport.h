// Shared set-up of the metadata tests: an in-memory cache, a recording logger, a manual clock and the
// local platform server reached through the host's real network provider.
#pragma once

#include "Hestrand/Classes/DataServices/RequiredAPI.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hestrand::testing {

class InMemoryCache : public tessaline::Cache {
public:
    bool save(const platform::foundation::Data& data, const std::string& key) override {
        {
            std::lock_guard lock(mutex_);
            blobs_[key] = data;
        }
        saved_.notify_all();
        return true;
    }
    // Waits (at most 10 s, as a safety net) until `key` holds a blob; saves that follow a completion
    // happen on the transport's thread.
    bool waitForKey(const std::string& key) {
        std::unique_lock lock(mutex_);
        return saved_.wait_for(lock, std::chrono::seconds(10), [&] { return blobs_.count(key) > 0; });
    }
    std::optional<platform::foundation::Data> load(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto found = blobs_.find(key);
        if (found == blobs_.end()) return std::nullopt;
        return found->second;
    }
    bool remove(const std::string& key) override {
        std::lock_guard lock(mutex_);
        return blobs_.erase(key) > 0;
    }
    void clear() override {
        std::lock_guard lock(mutex_);
        blobs_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable saved_;
    std::map<std::string, platform::foundation::Data> blobs_;
};

class RecordingLogger : public tessaline::Logger {
public:
    void log(const std::string& message, tessaline::LogLevel level) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(message, level);
    }
    // How many lines begin with `prefix` (at `level` when given).
    std::size_t count(const std::string& prefix, std::optional<tessaline::LogLevel> level = std::nullopt) const {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& line) {
            return line.first.rfind(prefix, 0) == 0 && (!level || line.second == *level);
        }));
    }
    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> result;
        for (const auto& line : lines_) result.push_back(line.first);
        return result;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, tessaline::LogLevel>> lines_;
};

// Waits (at most 10 s, as a safety net) for a value handed to the callback made by `start`.
template <class T, class Start>
T await(Start&& start) {
    auto promise = std::make_shared<std::promise<T>>();
    auto once = std::make_shared<std::once_flag>();
    start([promise, once](T value) { std::call_once(*once, [&] { promise->set_value(std::move(value)); }); });
    auto future = promise->get_future();
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) throw std::runtime_error("no answer in 10 s");
    return future.get();
}

class MetadataServerTest : public ::testing::Test {
protected:
    static constexpr double kTimeout = 604800;

    void SetUp() override {
        server.start();
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        auto credentials = std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(
            outside::quorvanesdk::QVOAuthCredentials::Endpoints{platform::foundation::URL::fromString(server.baseURL()),
                                                                std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                                std::nullopt},
            "metadata-token");
        accounts.setCurrentUser(std::make_shared<outside::quorvanesdk::QVUserAccount>("005M", "00DM", credentials));
    }
    void TearDown() override {
        server.stop();
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    RequiredAPI api() const { return RequiredAPI{network, cache, logger}; }

    // Switches the failure mode of the server's metadata routes.
    void setMode(const std::string& mode) {
        platform::foundation::URLRequest request(platform::foundation::URL::fromString(server.url("/test/metadata/mode/" + mode)).value());
        request.setHTTPMethod("PUT");
        await<bool>([&](auto done) {
            network->sendRequest(tessaline::NetRequest(request), [done](auto data, auto error, auto) { done(data && !error); });
        });
    }

    std::size_t requestCount(const std::string& path) const { return server.requests(path).size(); }

    testsupport::PlatformServer server;
    outside::quorvanesdk::QVUserAccountManager accounts;
    outside::quorvanesdk::QVRestAPI restAPI{accounts};
    std::shared_ptr<tessaline::Network> network = std::make_shared<outside::tessalineimplementation::NetworkProvider>(restAPI);
    std::shared_ptr<InMemoryCache> cache = std::make_shared<InMemoryCache>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    platform::foundation::ManualClock clock;
};

}  // namespace hestrand::testing
