/*
 * Runs the account's image set-up against real downloads and checks the Cookie and User-Agent
 * headers that arrive at local servers. The fixture installs a real downloader as the shared
 * loader and pins the system version; a test then sets up an account and sends loads through
 * `seen`, which returns the request the platform server recorded. The set-up has to follow the
 * installation of the loader it is meant for. The shared loader, the device info and the dispatch
 * clock outlive a single test, so whoever replaces one puts it back at the end.
 */
#include "Ravensel/Extensions/QVUserAccountImageHandling.h"

#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/HttpImageLoader.h"
#include "Platform/UI/Tests/ImageLoadAnswers.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/ServerThread.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ravensel {
namespace {

using namespace std::chrono_literals;
using outside::quorvanesdk::QVDeviceInfo;
using outside::quorvanesdk::QVOAuthCredentials;
using outside::quorvanesdk::QVUserAccount;
using platform::foundation::URL;
using platform::ui::ImageLoader;
using platform::ui::RemoteImageOptions;
using testsupport::PlatformServer;

constexpr RemoteImageOptions kWithCookies{true};
constexpr RemoteImageOptions kWithoutCookies{false};

// A plain-HTTP server on 127.0.0.1 that records the Cookie header of every request ("" when none came).
class PlainServer {
public:
    PlainServer() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on the server's side while the test thread reads through cookies(),
            // so both take the same mutex.
            std::lock_guard lock(mutex_);
            // A request without the header still adds an entry, so the list also tells how many
            // requests came.
            cookies_.push_back(request.has_header("Cookie") ? request.get_header_value("Cookie") : "");
            response.set_content("no image", "text/plain");
        });
        server_.set_keep_alive_max_count(1);  // stop() need not wait for an idle connection
        // Binding comes before listening, because url() needs the port that the system picked; the
        // thread then serves on the socket already bound.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = testsupport::listenInBackground(server_);
    }
    ~PlainServer() {
        // The listening thread ends only after stop(), so joining first would wait forever.
        // Without the join, destroying the running std::thread would terminate the process.
        server_.stop();
        thread_.join();
    }
    PlainServer(const PlainServer&) = delete;
    PlainServer& operator=(const PlainServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> cookies() const {
        std::lock_guard lock(mutex_);
        return cookies_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> cookies_;
};

std::shared_ptr<QVUserAccount> makeAccount(std::optional<std::string> instanceUrl, std::optional<std::string> token) {
    QVOAuthCredentials::Endpoints endpoints;
    // Without an instance URL the endpoint keeps its default value, which is how the tests get an
    // account that names no instance.
    if (instanceUrl) endpoints.instanceUrl = URL::fromString(*instanceUrl);
    return std::make_shared<QVUserAccount>("005xx000001Sv6e", "00Dxx0000001gEH",
                                           std::make_shared<QVOAuthCredentials>(endpoints, std::move(token)));
}

// The real image downloader, trusting the local platform server, installed as the shared one.
class ImageHandlingTest : public ::testing::Test {
protected:
    ImageHandlingTest() {
        server.start();
        // Fixes the version that the User-Agent is built from: "17.4" gives "iOS/17.4 (iPhone)".
        QVDeviceInfo::setSystemVersion("17.4");
        installFreshLoader();
    }
    ~ImageHandlingTest() override {
        // Both settings are static and would otherwise carry over into the next test.
        ImageLoader::setShared(nullptr);
        QVDeviceInfo::reset();
    }

    // Also called in the middle of a test, so that a new case is set up on a loader of its own.
    // The local server's certificate authority has to be added as a trust anchor, or the HTTPS
    // loads would fail before any header could be checked.
    void installFreshLoader() {
        platform::net::URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
        ImageLoader::setShared(std::make_shared<platform::ui::HttpImageLoader>(configuration, 0));
    }

    // What the platform server's image route saw of a load of `path` from `host` through the shared loader.
    testsupport::ImageRequest seen(const std::string& path, const std::string& host, RemoteImageOptions options) {
        // The name identifies the answer to wait for, so it must be unique within a test. Callers
        // add a running number to the path, as in "photo.png?0" and "photo.png?1", which keeps
        // both the name and the URL distinct, so no cached image can stand in for a request.
        const auto name = host + path + (options.sendsStoredCookies ? " with cookies" : "");
        const auto before = server.imageRequests().size();
        ImageLoader::shared()->load(server.url(path, host), options, answers.completion(name));
        EXPECT_TRUE(answers.waitFor({name})) << name;
        const auto requests = server.imageRequests();
        // Exactly one new request must have been recorded. Otherwise back() could return the
        // request of an earlier load, or be called on an empty list, so the load is reported as
        // failed and an empty request is returned.
        if (requests.size() != before + 1) {
            ADD_FAILURE() << name << " did not reach the server";
            return {};
        }
        return requests.back();
    }

    PlatformServer server;
    platform::ui::tests::ImageLoadAnswers answers;
};

TEST_F(ImageHandlingTest, SidGoesOnlyOverHttpsToTheInstanceHostInLoadsThatAskForStoredCookies) {
    PlainServer plain;
    setupCustomImageHandling(*makeAccount(server.baseURL(), "token-1"));
    struct Case {
        const char* name;
        std::string host;
        RemoteImageOptions options;
        std::optional<std::string> cookie;
    };
    const std::vector<Case> cases{
        {"https, instance host, asking", "127.0.0.1", kWithCookies, "sid=token-1"},
        {"https, instance host, not asking", "127.0.0.1", kWithoutCookies, std::nullopt},
        {"https, another host of the same server", "localhost", kWithCookies, std::nullopt},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto request = seen("/images/photo.png?" + std::to_string(index++), c.host, c.options);
        EXPECT_EQ(request.cookie, c.cookie) << c.name;
        EXPECT_EQ(request.userAgent, "iOS/17.4 (iPhone)") << c.name;
    }
    // Same host and same option as the first case, but over plain HTTP. The different port is no
    // reason for the missing cookie, since cookies are not separated by port.
    ImageLoader::shared()->load(plain.url("/images/photo.png"), kWithCookies, answers.completion("http"));
    ASSERT_TRUE(answers.waitFor({"http"}));
    // One empty entry means that one request arrived and carried no Cookie header; an empty list
    // would mean that the load never got to the server.
    EXPECT_EQ(plain.cookies(), std::vector<std::string>{""}) << "http, instance host, asking";
    answers.expectEachAnsweredOnce();
}

TEST_F(ImageHandlingTest, AccountsWithoutInstanceHostOrTokenGetTheUserAgentButNoCookie) {
    struct Case {
        const char* name;
        std::optional<std::string> instanceUrl;  // "<base>" stands for the server's base URL
        std::optional<std::string> token;
    };
    const std::vector<Case> cases{
        {"no instance URL", std::nullopt, "token-1"},
        {"no access token", "<base>", std::nullopt},
        {"an instance URL without host", "file:///instance", "token-1"},
    };
    int index = 0;
    for (const auto& c : cases) {
        installFreshLoader();
        // An absent URL compares unequal to the text, so std::nullopt falls through to the second
        // branch and stays absent.
        const auto instanceUrl = c.instanceUrl == "<base>" ? server.baseURL() : c.instanceUrl;
        setupCustomImageHandling(*makeAccount(instanceUrl, c.token));
        // Both hosts are tried, so a cookie set for the wrong host would show up too.
        for (const char* host : {"127.0.0.1", "localhost"}) {
            const auto request = seen("/images/photo.png?" + std::to_string(index++), host, kWithCookies);
            EXPECT_EQ(request.cookie, std::nullopt) << c.name << " " << host;
            EXPECT_EQ(request.userAgent, "iOS/17.4 (iPhone)") << c.name << " " << host;
        }
    }
}

TEST_F(ImageHandlingTest, EachSetUpReplacesTheHeaderAndTheSidWhichLasts365Days) {
    platform::foundation::ManualClock clock;
    // Installed before the first set-up, so that the sid's lifetime is counted on the clock the
    // test moves. It is a local object, so the override has to be removed before the test returns.
    platform::dispatch::setClock(clock);
    const auto account = makeAccount(server.baseURL(), "token-1");
    struct Step {
        const char* name;
        std::function<void()> change;
        std::optional<std::string> cookie;
        std::string userAgent;
    };
    // The steps build on one another and must run in this order. The second changes the token and
    // version without a set-up, so the old values are still expected. The clock stands still until
    // the fourth step, which moves it to one second before 365 days after the second set-up; two
    // more seconds take it one second past, and the cookie is gone while the User-Agent stays.
    const std::vector<Step> steps{
        {"first set-up", [&] { setupCustomImageHandling(*account); }, "sid=token-1", "iOS/17.4 (iPhone)"},
        {"a refreshed token and a new system version reach requests only through a new set-up",
         [&] {
             account->credentials()->setAccessToken("token-2");
             QVDeviceInfo::setSystemVersion("18.0.1");
         },
         "sid=token-1", "iOS/17.4 (iPhone)"},
        {"a second set-up leaves one sid, the newer one", [&] { setupCustomImageHandling(*account); }, "sid=token-2",
         "iOS/18.0.1 (iPhone)"},
        {"kept until 365 days have passed", [&] { clock.advance(std::chrono::hours(24 * 365) - 1s); }, "sid=token-2",
         "iOS/18.0.1 (iPhone)"},
        {"then no more", [&] { clock.advance(2s); }, std::nullopt, "iOS/18.0.1 (iPhone)"},
    };
    int index = 0;
    for (const auto& step : steps) {
        step.change();
        const auto request = seen("/images/photo.png?step=" + std::to_string(index++), "127.0.0.1", kWithCookies);
        // The whole header is compared, so an old sid left beside the new one would fail here.
        EXPECT_EQ(request.cookie, step.cookie) << step.name;
        EXPECT_EQ(request.userAgent, step.userAgent) << step.name;
    }
    platform::dispatch::resetClock();
}

}  // namespace
}  // namespace ravensel
