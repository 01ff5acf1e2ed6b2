// The host over the SDK when its user logs out and another signs in: the record browsing sync of the
// user who left, the "send logs" text and the network monitor of the user who came.
#include "Bastrove/User/PlatformUserAccountManager.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVTrafficInspector.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Outside/QuorvaneSDK/VaultlynSDKManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/KObjectViewModel.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"
#include "Tarvelle/Sources/Providers/RecordBrowsingProviders.h"
#include "Tarvelle/Sources/TestHarnessFeedbackLogDelegate.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVUserAccountManager;
using outside::quorvanesdk::QVVaultlyn;
using namespace std::chrono_literals;

// The address that the sync requests. The tests use it to hold and list requests on the server,
// and as a text that must not turn up in another user's logs.
constexpr const char* kKObjectsPath = "/services/data/v58.0/kobjects";

class UserChangeTest : public ::testing::Test {
protected:
    UserChangeTest() {
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        outside::quorvanesdk::VaultlynSDKManager::initializeSDK();
        // The server has to run before its certificate authority is handed to the SDK, whose
        // connections to it depend on that extra trust anchor. The anchor is process-wide, so the
        // destructor withdraws it.
        server.start();
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        AppLogger::logger();  // the host's logger writes its files from now on
    }
    ~UserChangeTest() override {
        accounts.setCurrentUser(nullptr);
        QVVaultlyn::removeSharedStores();
        server.stop();
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    // A user of the server, signed in with its default store set up.
    std::shared_ptr<outside::quorvanesdk::QVUserAccount> signIn(const std::string& name) {
        // The name runs through the id and both tokens: "ada" becomes user 005ada with ada-access
        // and ada-refresh, so a request's header shows whose session sent it. The user is made
        // current before the store is set up, because the store is created for the current user.
        outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
        endpoints.instanceUrl = platform::foundation::URL::fromString(server.baseURL());
        auto credentials = std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, name + "-access");
        credentials->setRefreshToken(name + "-refresh");
        auto user = std::make_shared<outside::quorvanesdk::QVUserAccount>("005" + name, "00DORG", credentials);
        accounts.setCurrentUser(user);
        EXPECT_TRUE(outside::quorvanesdk::VaultlynSDKManager::sharedManager().setupUserStoreFromDefaultConfig());
        return user;
    }
    void logout() {
        userAccountManager.logout(std::string(bastrove::PlatformUserAccountManager::userInitiatedLogoutReason));
    }
    // Reads whichever store is shared under the default name at the time of the call, so after Bob
    // signs in it is Bob's.
    static QVVaultlyn::Rows storedKObjects() {
        return QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName)
            ->query("select {KObjects:name} from {KObjects}", {});
    }
    // Despite the parameter's name, the text may stand anywhere in the message, not only at its
    // start.
    static bool logged(const std::string& prefix) {
        const auto entries = AppLogger::logger()->entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const auto& entry) { return entry.message.find(prefix) != std::string::npos; });
    }

    testsupport::TemporaryDataRoot dataRoot{"UserChange."};
    testsupport::PlatformServer server;
    // Declared before the account manager below, which is constructed from it.
    QVUserAccountManager& accounts = QVUserAccountManager::shared();
    bastrove::PlatformUserAccountManager userAccountManager{accounts};
};

