// What a user leaves behind when another signs in or the user logs out: the traffic inspector's records,
// the loggers' entries and files, the document stores, the tokens; and the session refresh, which keeps
// its new tokens only for the user who is still signed in.
#include "Outside/QuorvaneSDK/QVAccountStore.h"
#include "Outside/QuorvaneSDK/QVLogger.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVTrafficInspector.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Outside/QuorvaneSDK/VaultlynError.h"
#include "Outside/QuorvaneSDK/VaultlynSDKManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Security/KeyStore.h"
#include "TestSupport/ContractDoubles/FileModes.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace outside::quorvanesdk {
namespace {

using platform::foundation::JSON;
using namespace std::chrono_literals;

// Builds an account in one fixed organisation, so accounts differ by user id alone unless a test
// passes more. Without an instance URL the credentials have no server to talk to, which is enough
// for tests that send nothing.
std::shared_ptr<QVUserAccount> account(std::string userId, std::optional<std::string> instance = std::nullopt,
                                       std::string accessToken = "access", std::string refreshToken = "refresh") {
    QVOAuthCredentials::Endpoints endpoints;
    if (instance) endpoints.instanceUrl = platform::foundation::URL::fromString(*instance);
    auto credentials = std::make_shared<QVOAuthCredentials>(endpoints, std::move(accessToken));
    credentials->setRefreshToken(std::move(refreshToken));
    return std::make_shared<QVUserAccount>(std::move(userId), "00DORG", std::move(credentials));
}

// Probes the store with a harmless count, since a closed store answers each query with the closed
// error. A query that succeeds, or a VaultlynError of another kind, counts as not closed.
bool isClosed(const std::shared_ptr<QVVaultlyn>& store) {
    try {
        store->query("select count(*) from {KObjects}", {});
    } catch (const VaultlynError& error) {
        return error.kind() == VaultlynError::Kind::closed;
    }
    return false;
}

// A save of the kept account that a crash cut short leaves the sealed tokens in a temporary file; logging
// out removes it with the account.
TEST(AccountStoreTest, LogoutLeavesNoTemporaryOfASaveCutShort) {
    namespace files = platform::foundation::testing;
    testsupport::TemporaryDataRoot root("account-store-");
    const auto ada = account("005ADA", "https://org.example.test/");
    ASSERT_TRUE(QVAccountStore::save(*ada));
    {
        // The replaced file calls last only for this block, so the removal below works on the real
        // file system again.
        files::CutShortFileCalls cut("current.account");
        platform::foundation::ScopedFileCalls scope(cut);
        EXPECT_THROW(QVAccountStore::save(*ada), files::WriteCutShort);
    }
    const auto folder = QVAccountStore::file().parent_path();
    // The two entries are the complete file from the first save and the temporary left by the
    // second. Without this check the test could pass with no temporary ever written.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    QVAccountStore::remove();
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The kept account's key is made by a save, which replaces the file whole, never by a load: a kept account
// whose key is gone reads as none, and no key is made beside it.
TEST(AccountStoreTest, AKeptAccountWhoseKeyIsGoneReadsAsNoneAndNoKeyIsMadeForIt) {
    testsupport::TemporaryDataRoot root("account-store-");
    const auto ada = account("005ADA", "https://org.example.test/");
    ASSERT_TRUE(QVAccountStore::save(*ada));
    ASSERT_NE(QVAccountStore::load(), nullptr);
    // Takes away the key store with its folder while the sealed account file stays where it is.
    std::filesystem::remove_all(platform::security::KeyStore::standardPath().parent_path());

    EXPECT_EQ(QVAccountStore::load(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(platform::security::KeyStore::standardPath())) << "no key made";
    // A new save may make a new key because it replaces the whole file, so nothing sealed with the
    // lost key remains to be read.
    ASSERT_TRUE(QVAccountStore::save(*ada));
    ASSERT_NE(QVAccountStore::load(), nullptr);
    EXPECT_EQ(QVAccountStore::load()->userId(), "005ADA");
}

// Gives each test its own data folder and a running SDK, and puts back the process-wide state it
// touches: the current user, the shared stores, the main bundle, the logger class and the shared
// inspector. Tests sign users in themselves through accounts, and call store() only once someone
// is signed in.
class UserSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary stream closes at the end of this statement, so the soup configuration is
        // complete on disk before the bundle that holds it becomes the main one.
        std::ofstream(root.path() / "userstore.json") << R"({"soups": [{"soupName": "KObjects", "indexes": []}]})";
        previousBundle = platform::foundation::Bundle::main()->bundlePath();
        platform::foundation::Bundle::setMain(root.path());
        VaultlynSDKManager::initializeSDK();
        // These tests read log files back, so they need the SDK logger class; TearDown returns to
        // the memory logger for other tests.
        QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass);
        QVTrafficInspector::shared().clear();
        QVTrafficInspector::shared().start();
    }
    void TearDown() override {
        // The user is signed out first, while the temporary folder and bundle are still in place,
        // and the bundle path is restored last.
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        QVVaultlyn::removeSharedStores();
        QVTrafficInspector::shared().stop();
        QVTrafficInspector::shared().clear();
        QVLogger::setInstanceClass(QVLogger::kMemoryLoggerClass);
        platform::foundation::Bundle::setMain(previousBundle);
    }

