// Shared set-up of the metadata tests: an in-memory cache, a recording logger, a manual clock and the
// local platform server reached through the host's real network provider; the paths the server answers.
#pragma once

#include "Hestrand/Classes/DataServices/RequiredAPI.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace hestrand::testing {

inline constexpr const char* kKObjectsPath = "/services/data/v50.0/kobjects";
inline constexpr const char* kThemePath = "/services/data/v50.0/theme";

// Waits (at most 10 s, as a safety net) for a value handed to the callback made by `start`.
template <class T, class Start>
T await(Start&& start) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    start(platform::dispatch::OnceCallback<void(T)>(
              [promise](T value) { promise->set_value(std::move(value)); },
              platform::dispatch::RepeatPolicy::tolerate)
              .share());
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        throw std::runtime_error("no answer in 10 s");
    return future.get();
}

class MetadataServerTest : public ::testing::Test {
protected:
    static constexpr double kTimeout = 604800;

    void SetUp() override {
        server.start();
        testsupport::signInToServer(server, accounts, "metadata-token", "005M", "00DM");
    }
    void TearDown() override {
        server.stop();
        testsupport::clearServerTrust();
    }

    RequiredAPI api() const { return RequiredAPI{network, cache, logger}; }

    // Switches the failure mode of the server's metadata routes.
    void setMode(const std::string& mode) {
        platform::foundation::URLRequest request(
            platform::foundation::URL::fromString(server.url("/test/metadata/mode/" + mode)).value());
        request.setHTTPMethod("PUT");
        await<bool>([&](auto done) {
            network->sendRequest(tessaline::NetRequest(request),
                                 [done](auto data, auto error, auto) { done(data && !error); });
        });
    }

    std::size_t requestCount(const std::string& path) const { return server.requests(path).size(); }

    // First, so that it outlives the REST client whose threads deliver late answers; and shared with the
    // services, which such an answer may keep alive past the test.
    std::shared_ptr<platform::foundation::ManualClock> sharedClock =
        std::make_shared<platform::foundation::ManualClock>();
    platform::foundation::ManualClock& clock = *sharedClock;
    testsupport::PlatformServer server;
    outside::quorvanesdk::QVUserAccountManager accounts;
    outside::quorvanesdk::QVRestAPI restAPI{accounts};
    std::shared_ptr<tessaline::Network> network =
        std::make_shared<outside::tessalineimplementation::NetworkProvider>(restAPI);
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
};

}  // namespace hestrand::testing
