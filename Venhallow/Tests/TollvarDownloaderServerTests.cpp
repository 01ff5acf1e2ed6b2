/*
 * Runs the downloader through the REST API and network provider against a local server, then
 * checks the requests that arrived and what the manager holds. The fixture signs a user in whose
 * credentials point at that server, so the downloader's relative URLs end up there. Tests script
 * or break the server first, call the blocking helper `load`, and then read the recorded requests
 * together with the manager's flags.
 */
#include "Platform/Foundation/JSON.h"
#include "Venhallow/TollvarDownloader.h"

#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace venhallow {
namespace {

using platform::foundation::ErrorPtr;
using platform::foundation::JSON;
using namespace outside::quorvanesdk;
using testsupport::PlatformServer;
using testsupport::ServerResponse;

// The downloader over the host's network provider against the local platform server, over HTTPS.
class TollvarDownloaderServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        // The trust anchor is set through a static call and so outlives the fixture object;
        // TearDown has to clear it, or later tests in the same process would still run with it.
        QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        auto credentials = std::make_shared<QVOAuthCredentials>(
            QVOAuthCredentials::Endpoints{platform::foundation::URL::fromString(server.baseURL()), std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt},
            "gate-token");
        accounts.setCurrentUser(std::make_shared<QVUserAccount>("005A", "00DA", credentials));
        // Each data source pairs the name "Tollvar", under which the downloader publishes, with a
        // slash-separated path into the answer object.
        manager->setFlags(
            {FeatureFlag("OfflineDrafts", "Release",
                         {DataSource("Tollvar", "gates/OfflineDrafts/enabled", std::nullopt)}, false, Algorithm::or_,
                         std::nullopt),
             FeatureFlag("BrokenGate", "Release", {DataSource("Tollvar", "gates/BrokenGate/enabled", std::nullopt)},
                         false, Algorithm::or_, std::nullopt)});
    }
    void TearDown() override { QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt); }

    // Turns the callback into a blocking call. Waiting is needed because loadFromNetwork returns
    // once the request is handed over, and the completion may run on another thread.
    std::pair<std::optional<JSON>, ErrorPtr> load(const std::optional<std::string>& communityId) {
        std::promise<std::pair<std::optional<JSON>, ErrorPtr>> promise;
        std::atomic<int> calls = 0;
        downloader->loadFromNetwork(manager, communityId, false, [&](std::optional<JSON> object, ErrorPtr error) {
            // Only the first completion fulfils the promise, since a second set_value would throw
            // inside the network's callback. Further calls just raise the counter, which is
            // compared with 1 below.
            if (++calls == 1) promise.set_value({std::move(object), std::move(error)});
        });
        auto future = promise.get_future();
        // The limit turns a completion that never comes into a failed test instead of a hang.
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            throw std::runtime_error("the gate download did not complete");
        }
        auto outcome = future.get();
        EXPECT_EQ(calls, 1);
        return outcome;
    }

    // Members are built in this order and destroyed in reverse: `restAPI` takes `accounts`,
    // `network` takes `restAPI`, and `downloader` takes `network`. Keep each one below what it is
    // built from.
    PlatformServer server;
    QVUserAccountManager accounts;
    QVRestAPI restAPI{accounts};
    std::shared_ptr<tessaline::Network> network =
        std::make_shared<outside::tessalineimplementation::NetworkProvider>(restAPI);
    std::shared_ptr<TollvarDownloader> downloader = TollvarDownloader::make(network, "Runtime", "250.1", "17.2");
    std::shared_ptr<FeatureFlagManager> manager = std::make_shared<FeatureFlagManager>();
};

TEST_F(TollvarDownloaderServerTest, FailingPrimaryVersionFallsBackAndFeedsTheManager) {
    // Just the v48.0 path is scripted to fail, so the v47.0 attempt gets the server's standard
    // answer.
    server.on("GET", "/services/data/v48.0/connect/gates",
              [](const testsupport::RecordedRequest&) { return ServerResponse::json(R"({"error": "down"})", 500); });
    auto [object, error] = load(std::nullopt);
    EXPECT_FALSE(error);
    ASSERT_TRUE(object);
    // The caller's object still lists BrokenGate although the manager reads it as off, because
    // filtering applies to the manager's copy alone.
    EXPECT_TRUE(object->at("gates").contains("BrokenGate"));
    EXPECT_TRUE(manager->value("OfflineDrafts"));
    EXPECT_FALSE(manager->value("BrokenGate"));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/services/data/v48.0/connect/gates");
    EXPECT_EQ(requests[1].path, "/services/data/v47.0/connect/gates");
    EXPECT_EQ(requests[1].query, "mobileAppName=Runtime&mobileVersionClient=250.1&mobileVersionOs=17.2");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer gate-token");
}

// Unencoded, the slash in "a/b?x" would add a path segment and the question mark would start a
// query; they must arrive as %2F and %3F.
TEST_F(TollvarDownloaderServerTest, CommunityIdIsOneEncodedPathSegment) {
    auto [object, error] = load(std::string("a/b?x"));
    EXPECT_FALSE(error);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/services/data/v48.0/connect/communities/a%2Fb%3Fx/gates");
}

TEST_F(TollvarDownloaderServerTest, BothVersionsFailingEndsWithTheNetworkError) {
    server.setFailureMode(PlatformServer::FailureMode::internalServerError);
    auto [object, error] = load(std::nullopt);
    EXPECT_FALSE(object);
    EXPECT_TRUE(error);
    // One request per version: an error on the fallback version ends the call, so there is no
    // third.
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_FALSE(manager->value("OfflineDrafts"));
}

}  // namespace
}  // namespace venhallow