    // The signed-in user's default store with its soups.
    std::shared_ptr<QVVaultlyn> store() {
        // Setting up fails when nobody is signed in, so this also catches a test that forgot to
        // sign a user in. It may be called again after a switch back, and then reopens that user's
        // store with its entries.
        EXPECT_TRUE(VaultlynSDKManager::sharedManager().setupUserStoreFromDefaultConfig());
        return QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName);
    }
    static void visit(const std::string& url) {
        // Takes the epoch at the moment of recording, so it stands for a request that starts and
        // ends under the same user.
        QVTrafficInspector::shared().record(QVTrafficRecord{"GET", url, 200, 0, 1, 0, 0},
                                            QVTrafficInspector::shared().epoch());
    }
    static std::vector<std::string> recordedURLs() {
        std::vector<std::string> urls;
        for (const auto& record : QVTrafficInspector::shared().records()) urls.push_back(record.url);
        return urls;
    }

    // Members are built in this order and destroyed in reverse, so the data folder exists before
    // the logger is fetched and outlives the fixture's hold on it.
    testsupport::TemporaryDataRoot root{"usersession"};
    std::filesystem::path previousBundle;
    std::shared_ptr<QVSDKLogger> logger = QVSDKLogger::shared("UserSessionTest");
    QVUserAccountManager& accounts = QVUserAccountManager::shared();
};

// Walks through Ada, Bob, Ada again and a logout. A switch closes the old user's store and empties
// the inspector but keeps files and tokens, while a logout deletes them.
TEST_F(UserSessionTest, ASwitchKeepsThePreviousUsersDataApartAndALogoutRemovesIt) {
    const auto ada = account("005ADA"), bob = account("005BOB");
    accounts.setCurrentUser(ada);
    const auto adaStore = store();
    adaStore->upsertEntries({JSON{{"name", "Ada's"}}}, "KObjects", "name");
    logger->info("ada's line");
    visit("https://org.example/services/data/v58.0/ui-api/records/001ADA00000SECRT?fields=Name");
    // Stands for a request Ada sent before the switch; its record arrives only after Bob has
    // signed in.
    const auto underWay = QVTrafficInspector::shared().epoch();

    accounts.setCurrentUser(bob);
    EXPECT_TRUE(recordedURLs().empty());
    // The switch has moved the epoch on, so this late record is refused and only Bob's own visit
    // shows up in his list.
    QVTrafficInspector::shared().record(QVTrafficRecord{"GET", "https://org.example/ada/late", 200, 0, 1, 0, 0},
                                        underWay);
    visit("https://org.example/bob");
    EXPECT_EQ(recordedURLs(), (std::vector<std::string>{"https://org.example/bob"}));
    EXPECT_TRUE(logger->entries().empty());
    // The same logger object now writes to Bob's file: reading it back gives his line alone,
    // although Ada logged through it earlier.
    logger->info("bob's line");
    EXPECT_EQ(logger->fileLogger()->readAll(), "INFO bob's line\n");
    // Code still holding Ada's store gets the closed error rather than a way into her data, while
    // the file on disk waits for her return.
    EXPECT_TRUE(isClosed(adaStore));
    EXPECT_TRUE(std::filesystem::exists(adaStore->file())) << "a switch keeps the files";
    const auto bobStore = store();
    EXPECT_TRUE(bobStore->query("select {KObjects:name} from {KObjects}", {}).empty());

    // Ada comes back to her own store and logs.
    accounts.setCurrentUser(ada);
    EXPECT_TRUE(isClosed(bobStore));
    // The old adaStore pointer stays closed; store() opens a fresh one on the same file, and the
    // entry written before the switch is there.
    EXPECT_EQ(store()->query("select {KObjects:name} from {KObjects}", {}), (QVVaultlyn::Rows{{"Ada's"}}));
    EXPECT_EQ(logger->fileLogger()->readAll(), "INFO ada's line\n");
    // The path is taken while Ada is signed in, because after the logout the logger points at the
    // log for nobody.
    const auto adaLogs = logger->fileLogger()->logFile();

    accounts.logout(ada);
    EXPECT_EQ(accounts.currentUser(), nullptr);
    // The whole folder around the store goes, not just the database file, so journals beside it go
    // too.
    EXPECT_FALSE(std::filesystem::exists(adaStore->file().parent_path()));
    EXPECT_FALSE(std::filesystem::exists(adaLogs));
    // The tokens are wiped in the credentials object itself, so anyone still holding Ada's account
    // finds none in it.
    EXPECT_FALSE(ada->credentials()->accessToken());
    EXPECT_FALSE(ada->credentials()->refreshToken());
    EXPECT_TRUE(recordedURLs().empty());
    EXPECT_EQ(QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName), nullptr);
    EXPECT_EQ(logger->fileLogger()->readAll(), "") << "nobody's logs are apart from Ada's";
    EXPECT_TRUE(bob->credentials()->accessToken()) << "a switch keeps the tokens";
}

