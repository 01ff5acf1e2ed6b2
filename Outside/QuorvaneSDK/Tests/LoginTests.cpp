/*
 * Signs users in against a local HTTPS test server, either through the presented login screen or
 * through a bare QVLoginModel, and checks what follows: the current account, its kept file, token
 * refresh and which URLs receive the access token. The fixture points process-wide state (trust
 * anchor, login server, current user, traffic inspector) at its own server before each test, so
 * these tests can't share a process in parallel. Sign-in results arrive through the main queue, so
 * a test has to keep draining it while it waits. Screen transitions follow the driver's clock
 * instead and move only when a test advances it.
 */
#include "Outside/QuorvaneSDK/QVAccountStore.h"
#include "Outside/QuorvaneSDK/QVLoginModel.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVOAuthClient.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVTrafficInspector.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/TestUser.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

namespace outside::quorvanesdk {
namespace {

namespace d = platform::declarative;
namespace testUser = testsupport::testuser;
using namespace std::chrono_literals;

// A TCP port on 127.0.0.1 that accepts nothing: it only tells whether anyone connected to it.
class SilentListener {
public:
    SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // The port stays zero here, so bind() lets the kernel choose a free one; getsockname()
        // then writes the chosen port back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no listening socket");
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }
    // A listening socket polls readable once a connection is queued, which the kernel does without
    // accept(). The zero timeout makes this a snapshot that never blocks. As nothing accepts the
    // connection, one made earlier still counts on later calls.
    bool wasConnectedTo() const {
        pollfd waiting{fd_, POLLIN, 0};
        return ::poll(&waiting, 1, 0) > 0;
    }

private:
    int fd_;
    int port_ = 0;
};

// A file that is missing or can't be opened reads as an empty string, not as an error.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        server.requireAccessTokens(true);
        // Without this anchor the client would have no reason to accept the certificate of the
        // test server, and every https request would fail.
        QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        QVSDKAuthHelper::setLoginServerURL(server.baseURL());
        // Clears only the account in memory. A kept account file would survive this, but the
        // test's fresh data root holds none, so loginIfRequired() has to present the screen.
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        scope.window()->setRootViewController(root);
        QVTrafficInspector::shared().clear();
        QVTrafficInspector::shared().start();
    }
    void TearDown() override {
        QVTrafficInspector::shared().stop();
        QVTrafficInspector::shared().clear();
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    // Drains the main queue and renders until `done` holds (at most 10 s).
    bool waitFor(d::Driver& driver, const std::function<bool()>& done) {
        // The deadline is real time, while the driver's clock stands still here: a screen that is
        // appearing when the wait starts is still appearing when it ends. The queue is drained
        // before settling so that the condition sees the interface after the newest results.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            platform::dispatch::MainQueue::drain();
            driver.settle();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Null when the root presents nothing, or something other than a hosting controller; tests
    // assert on it before they use the host.
    std::shared_ptr<d::HostingController> loginScreen() {
        return std::dynamic_pointer_cast<d::HostingController>(root->presentedViewController());
    }

    // Only starts the attempt: the outcome needs a waitFor() afterwards. It expects the untouched
    // fields of a new screen; a retry replaces the password text instead.
    void typeCredentials(d::Driver& driver, const std::string& password) {
        driver.type(driver.find("login.username"), testUser::kUserName);
        driver.type(driver.find("login.password"), password);
        driver.tap(driver.find("login.submit"));
    }

    // Every text a log line, the traffic inspector or the kept account file holds.
    std::string everythingKept() {
        // Walks every component the logger lists, not just those of the login code, so a password
        // logged anywhere in the SDK is found. Traffic records add their method and URL, which
        // would show a token placed in a query string.
        std::string kept = fileText(QVAccountStore::file());
        for (const auto& component : QVSDKLogger::components()) {
            for (const auto& entry : QVSDKLogger::shared(component)->entries()) kept += entry.message + "\n";
        }
        for (const auto& record : QVTrafficInspector::shared().records())
            kept += record.method + " " + record.url + "\n";
        return kept;
    }

    // Members are destroyed in reverse order, so the data root outlives the server, the
    // controllers and the application scope.
    testsupport::TemporaryDataRoot dataRoot{"login"};
    platform::ui::testing::ApplicationScope scope;
    std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();
    testsupport::PlatformServer server;
};

TEST_F(LoginTest, AUserSignsInThroughTheScreenAfterAWrongPassword) {
    // The handler stays registered for the process: it holds its counter itself.
    auto changes = std::make_shared<int>(0);
    QVSDKAuthHelper::registerBlockForCurrentUserChangeNotifications([changes] { ++*changes; });
    int completions = 0;
    QVSDKAuthHelper::loginIfRequired([&] { ++completions; });
    const auto screen = loginScreen();
    ASSERT_TRUE(screen);
    QVSDKAuthHelper::loginIfRequired([&] { ++completions; });  // waits for the same screen
    EXPECT_EQ(loginScreen(), screen);
    d::Driver driver(screen->host(), scope.clock());
    driver.advance(platform::ui::Seconds{1});  // the screen finishes appearing
    EXPECT_FALSE(screen->isBeingPresented());

    typeCredentials(driver, "wrong-password");
    ASSERT_TRUE(waitFor(driver, [&] { return driver.findIfAny("login.message").has_value(); })) << driver.dump();
    EXPECT_EQ(driver.text(driver.find("login.message")), "The user name or password is not correct");
    EXPECT_EQ(QVUserAccountManager::shared().currentUser(), nullptr);
    EXPECT_EQ(completions, 0);
    // The typed password must not show up in a text dump of the screen either.
    EXPECT_EQ(d::dump(screen->host()).find("wrong-password"), std::string::npos);

    // The user name is still in its field after the failure, so only the password is entered
    // again.
    driver.replaceText(driver.find("login.password"), testUser::kPassword);
    driver.tap(driver.find("login.submit"));
    // Two, because the one sign-in releases both loginIfRequired() calls made above.
    ASSERT_TRUE(waitFor(driver, [&] { return completions == 2; }));
    driver.advance(platform::ui::Seconds{1});  // the screen finishes leaving
    EXPECT_EQ(root->presentedViewController(), nullptr);
    const auto account = QVUserAccountManager::shared().currentUser();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->userId(), testUser::kUserId);
    EXPECT_EQ(account->orgId(), testUser::kOrgId);
    EXPECT_EQ(account->idData().displayName, testUser::kDisplayName);
    EXPECT_EQ(account->idData().email, testUser::kEmail);
    // The instance URL comes without a trailing slash and the server's base URL with one.
    EXPECT_EQ(account->credentials()->instanceUrl()->absoluteString() + "/", server.baseURL());
    // One change for the whole exchange: the failed attempt didn't touch the current user and so
    // told nobody.
    EXPECT_EQ(*changes, 1);

    // Posting the switch notification by hand reaches the same registered block, which raises the
    // count from 1 to 2.
    platform::foundation::NotificationCenter::defaultCenter().post(kQVNotificationUserDidSwitch);
    EXPECT_EQ(*changes, 2);

    // The account is kept sealed and private; no secret reaches a file, a log line or the recorder.
    const auto permissions = std::filesystem::status(QVAccountStore::file()).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto kept = everythingKept();
    for (const auto& secret : {*account->credentials()->accessToken(), *account->credentials()->refreshToken(),
                               std::string(testUser::kPassword), std::string("wrong-password")}) {
        EXPECT_EQ(kept.find(secret), std::string::npos) << secret;
    }
    // Keeps the checks above from passing on empty text: the token request must be among the
    // recorded traffic.
    EXPECT_NE(kept.find("/services/oauth2/token"), std::string::npos);

    // The next launch finds the kept account without the screen.
    QVUserAccountManager::shared().setCurrentUser(nullptr);
    bool signedIn = false;
    QVSDKAuthHelper::loginIfRequired([&] { signedIn = true; });
    // A single drain is enough, since no server answer or user input is awaited.
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(QVUserAccountManager::shared().currentUser()->idData().userName, testUser::kUserName);
    // Unlike setting the current user to null, logging out also removes the kept file.
    QVSDKAuthHelper::logout();
    EXPECT_EQ(QVUserAccountManager::shared().currentUser(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(QVAccountStore::file()));
}

TEST_F(LoginTest, ASignInThatEndsWhileTheScreenStillAppearsDismissesItOnceItHasAppeared) {
    int completions = 0;
    QVSDKAuthHelper::loginIfRequired([&] { ++completions; });
    const auto screen = loginScreen();
    ASSERT_TRUE(screen);
    d::Driver driver(screen->host(), scope.clock());
    typeCredentials(driver, testUser::kPassword);  // no time passes: the screen is still appearing
    // Completions run as soon as the user is signed in; they don't wait for the screen to leave.
    ASSERT_TRUE(waitFor(driver, [&] { return completions == 1; }));
    EXPECT_TRUE(screen->isBeingPresented());
    driver.advance(platform::ui::Seconds{1});  // it finishes appearing
    EXPECT_FALSE(screen->isBeingPresented());
    driver.advance(platform::ui::Seconds{1});  // then leaves
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(LoginTest, OnlyAnHttpsServerIsAskedAndEmptyFieldsAreRefused) {
    // Each attempt has one thing wrong: here the scheme, with both fields filled, and below the
    // empty password, with a valid server. Both are refused inside signIn() itself, so the
    // messages are there without draining the queue and the null account handler is never reached.
    auto model = std::make_shared<QVLoginModel>(QVRestAPI::shared(), "http://127.0.0.1:1/", nullptr);
    model->userName = "someone";
    model->password = "secret";
    model->signIn();
    EXPECT_EQ(model->message.get(), QVLoginModel::kEnterServerMessage);
    model->serverURL = server.baseURL();
    model->password = "";
    model->signIn();
    EXPECT_EQ(model->message.get(), QVLoginModel::kEnterCredentialsMessage);
    EXPECT_FALSE(model->signingIn.get());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(LoginTest, AnExpiredTokenIsRefreshedOnceAndTheRequestSentAgain) {
    server.on("GET", "/services/data/v58.0/ping", [](const auto&) { return testsupport::ServerResponse::json("{}"); });
    // The handler has to install the account as current user, because later requests take their
    // token from there.
    auto model = std::make_shared<QVLoginModel>(QVRestAPI::shared(), server.baseURL(), [](auto account) {
        QVUserAccountManager::shared().setCurrentUser(account);
    });
    model->userName = testUser::kUserName;
    model->password = testUser::kPassword;
    model->signIn();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!QVUserAccountManager::shared().currentUser() && std::chrono::steady_clock::now() < deadline) {
        platform::dispatch::MainQueue::drain();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(QVUserAccountManager::shared().currentUser());
    const auto firstToken = QVUserAccountManager::shared().currentUser()->credentials()->accessToken();

    server.expireAccessTokens();
    // Drops the requests of the sign-in, so that the list compared below starts with the ping.
    server.clearRequests();
    std::promise<bool> answered;
    QVRestAPI::shared().send(QVRestRequest::requestWithMethod(QVRestMethod::GET, "/services/data/v58.0/ping"),
                             [&](auto result) { answered.set_value(result.isSuccess()); });
    auto outcome = answered.get_future();
    // Blocks without draining the main queue, so the answer has to come from another thread.
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(outcome.get());
    std::vector<std::string> paths;
    for (const auto& request : server.requests()) paths.push_back(request.path);
    // The rejected ping, one refresh, then the same ping with the new token. Comparing the whole
    // list also rules out a second refresh or a further retry.
    EXPECT_EQ(paths, (std::vector<std::string>{"/services/data/v58.0/ping", "/services/oauth2/token",
                                               "/services/data/v58.0/ping"}));
    EXPECT_NE(QVUserAccountManager::shared().currentUser()->credentials()->accessToken(), firstToken);

    // A request that did not carry the user's token is not a reason to refresh it.
    server.clearRequests();
    auto anonymous = QVRestRequest::requestWithMethod(QVRestMethod::GET, "/services/data/v58.0/ping");
    anonymous.setRequiresAuthentication(false);
    std::promise<int> refused;
    QVRestAPI::shared().send(anonymous, [&](auto result) {
        const auto* error = result.isFailure() ? dynamic_cast<const RestClientError*>(result.error().get()) : nullptr;
        // Zero stands for a success or an error of another type, so neither can pass for the
        // expected 401.
        refused.set_value(error ? error->code() : 0);
    });
    auto status = refused.get_future();
    ASSERT_EQ(status.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(status.get(), 401);
    // One request means that the 401 went straight to the caller, with no refresh and no second
    // try.
    EXPECT_EQ(server.requests().size(), 1u);
}

// The access token of a grant goes to its identity URL only when that is https on the server signed in to,
// or on the grant's https instance; any other URL is refused before a byte is sent.
TEST_F(LoginTest, TheAccessTokenGoesOnlyToAnHttpsIdentityURLOfTheServerOrTheInstance) {
    SilentListener listener;
    const auto port = std::to_string(server.port());
    const auto elsewhere = std::to_string(listener.port());
    const std::string identityPath = std::string("/id/") + testUser::kOrgId + "/" + testUser::kUserId;
    const std::string token = "granted-access-token";
    std::mutex grantMutex;  // the server's threads read the grant that the test sets
    platform::foundation::JSON grant;
    server.on("POST", "/services/oauth2/token", [&](const testsupport::RecordedRequest&) {
        std::lock_guard lock(grantMutex);
        return testsupport::ServerResponse::json(platform::foundation::toJSONString(grant));
    });
    // Answers every identity path, so a request sent where it shouldn't go succeeds and gets
    // recorded instead of failing for want of a route.
    server.on("GET", std::regex("/id/.*"), [](const testsupport::RecordedRequest&) {
        return testsupport::ServerResponse::json(platform::foundation::toJSONString(platform::foundation::JSON{
            {"user_id", testUser::kUserId}, {"organization_id", testUser::kOrgId}, {"username", testUser::kUserName}}));
    });
    const struct {
        const char* what;
        std::string instance, id;
        bool signsIn;
    } cases[] = {
        {"the server's own https id", "https://127.0.0.1:" + port, "https://127.0.0.1:" + port + identityPath, true},
        {"an id on the https instance's host", "https://localhost:" + port, "https://localhost:" + port + identityPath,
         true},
        {"a plain-http id", "https://127.0.0.1:" + port, "http://127.0.0.1:" + elsewhere + identityPath, false},
        {"another host's https id", "https://127.0.0.1:" + port, "https://localhost:" + port + identityPath, false},
        {"an id with user info", "https://127.0.0.1:" + port, "https://someone@127.0.0.1:" + port + identityPath,
         false},
        {"an id on an odd port", "https://127.0.0.1:" + port, "https://127.0.0.1:" + elsewhere + identityPath, false},
        {"an id on a plain-http instance", "http://127.0.0.1:" + elsewhere,
         "http://127.0.0.1:" + elsewhere + identityPath, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(grantMutex);
            grant = {{"access_token", token}, {"instance_url", c.instance}, {"id", c.id}, {"token_type", "Bearer"}};
        }
        server.clearRequests();
        std::shared_ptr<QVUserAccount> signedIn;
        auto model = std::make_shared<QVLoginModel>(QVRestAPI::shared(), server.baseURL(),
                                                    [&](auto account) { signedIn = account; });
        model->userName = testUser::kUserName;
        model->password = testUser::kPassword;
        model->signIn();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Waits for the attempt to end rather than for an account, because a refused grant never
        // delivers one.
        while (model->signingIn.get() && std::chrono::steady_clock::now() < deadline) {
            platform::dispatch::MainQueue::drain();
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_FALSE(model->signingIn.get()) << "the attempt did not end";
        // An attempt still running has no outcome to check, so the remaining checks are skipped
        // for this case only.
        if (model->signingIn.get()) continue;
        std::vector<std::string> identityAsks;
        for (const auto& request : server.requests()) {
            // Matches by path alone, so an ask made through either host name is seen. One without
            // an Authorization header is kept as an empty string and still counts.
            if (request.path == identityPath) identityAsks.push_back(request.header("Authorization").value_or(""));
        }
        // Covers the ids that point at the other port: even a TLS handshake that fails there would
        // have left a connection behind.
        EXPECT_FALSE(listener.wasConnectedTo());
        if (c.signsIn) {
            ASSERT_TRUE(signedIn);
            EXPECT_EQ(signedIn->userId(), testUser::kUserId);
            EXPECT_EQ(identityAsks, std::vector<std::string>{"Bearer " + token});
        } else {
            EXPECT_FALSE(signedIn);
            // The exact message shows that the URL was refused by the identity check, not that a
            // connection to it failed.
            EXPECT_EQ(model->message.get(), QVOAuthError(QVOAuthError::Kind::untrustedIdentity).description());
            EXPECT_TRUE(identityAsks.empty());
        }
    }
}

}  // namespace
}  // namespace outside::quorvanesdk