TEST_F(UserChangeTest, ASyncOfAUserWhoLogsOutWritesNothingIntoTheNextUsersStoreAndSendsNoOtherToken) {
    struct Case {
        const char* name;
        bool underWay;  // the sync's request is under way at the logout, else it is sent after it
        bool expired;   // the answer is a 401 that a session refresh would follow
    } cases[] = {
        {"the answer arrives after the logout", true, false},
        {"the session expired meanwhile", true, true},
        {"the request is sent after the logout", false, false},
    };
    // The server's count of held requests runs on over the cases, so the first case waits for 1
    // and the second for 2.
    int held = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.requireAccessTokens(c.expired);
        // A refresh would succeed here if one were tried. That makes the later check on this path
        // meaningful: the request is absent because it was not sent, not because the server lacked
        // an answer.
        server.on("POST", "/services/oauth2/token", [](const auto&) {
            return testsupport::ServerResponse::json(R"({"access_token": "ada-refreshed", "token_type": "Bearer"})");
        });
        const auto ada = signIn("ada");
        // Taken while Ada is signed in, since her store can no longer be asked for its path after
        // the logout.
        const auto adaFolder = QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName)->file().parent_path();
        // Has to be set before the fetch, or the answer could arrive before the logout.
        if (c.underWay) server.holdRequests(kKObjectsPath);
        const auto providers = RecordBrowsingProviders::defaults();
        auto model = std::make_shared<KObjectViewModel>(providers.rest, providers.store);
        model->fetchKObjects();
        // In the last case nothing drains the main queue between the fetch and the logout, so the
        // request is still to be sent when Ada leaves.
        if (c.underWay) {
            ++held;
            testsupport::drainMainUntil([&] { return server.waitForHeldRequests(held, 1ms); }, 10s, "the request");
        }

        // Bob is signed in before the held answer is released, so the answer arrives when the
        // default store is already his. That is the moment at which Ada's records could land in
        // the wrong store.
        logout();
        signIn("bob");
        server.releaseHeldRequests();
        // Waits for the message that marks the end of the sync, so the checks below see its final
        // state.
        testsupport::drainMainUntil([&] { return logged("Retrieve of kobject list complete"); }, 10s, "the sync's end");

        // Also holds when no request was sent at all. Any that was sent must carry Ada's token,
        // not Bob's or a refreshed one.
        for (const auto& request : server.requests(kKObjectsPath)) {
            EXPECT_EQ(request.header("Authorization"), "Bearer ada-access");
        }
        EXPECT_TRUE(server.requests("/services/oauth2/token").empty());
        EXPECT_TRUE(storedKObjects().empty());
        EXPECT_FALSE(std::filesystem::exists(adaFolder)) << "the logout removed Ada's store and nothing made it again";
        EXPECT_FALSE(ada->credentials()->accessToken());
        // Signs Bob out, so the next case again starts without a user.
        logout();
    }
}

TEST_F(UserChangeTest, TheNextUsersSendLogsTextAndNetworkMonitorHoldNothingOfThePreviousUser) {
    // Started before the first sign-in, so that Ada's requests are recorded.
    NetworkMonitor monitor(outside::quorvanesdk::QVTrafficInspector::shared());
    monitor.start();
    signIn("ada");
    AppLogger::logInfo("ada opened 001ADA00000SECRT");
    const auto providers = RecordBrowsingProviders::defaults();
    auto model = std::make_shared<KObjectViewModel>(providers.rest, providers.store);
    model->fetchKObjects();
    testsupport::drainMainUntil([&] { return logged("Retrieve of kobject list complete"); }, 10s, "Ada's sync");
    // Establishes that Ada left traces in both the traffic records and the log text. Without this,
    // the checks after the logout would pass even if nothing had ever been recorded.
    ASSERT_FALSE(outside::quorvanesdk::QVTrafficInspector::shared().records().empty());
    ASSERT_NE(TestHarnessFeedbackLogDelegate().deviceContextAndLogMetadataForEmail().find("ada opened"),
              std::string::npos);

    logout();
    signIn("bob");
    AppLogger::logInfo("bob signed in");
    // The text is asked for anew from a fresh delegate after the change of user, so it reflects
    // the log as it stands now.
    const auto text = TestHarnessFeedbackLogDelegate().deviceContextAndLogMetadataForEmail();
    EXPECT_EQ(text.find("ada opened"), std::string::npos) << text;
    EXPECT_EQ(text.find(kKObjectsPath), std::string::npos) << text;
    // Shows that the log still works for Bob; an empty text would satisfy the two checks above.
    EXPECT_NE(text.find("bob signed in"), std::string::npos) << text;
    // Bob has fetched nothing yet, so the records must be entirely empty, not merely free of
    // Ada's.
    EXPECT_TRUE(outside::quorvanesdk::QVTrafficInspector::shared().records().empty());
    monitor.stop();
    monitor.clear();
}

}  // namespace
}  // namespace tarvelle