// Under a umask that lets others read new files, the account file, the logs and the document store with
// its journals, and every folder made for them, are still their owner's alone.
TEST_F(UserSessionTest, WhatAUserLeavesOnDiskIsTheOwnersAlone) {
    // With this mask a plain new file would get mode 0644 and a folder 0755, both readable by
    // others. The checks below therefore pass only if the code narrows the modes itself.
    const testsupport::ScopedUmask umask(022);
    // Logged before the sign-in so that the log kept for nobody is checked as well as Ada's.
    logger->info("a line before anyone signs in");
    const auto ada = account("005ADA");
    accounts.setCurrentUser(ada);
    ASSERT_TRUE(QVAccountStore::save(*ada));
    const auto adaStore = store();
    adaStore->upsertEntries({JSON{{"name", "Ada's"}}}, "KObjects", "name");
    logger->info("ada's line");
    // The write-ahead journal must be there while the modes are checked, or the test would say
    // nothing about it.
    ASSERT_TRUE(std::filesystem::exists(adaStore->file().string() + "-wal"));
    for (const char* folder : {"Accounts", "Logs", "users"}) {
        ASSERT_TRUE(std::filesystem::exists(root.path() / folder)) << folder;
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the paths that are open to others.
        EXPECT_EQ(testsupport::entriesOpenToOthers(root.path() / folder), std::vector<std::filesystem::path>{});
    }
}

