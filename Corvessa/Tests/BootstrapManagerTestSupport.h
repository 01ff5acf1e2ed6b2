// A double of the boot manager's local server and a harness that makes managers over the local platform
// server.
#pragma once

#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Dispatch/MainQueue.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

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
    std::string permissionUserAgentValue() const override { return " VSDKPermission=FAKE "; }
    std::string certificatePEM() const override { return {}; }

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
    std::shared_ptr<FakeLocalServer> server;
};

// Parts whose local server is a FakeLocalServer.
inline BootstrapManagerParts fakeParts(MadeParts& made) {
    BootstrapManagerParts parts;
    parts.makeLocalServer = [&made](const platform::foundation::URL&, std::shared_ptr<BinaryDataManager>) {
        made.server = std::make_shared<FakeLocalServer>();
        return made.server;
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
T awaitOnMain(std::future<T> future, std::chrono::seconds timeout = std::chrono::seconds(30)) {
    return testsupport::awaitOnMain(std::move(future), timeout);
}

inline platform::foundation::Result<bool> downloadApp(BootstrapManager& manager) {
    return awaitOnMain(testsupport::futureOf<platform::foundation::Result<bool>>(
        [&](auto done) { manager.downloadApp(nullptr, done); }));
}

inline platform::foundation::Result<std::string> webViewHTML(BootstrapManager& manager) {
    return awaitOnMain(
        testsupport::futureOf<platform::foundation::Result<std::string>>([&](auto done) { manager.webViewHTML(done); }));
}

inline platform::foundation::ErrorPtr bootstrapWorkers(BootstrapManager& manager) {
    return awaitOnMain(testsupport::futureOf<platform::foundation::ErrorPtr>(
                           [&](auto done) { manager.bootstrapWorkerEnvironments(nullptr, done); }),
                       std::chrono::seconds(60));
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
