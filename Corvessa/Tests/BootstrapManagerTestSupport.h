// Doubles of the boot manager's parts and a harness that makes managers over the local platform server:
// a binary data cache that downloads through the manager's downloader and keeps entries in memory, a
// local server that hands out ports (or fails to start), and the fixture's module plugin with its
// locale recorded.
#pragma once

#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Dispatch/MainQueue.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/Worker/FixtureModulePlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvessa::testing {

// A record-data binary store that keeps nothing; the manager only hands it on.
class NullBinaryStore : public dastrel::BinaryStore {
public:
    std::string storeBinary(const platform::foundation::Data&, const std::string&, std::uint64_t) override { return {}; }
    void cacheBinary(const platform::foundation::URL&, std::int64_t, CacheCompletion completion) override {
        completion(platform::foundation::Result<std::string>::failure(
            platform::foundation::makeError(platform::foundation::GenericError("not kept"))));
    }
    void updateUrl(const std::string&, const std::string&, std::int64_t) override {}
    std::optional<platform::foundation::Data> cachedBinary(const std::string&) override { return std::nullopt; }
    bool removeBinary(const std::string&) override { return false; }
};

// Entries in memory; downloads through the resource downloader.
class FakeBinaryDataCache : public BinaryDataCache {
public:
    FakeBinaryDataCache(std::shared_ptr<ResourceDownloader> downloader, std::int64_t maxAge, bool disabled)
        : downloader_(std::move(downloader)), maxAge_(maxAge), disabled_(disabled) {}

    std::shared_ptr<dastrel::BinaryStore> binaryStore() override { return store_; }
    void binaryData(const platform::foundation::URL& url, Completion completion) override {
        if (auto cached = cachedBinaryData(url)) return completion(platform::foundation::Result<BinaryData>::success(*cached));
        downloadBinaryData(url, !disabled_, std::move(completion));
    }
    std::optional<BinaryData> cachedBinaryData(const platform::foundation::URL& url) override {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(url.absoluteString());
        return found == entries_.end() ? std::nullopt : std::optional<BinaryData>(found->second);
    }
    std::optional<BinaryData> cachedDastrelBinaryData(const platform::foundation::URL&) override { return std::nullopt; }
    void downloadBinaryData(const platform::foundation::URL& url, bool shouldCache, Completion completion) override {
        ++downloads;
        downloader_->fetchBinaryData(url, maxAge_, nullptr,
                                     [this, url, shouldCache, completion](platform::foundation::Result<BinaryData> result) {
                                         if (result.isSuccess() && shouldCache) put(url, result.value());
                                         completion(std::move(result));
                                     });
    }
    bool isCacheDisabled() const override { return disabled_; }
    std::shared_ptr<dastrel::NetworkAdapter> cacheAwareAdapter(std::shared_ptr<dastrel::NetworkAdapter> target,
                                                               const platform::foundation::URL&) override {
        return target;
    }
    void clearCache() override {
        std::lock_guard lock(mutex_);
        entries_.clear();
        ++clears;
    }

    void put(const platform::foundation::URL& url, BinaryData data) {
        std::lock_guard lock(mutex_);
        entries_.insert_or_assign(url.absoluteString(), std::move(data));
    }

    std::atomic<int> downloads{0};
    std::atomic<int> clears{0};

private:
    const std::shared_ptr<ResourceDownloader> downloader_;
    const std::int64_t maxAge_;
    const bool disabled_;
    const std::shared_ptr<NullBinaryStore> store_ = std::make_shared<NullBinaryStore>();
    std::mutex mutex_;
    std::map<std::string, BinaryData> entries_;
};

// Hands out ports 41001, 41002, ... at each start; throws while `failStart` is set.
class FakeLocalServer : public LocalResourceServer {
public:
    int start() override {
        std::lock_guard lock(mutex_);
        if (failStart) throw platform::foundation::GenericError("no identity");
        port_ = ++lastPort_;
        running_ = true;
        return port_;
    }
    void stop() override {
        std::lock_guard lock(mutex_);
        running_ = false;
        ++stops;
    }
    bool isRunning() const override {
        std::lock_guard lock(mutex_);
        return running_;
    }
    int port() const override {
        std::lock_guard lock(mutex_);
        return port_;
    }