// Three threads keep writing to Ada's store, logging and recording while she logs out and Bob
// signs in. Her store must turn to refusing writes, and nothing of hers may show up in Bob's.
TEST_F(UserSessionTest, WorkUnderWayWhileTheUserChangesReachesNoOtherUsersData) {
    const auto ada = account("005ADA"), bob = account("005BOB");
    accounts.setCurrentUser(ada);
    const auto adaStore = store();
    std::atomic<bool> stop{false};
    std::atomic<int> closedWrites{0};
    std::vector<std::thread> workers;
    for (int index = 0; index < 3; ++index) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference, so the threads must be joined before these locals go away.
        workers.emplace_back([&, index] {
            for (int round = 0; !stop; ++round) {
                try {
                    // Each thread and round gives a new name, such as ada-2-17, so each upsert
                    // adds an entry instead of replacing one.
                    const auto name = "ada-" + std::to_string(index) + "-" + std::to_string(round);
                    adaStore->upsertEntries({JSON{{"name", name}}}, "KObjects", "name");
                } catch (const VaultlynError& error) {
                    if (error.kind() == VaultlynError::Kind::closed) ++closedWrites;
                }
                logger->info("ada's work");
                QVTrafficInspector::shared().record(QVTrafficRecord{"GET", "https://org.example/ada", 200, 0, 1, 0, 0},
                                                    QVTrafficInspector::shared().epoch());
                // A separate block, so that a refused write above does not skip this read. The
                // shared store may be null between users, and may also close after it was fetched;
                // the closed error is the only one accepted.
                try {
                    // Whoever is signed in now; a change of user may close it at any moment.
                    if (const auto current = QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName)) {
                        current->soupExists("KObjects");
                    }
                } catch (const VaultlynError& error) {
                    EXPECT_EQ(error.kind(), VaultlynError::Kind::closed);
                }
            }
        });
    }
    // Gives the threads time to be in the middle of their work when the user changes.
    std::this_thread::sleep_for(20ms);
    accounts.logout(ada);
    accounts.setCurrentUser(bob);
    // Waits for at least one refused write before stopping the threads, since stopping at once
    // could end them before they touch the closed store. The deadline keeps a failure from hanging
    // the test.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (closedWrites == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    stop = true;
    for (auto& worker : workers) worker.join();

    // Ada's writes after she left were refused, and none of them reached Bob's store or Ada's old file.
    EXPECT_GT(closedWrites, 0);
    const auto bobStore = store();
    EXPECT_TRUE(bobStore->query("select {KObjects:name} from {KObjects}", {}).empty());
    EXPECT_FALSE(std::filesystem::exists(adaStore->file()));
}

// Adds a server on which an old access token has expired. A ping with it gets 401, the token
// endpoint grants new-access, and a ping with that gets 200. Tests must build their accounts on
// server.baseURL() for requests to reach it.
class SessionRefreshTest : public UserSessionTest {
protected:
    void SetUp() override {
        UserSessionTest::SetUp();
        server.start();
        QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        // The ping takes only the refreshed token; the token endpoint hands it out, with or without a new
        // refresh token.
        server.on("GET", "/services/data/v58.0/ping", [](const testsupport::RecordedRequest& request) {
            return request.header("Authorization") == "Bearer new-access"
                       ? testsupport::ServerResponse::json("{}")
                       : testsupport::ServerResponse::json(R"([{"errorCode":"INVALID_SESSION_ID"}])", 401);
        });
        // Reads rotates at the time of each request, so a test can change the answer between
        // rounds without registering the handler again.
        server.on("POST", "/services/oauth2/token", [this](const testsupport::RecordedRequest&) {
            JSON grant{{"access_token", "new-access"}, {"token_type", "Bearer"}};
            if (rotates) grant["refresh_token"] = "new-refresh";
            return testsupport::ServerResponse::json(grant.dump());
        });
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the server stops before the trust anchor and the base fixture's
        // state go.
        server.stop();
        QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
        UserSessionTest::TearDown();
    }

    // Sends the ping for the signed-in user; the status it ended with (0 for none).
    std::future<int> ping() {
        // The callback can run after this method has returned, so it shares ownership of the
        // promise. The pointer also makes the lambda copyable, which a promise held by value would
        // not allow.
        auto answered = std::make_shared<std::promise<int>>();
        auto status = answered->get_future();
        QVRestAPI::shared().send(QVRestRequest::requestWithMethod(QVRestMethod::GET, "/services/data/v58.0/ping"),
                                 [answered](platform::foundation::Result<RestResponse> result) {
                                     if (result.isSuccess()) {
                                         answered->set_value(result.value().urlResponse.statusCode());
                                         return;
                                     }
                                     // A refused request arrives as a client error whose code is
                                     // the HTTP status, such as 401; an error of another type
                                     // gives 0.
                                     const auto* error = dynamic_cast<const RestClientError*>(result.error().get());
                                     answered->set_value(error ? error->code() : 0);
                                 });
        return status;
    }
    // Lists the Authorization headers seen on a path, one per request. A request without the
    // header gives an empty string, so the length still tells how often the path was called.
    std::vector<std::string> authorizations(const std::string& path) const {
        std::vector<std::string> headers;
        for (const auto& request : server.requests(path)) {
            headers.push_back(request.header("Authorization").value_or(""));
        }
        return headers;
    }

