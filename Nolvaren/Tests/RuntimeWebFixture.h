// The runtime plugin's web fixture: a signed-in SDK user whose instance is the local HTTPS platform server
// (serving the worker fixture application), an observability session under the user's key, the runtime
// service manager over an encrypted record store, a recording module logger and navigator, and the main
// loop that drives web views and the main queue.
//
// Thread safety: the test's main thread.
#pragma once

#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/Tests/WebViewTestSupport.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace nolvaren::testing {

class RuntimeWebFixture : public ::testing::Test {
protected:
    RuntimeWebFixture() {
        server.start();
        testsupport::serveWebRuntimeApp(server, testsupport::WorkerFixture::load().app());
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
        endpoints.instanceUrl = platform::foundation::URL::fromString(server.baseURL());
        auto user = std::make_shared<outside::quorvanesdk::QVUserAccount>(
            "005A", "00DA", std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, "token"));
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(user);
        userKey = *outside::quorvanesdk::QVKeyForUserAndScope(user, 2);
        outside::observability::VelmoraInstrumentation::registerSession(
            userKey, outside::observability::InMemoryInstrumentedSession::make());
        NolvarenLogger::setProvidedLogger(logger);
        services = gallowin::GallowinManager::make(root.path() / "records",
                                                   [](auto) { return platform::foundation::Data(32, '\x2B'); });
    }
    ~RuntimeWebFixture() override {
        services.reset();
        NolvarenLogger::setProvidedLogger(nullptr);
        outside::quorvanesdk::QVUserAccountManager::shared().setCurrentUser(nullptr);
        outside::observability::VelmoraInstrumentation::removeSession(userKey);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    std::shared_ptr<gallowin::VSDKBootstrapper> bootstrapper() const { return services->bootstrapper(); }

    // Runs the loop until `predicate` holds, looking again at least every 20 ms (answers from other
    // threads need not wake the loop). False after the safety limit.
    bool eventually(const std::function<bool()>& predicate) {
        const auto deadline = std::chrono::steady_clock::now() + platform::web::testing::kSafetyLimit;
        while (!loop.runUntil(predicate, std::chrono::milliseconds(20))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    }
    // Boots the runtime through the bootstrapper (from the cache when there is one) and returns the
    // error text, "none" on success.
    std::string bootRuntime() {
        auto answer = std::make_shared<std::string>();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        bootstrapper()->bootstrap(true, nullptr, [answer, answered](platform::foundation::ErrorPtr error) {
            *answer = error ? error->description() : "none";
            answered->store(true);
        });
        return eventually([&] { return answered->load(); }) ? *answer : "no answer";
    }
    std::size_t manifestRequests() const { return server.requests(testsupport::WebRuntimeApp::kManifestPath).size(); }

    testsupport::TemporaryDataRoot root{"NolvarenPages."};
    testsupport::PlatformServer server;
    std::string userKey;
    platform::web::MainLoop loop;
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<gallowin::GallowinManager> services;
};

}  // namespace nolvaren::testing
