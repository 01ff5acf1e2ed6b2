// A fixture for the binary data cache: a binary data manager over a test host's in-memory stores whose
// downloads really go, through the resource downloader, to a local platform server; plus records, the
// logo the server serves, and a recorder of one completion's calls.
#pragma once

#include "Corvessa/Binary/BinaryDataManager.h"
#include "Corvessa/Bootstrap/ResourceDownloader.h"
#include "Corvessa/Common/ToJSONString.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Foundation/Clock.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace corvessa::testing {

// Every call of one completion: the first result and how many calls came.
template <class T>
class CompletionRecorder {
public:
    std::function<void(platform::foundation::Result<T>)> completion() {
        return [state = state_](platform::foundation::Result<T> result) {
            std::lock_guard lock(state->mutex);
            if (++state->calls == 1) state->promise.set_value(std::move(result));
        };
    }
    bool called() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls > 0;
    }
    int calls() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls;
    }
    // The first result; fails the test when none comes within 20 s.
    platform::foundation::Result<T> result() {
        auto future = state_->promise.get_future();
        return await(future);
    }

private:
    struct State {
        std::mutex mutex;
        int calls = 0;
        std::promise<platform::foundation::Result<T>> promise;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The error code a failed binary result carries; throws std::bad_cast for another error.
inline BinaryDataManagerError::Code binaryErrorCode(const platform::foundation::ErrorPtr& error) {
    return dynamic_cast<const BinaryDataManagerError&>(*error).code();
}

// A record expiring `secondsFromNow` from now.
inline BinaryData binaryRecord(const std::string& bytes, const std::string& mimeType, double secondsFromNow,
                               bool supportsIgnoreQuery) {
    return BinaryData(bytes, mimeType, platform::foundation::Clock::system().now().addingSeconds(secondsFromNow),
                      supportsIgnoreQuery);
}

// Polls `condition` every 10 ms for up to 10 s; returns whether it came true.
inline bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class BinaryCacheTest : public ::testing::Test {
protected:
    static constexpr const char* kLogoPath = "/resource/1700000000000/logo.png";

    void SetUp() override {
        server.start();
        host = std::make_shared<NetworkTestHostApp>(server.certificateAuthorityPEM());
        manager = makeManager(*host, false);
    }

    std::shared_ptr<BinaryDataManager> makeManager(HostApp& app, bool disableCache) {
        return BinaryDataManager::make(
            app,
            [downloader = downloader](const platform::foundation::URL& url, std::int64_t defaultMaxAge,
                                      BinaryDataManager::Completion completion) {
                downloader->fetchBinaryData(url, defaultMaxAge, nullptr, std::move(completion));
            },
            3600, disableCache);
    }

    platform::foundation::URL serverURL(const std::string& path) const { return url(server.url(path)); }
    InMemoryKeyValueStore& cacheStore() { return *host->store("BinaryCache"); }
    InMemoryKeyValueStore& dastrelStore() { return *host->store("DastrelBinaryStore"); }

    static std::string logoBytes() {
        std::ifstream stream(testsupport::PlatformServer::defaultFixturesFolder() / "WebRuntime" / "resource" / "logo.png",
                             std::ios::binary);
        std::stringstream bytes;
        bytes << stream.rdbuf();
        return bytes.str();
    }
    // The decoded record under `key` in `store`, or none.
    static std::optional<BinaryData> stored(const InMemoryKeyValueStore& store, const std::string& key) {
        auto text = store.value(key);
        if (!text) return std::nullopt;
        return BinaryData::fromJSON(*platform::foundation::parseJSON(*text));
    }

    LogRecorder logs;
    testsupport::PlatformServer server;
    std::shared_ptr<outside::observability::InMemoryInstrumentedSession> session =
        outside::observability::InMemoryInstrumentedSession::make();
    std::shared_ptr<NetworkTestHostApp> host;
    std::shared_ptr<ResourceDownloader> downloader = ResourceDownloader::make(
        [this](const auto& request, auto context, auto completion) {
            host->sendRequest(request, std::move(context), std::move(completion));
        },
        session);
    std::shared_ptr<BinaryDataManager> manager;
};

}  // namespace corvessa::testing