    std::atomic<bool> failStart{false};
    std::atomic<int> stops{0};

private:
    mutable std::mutex mutex_;
    bool running_ = false;
    int port_ = 0;
    int lastPort_ = 41000;
};

// What the harness's parts made, for the test to look at.
struct MadeParts {
    std::shared_ptr<FakeBinaryDataCache> cache;
    std::shared_ptr<FakeLocalServer> server;
    std::shared_ptr<std::vector<std::optional<Locale>>> webViewLocales = std::make_shared<std::vector<std::optional<Locale>>>();
    std::shared_ptr<std::atomic<int>> modulePlugins = std::make_shared<std::atomic<int>>(0);
};

// Parts whose module plugins serve `app` (the fixture's stand-in); the first plugin is the web view's.
inline BootstrapManagerParts fakeParts(const testsupport::WebRuntimeApp& app, MadeParts& made) {
    BootstrapManagerParts parts;
    parts.makeBinaryDataCache = [&made](std::shared_ptr<HostApp>, std::shared_ptr<ResourceDownloader> downloader,
                                        std::int64_t maxAge, bool disabled) {
        made.cache = std::make_shared<FakeBinaryDataCache>(std::move(downloader), maxAge, disabled);
        return made.cache;
    };
    parts.makeLocalServer = [&made](const platform::foundation::URL&, std::shared_ptr<BinaryDataCache>) {
        made.server = std::make_shared<FakeLocalServer>();
        return made.server;
    };
    parts.makeModulePlugin = [app, locales = made.webViewLocales,
                              count = made.modulePlugins](std::weak_ptr<ModuleManager>) {
        const bool isWebView = (*count)++ == 0;
        return ModulePluginHandle{std::make_shared<testsupport::FixtureModulePlugin>(app),
                                  [locales, isWebView](std::optional<Locale> locale) {
                                      if (isWebView) locales->push_back(std::move(locale));
                                  }};
    };
    return parts;
}

// The configuration of the fixture server's application (API v58 unless given).
inline BootstrapConfiguration serverConfiguration(const testsupport::PlatformServer& server,
                                                  ServerAPIVersion version = ServerAPIVersion::v58,
                                                  bool useProxy = false, bool captureLogs = true) {
    return BootstrapConfiguration::standard(
        VWRConfiguration(url(server.baseURL()), version, "velmoramobileruntime/app"), true, 3600, captureLogs, false,
        false, false, false, useProxy, false);
}

// Drains the main queue until the future is ready (download completions run there).
template <class T>
T awaitOnMain(std::future<T>& future, std::chrono::seconds timeout = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (future.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
        platform::dispatch::MainQueue::drain();
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "timed out";
            break;
        }
    }
    return future.get();
}

inline platform::foundation::Result<bool> downloadApp(BootstrapManager& manager) {
    std::promise<platform::foundation::Result<bool>> promise;
    auto future = promise.get_future();
    manager.downloadApp(nullptr, [&promise](auto result) { promise.set_value(std::move(result)); });
    return awaitOnMain(future);
}

inline platform::foundation::Result<std::string> webViewHTML(BootstrapManager& manager) {
    std::promise<platform::foundation::Result<std::string>> promise;
    auto future = promise.get_future();
    manager.webViewHTML([&promise](auto result) { promise.set_value(std::move(result)); });
    return awaitOnMain(future);
}

inline platform::foundation::ErrorPtr bootstrapWorkers(BootstrapManager& manager) {
    std::promise<platform::foundation::ErrorPtr> promise;
    auto future = promise.get_future();
    manager.bootstrapWorkerEnvironments(nullptr, [&promise](auto error) { promise.set_value(std::move(error)); });
    return awaitOnMain(future, std::chrono::seconds(60));
}

// The description of a failure, or "success".
template <class T>
std::string outcome(const platform::foundation::Result<T>& result) {
    return result.isSuccess() ? "success" : result.error()->description();
}

// Names of a task's children, in order.
inline std::vector<std::string> childNames(const ConsoleTask& task) {
    std::vector<std::string> names;
    for (const auto& child : task.childTasks().value_or(std::vector<std::shared_ptr<ConsoleTask>>{}))
        names.push_back(child->name());
    return names;
}

}  // namespace corvessa::testing