    testsupport::PlatformServer server;
    // Atomic because the test sets it while the handler reads it as the server answers.
    std::atomic<bool> rotates = false;
};

TEST_F(SessionRefreshTest, ARefreshedTokenAndARotatedRefreshTokenAreKept) {
    for (const bool rotating : {true, false}) {
        SCOPED_TRACE(rotating ? "rotated" : "kept refresh token");
        rotates = rotating;
        // The server lives through both rounds, so requests of the first must go before the second
        // is counted.
        server.clearRequests();
        const auto ada = account("005ADA", server.baseURL(), "old-access", "old-refresh");
        accounts.setCurrentUser(ada);
        auto status = ping();
        ASSERT_EQ(status.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(status.get(), 200);
        // Exactly two pings: the one refused with the old token and its repeat with the new one.
        // The caller sees only the final 200.
        EXPECT_EQ(authorizations("/services/data/v58.0/ping"),
                  (std::vector<std::string>{"Bearer old-access", "Bearer new-access"}));
        // When the grant brings no refresh token, the old one stays in use and must not be
        // blanked.
        const auto refresh = rotating ? "new-refresh" : "old-refresh";
        EXPECT_EQ(ada->credentials()->accessToken(), "new-access");
        EXPECT_EQ(ada->credentials()->refreshToken(), refresh);
        // Loads from disk, since the new tokens must survive a restart and not just live in the
        // account object.
        const auto kept = QVAccountStore::load();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->credentials()->accessToken(), "new-access");
        EXPECT_EQ(kept->credentials()->refreshToken(), refresh);
        // Removes the kept account, so the next round cannot pass on what this one saved.
        accounts.logout(ada);
    }
}

// The user changes at one of two moments, while the ping or the token request is held, and by
// logout or by a switch, which gives four cases. In each the caller gets the first 401 and nothing
// is saved.
TEST_F(SessionRefreshTest, ARequestWhoseUserLeftWhileItWasUnderWayIsNeitherRefreshedNorSentAgain) {
    struct Case {
        const char* held;  // the request under way while the user changes
        bool logsOut;      // else another user signs in
    } cases[] = {
        {"/services/data/v58.0/ping", true},
        {"/services/data/v58.0/ping", false},
        {"/services/oauth2/token", true},
        {"/services/oauth2/token", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + (c.logsOut ? " logout" : " switch"));
        server.clearRequests();
        // Starts without a kept account, so a file found at the end of the round could only come
        // from a refresh that saved its tokens.
        QVAccountStore::remove();
        const auto ada = account("005ADA", server.baseURL(), "old-access", "old-refresh");
        const auto bob = account("005BOB", server.baseURL(), "bob-access", "bob-refresh");
        accounts.setCurrentUser(ada);
        // The hold has to be in place before the ping goes out; otherwise the answer could arrive
        // before the user changes.
        server.holdRequests(c.held);
        auto status = ping();
        // For the token path this waits until the ping has already had its 401 and the refresh is
        // under way.
        ASSERT_TRUE(server.waitForHeldRequests(1));
        if (c.logsOut) accounts.logout(ada);
        // Both kinds of case end with Bob signed in, so there is a current user whose tokens could
        // be used or overwritten by mistake.
        accounts.setCurrentUser(bob);
        server.releaseHeldRequests();
        ASSERT_EQ(status.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(status.get(), 401);

        // One ping with Ada's old token and no more: no repeat with new-access, and none with
        // Bob's token either.
        EXPECT_EQ(authorizations("/services/data/v58.0/ping"), (std::vector<std::string>{"Bearer old-access"}));
        EXPECT_FALSE(std::filesystem::exists(QVAccountStore::file())) << "nothing was saved";
        // A logout has wiped the token; after a switch it is still old-access, so the granted
        // new-access was dropped.
        EXPECT_EQ(ada->credentials()->accessToken(),
                  c.logsOut ? std::nullopt : std::optional<std::string>("old-access"));
        EXPECT_EQ(bob->credentials()->accessToken(), "bob-access");
        // Ends the round with nobody signed in, so the next case's accounts start from the same
        // state.
        accounts.setCurrentUser(nullptr);
    }
}

}  // namespace
}  // namespace outside::quorvanesdk
