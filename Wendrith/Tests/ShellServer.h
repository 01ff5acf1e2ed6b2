// The local platform server and the host's real network signed in to it: what the shell's network
// requests (the record-viewed query, avatars) reach in tests.
//
// Thread safety: main thread; the server logs requests from its own thread.
#pragma once

#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVOAuthCredentials.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Platform/Foundation/URL.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wendrith::testing {

class ShellServer {
public:
    ShellServer() {
        server.start();
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        auto credentials = std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(
            outside::quorvanesdk::QVOAuthCredentials::Endpoints{platform::foundation::URL::fromString(server.baseURL()),
                                                                 std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                                 std::nullopt},
            "instance-token");
        accounts.setCurrentUser(std::make_shared<outside::quorvanesdk::QVUserAccount>("005", "00D", credentials));
    }
    ~ShellServer() {
        server.stop();
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }
    ShellServer(const ShellServer&) = delete;
    ShellServer& operator=(const ShellServer&) = delete;

    // The logged requests of `path` once there are `count` of them (or after 10 s).
    std::vector<testsupport::RecordedRequest> waitForRequests(const std::string& path, size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.requests(path).size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return server.requests(path);
    }

    testsupport::PlatformServer server;
    outside::quorvanesdk::QVUserAccountManager accounts;
    outside::quorvanesdk::QVRestAPI restAPI{accounts};
    std::shared_ptr<outside::tessalineimplementation::NetworkProvider> network =
        std::make_shared<outside::tessalineimplementation::NetworkProvider>(restAPI);
};

}  // namespace wendrith::testing
