#include "Orvessel/Classes/IconNetwork.h"
#include "Orvessel/Classes/IconNetworkError.h"
#include "Orvessel/Classes/TrustedHosts.h"
#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/NetError.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvessel {
namespace {

using outside::quorvanesdk::QVOAuthCredentials;
using outside::quorvanesdk::QVUserAccount;
using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::URL;
using platform::foundation::URLRequest;
using testsupport::PlatformServer;
using testsupport::RecordedRequest;
using testsupport::ServerResponse;

// What one sendRequest delivered, and how often its completion ran.
struct Delivery {
    // The returned function keeps a pointer to this Delivery, so the Delivery must outlive the
    // request. Notifying while the lock is held keeps a waiter from returning and destroying the
    // object before notify_all has finished.
    tessaline::Network::SendRequestCompletion completion() {
        return [this](std::optional<Data> data, ErrorPtr error, std::optional<HTTPURLResponse> response) {
            std::lock_guard lock(mutex);
            // A count rather than a flag, so a second run shows up as 2. A later run overwrites
            // the stored data, error and response.
            ++calls;
            this->data = std::move(data);
            this->error = std::move(error);
            this->response = std::move(response);
            done.notify_all();
        };
    }
    // Returns false when ten seconds pass without a completion. The predicate also covers a
    // completion that ran before the wait began, which would otherwise be a missed notification.
    // Tests read the fields without the lock, and so only after this has returned.
    bool wait() {
        std::unique_lock lock(mutex);
        return done.wait_for(lock, std::chrono::seconds(10), [this] { return calls > 0; });
    }

    std::mutex mutex;
    std::condition_variable done;
    int calls = 0;
    std::optional<Data> data;
    ErrorPtr error;
    std::optional<HTTPURLResponse> response;
};

tessaline::NetRequest iconRequest(const std::string& url) {
    tessaline::NetRequest request{URLRequest(URL::fromString(url).value())};
    // Set for these requests so that a missing Authorization header in a test comes from the rule
    // under test and not from a request that did not ask for credentials.
    request.requiresAuthentication = true;
    return request;
}

class IconNetworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new PlatformServer();
        server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Needed because the server outlives a single test: recorded requests left over would upset
    // the exact counts, and the dropConnection mode that one test sets is undone only here.
    void SetUp() override {
        server->removeHandlers();
        server->clearRequests();
        server->setFailureMode(PlatformServer::FailureMode::none);
    }

    // A user whose instance is the server under 127.0.0.1; with `communityOnAlternateHost`, its community
    // is the same server under localhost, so both hosts are trusted.
    std::shared_ptr<QVUserAccount> makeUser(std::optional<std::string> token, bool communityOnAlternateHost = false) {
        QVOAuthCredentials::Endpoints endpoints;
        endpoints.instanceUrl = URL::fromString(server->baseURL());
        if (communityOnAlternateHost) endpoints.communityUrl = URL::fromString(server->alternateBaseURL());
        // Kept in the fixture so that a test can change the token on the same object the user was
        // built with. A further call replaces the pointer, so it refers to the latest user's
        // credentials.
        credentials = std::make_shared<QVOAuthCredentials>(endpoints, std::move(token));
        return std::make_shared<QVUserAccount>("005U", "00DO", credentials);
    }

    // With the default empty suffix list, only the hosts from the user's own endpoints are
    // trusted. The server's certificate authority is added as a trust anchor so that the session
    // accepts its HTTPS certificate.
    std::shared_ptr<IconNetwork> makeNetwork(std::shared_ptr<QVUserAccount> user,
                                             std::vector<std::string> suffixes = {}) {
        platform::net::URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = server->certificateAuthorityPEM();
        return std::make_shared<IconNetwork>(std::move(user), configuration, IconNetwork::defaultUserAgent(),
                                             std::move(suffixes));
    }

    // Static because the suite set-up runs before a fixture object exists. It also lets the
    // request handlers use the server without capturing anything.
    static PlatformServer* server;
    std::shared_ptr<QVOAuthCredentials> credentials;
};

PlatformServer* IconNetworkTest::server = nullptr;

TEST_F(IconNetworkTest, TrustedHostGetsBearerUserAgentAndSessionCookie) {
    auto network = makeNetwork(makeUser("tok-1"));
    auto request = iconRequest(server->url("/icons/action.png"));
    // A caller's own User-Agent is kept and the default is appended after a comma and a space, so
    // the server sees "Caller/1, " followed by the default.
    request.baseRequest.setValue("Caller/1", "User-Agent");
    Delivery delivery;
    network->sendRequest(request, delivery.completion());
    ASSERT_TRUE(delivery.wait());

    EXPECT_FALSE(delivery.error);
    ASSERT_TRUE(delivery.data);
    EXPECT_FALSE(delivery.data->empty());
    EXPECT_EQ(delivery.response->statusCode(), 200);

    auto received = server->requests("/icons/action.png");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(received[0].header("User-Agent"), "Caller/1, " + IconNetwork::defaultUserAgent());
    // An absent Cookie header becomes an empty string, so the check fails with a normal test
    // failure. Searching for the pair leaves room for other cookies in the same header.
    EXPECT_NE(received[0].header("Cookie").value_or("").find("sid=tok-1"), std::string::npos);

    auto cookies = network->session()->cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "sid");
    EXPECT_EQ(cookies[0].value, "tok-1");
    EXPECT_EQ(cookies[0].domain, "127.0.0.1");
    EXPECT_EQ(cookies[0].path, "/");
    EXPECT_TRUE(cookies[0].secure);
    ASSERT_TRUE(cookies[0].expires);
    // A lower bound of 364 x 86400 = 31,449,600 seconds, so the time that passes between storing
    // the cookie and this check does not matter.
    EXPECT_GT(cookies[0].expires->secondsSince(platform::foundation::Clock::system().now()), 364.0 * 86400);
}

TEST_F(IconNetworkTest, DefaultUserAgentNamesTheSystemVersion) {
    EXPECT_EQ(IconNetwork::defaultUserAgent(),
              "iOS/" + outside::quorvanesdk::QVDeviceInfo::systemVersion() + " (iPhone)");
}

TEST_F(IconNetworkTest, UntrustedHostGetsNoCredentials) {
    auto network = makeNetwork(makeUser("tok-1"));
    Delivery delivery;
    network->sendRequest(iconRequest(server->url("/icons/action.png", "localhost")), delivery.completion());
    ASSERT_TRUE(delivery.wait());
    EXPECT_FALSE(delivery.error);

    auto received = server->requests("/icons/action.png");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_FALSE(received[0].header("Authorization"));
    EXPECT_FALSE(received[0].header("Cookie"));
    EXPECT_EQ(received[0].header("User-Agent"), IconNetwork::defaultUserAgent());
    EXPECT_TRUE(network->session()->cookies().empty());
}

TEST_F(IconNetworkTest, RedirectToAnotherHostDropsTheCredentialsEvenWhenThatHostIsTrusted) {
    server->on("GET", "/away", [](const RecordedRequest&) {
        return ServerResponse::redirect(server->url("/icons/action.png", "localhost"));
    });
    server->on("GET", "/stay",
               [](const RecordedRequest&) { return ServerResponse::redirect("/icons/avatar.png", 307); });
    auto network = makeNetwork(makeUser("tok-1", /*communityOnAlternateHost=*/true));
    // Guards the meaning of the test: localhost must be trusted for this user, or the missing
    // headers after the redirect could be put down to an untrusted host.
    ASSERT_TRUE(network->trustedHosts().isTrusted(URL::fromString(server->alternateBaseURL()).value()));

    Delivery away;
    network->sendRequest(iconRequest(server->url("/away")), away.completion());
    ASSERT_TRUE(away.wait());
    EXPECT_FALSE(away.error);
    EXPECT_EQ(away.response->statusCode(), 200);
    // The response describes the final hop, so its host is the redirect's target and not the host
    // that was first asked.
    EXPECT_EQ(away.response->url().host(), "localhost");
    ASSERT_EQ(server->requests("/away").size(), 1u);
    EXPECT_EQ(server->requests("/away")[0].header("Authorization"), "Bearer tok-1");
    auto redirected = server->requests("/icons/action.png");
    ASSERT_EQ(redirected.size(), 1u);
    EXPECT_FALSE(redirected[0].header("Authorization"));
    EXPECT_FALSE(redirected[0].header("Cookie"));

    Delivery stay;
    network->sendRequest(iconRequest(server->url("/stay")), stay.completion());
    ASSERT_TRUE(stay.wait());
    auto sameHost = server->requests("/icons/avatar.png");
    ASSERT_EQ(sameHost.size(), 1u);
    // The counterpart to the first half: a 307 within the same host keeps both the bearer token
    // and the cookie.
    EXPECT_EQ(sameHost[0].header("Authorization"), "Bearer tok-1");
    EXPECT_NE(sameHost[0].header("Cookie").value_or("").find("sid=tok-1"), std::string::npos);
}

TEST_F(IconNetworkTest, EndlessRedirectsFailOnce) {
    server->on("GET", "/loop", [](const RecordedRequest&) { return ServerResponse::redirect("/loop"); });
    auto network = makeNetwork(makeUser("tok-1"));
    Delivery delivery;
    network->sendRequest(iconRequest(server->url("/loop")), delivery.completion());
    ASSERT_TRUE(delivery.wait());
    auto error = std::dynamic_pointer_cast<const IconNetworkError>(delivery.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), IconNetworkError::Kind::tooManyRedirects);
    EXPECT_FALSE(delivery.data);
    // The first request plus one for each redirect that was followed. With a limit of n the server
    // sees n + 1 requests, and the redirect answered to the last of them is refused.
    EXPECT_EQ(server->requests("/loop").size(), static_cast<std::size_t>(IconNetwork::kMaximumRedirects + 1));
    EXPECT_EQ(delivery.calls, 1);
}

TEST_F(IconNetworkTest, AnswersOfAnyStatusArriveAsBodyAndTransportFailuresAsError) {
    server->on("GET", "/missing",
               [](const RecordedRequest&) { return ServerResponse::text("<html>gone</html>", 404, "text/html"); });
    auto network = makeNetwork(makeUser("tok-1"));
    Delivery missing;
    network->sendRequest(iconRequest(server->url("/missing")), missing.completion());
    ASSERT_TRUE(missing.wait());
    EXPECT_FALSE(missing.error);
    EXPECT_EQ(missing.data, "<html>gone</html>");
    EXPECT_EQ(missing.response->statusCode(), 404);

    // Switched on only after the 404 exchange is complete, since that one needs a working
    // connection. The 404 counts as a delivered answer with its body, while a dropped connection
    // gives an error and no data.
    server->setFailureMode(PlatformServer::FailureMode::dropConnection);
    Delivery dropped;
    network->sendRequest(iconRequest(server->url("/icons/action.png")), dropped.completion());
    ASSERT_TRUE(dropped.wait());
    EXPECT_TRUE(dropped.error);
    EXPECT_FALSE(dropped.data);
}

TEST_F(IconNetworkTest, RefreshedTokenIsUsedByTheNextRequest) {
    auto network = makeNetwork(makeUser("tok-1"));
    Delivery first;
    network->sendRequest(iconRequest(server->url("/icons/action.png")), first.completion());
    ASSERT_TRUE(first.wait());
    // Changes the token under a network that already exists, so the second request passes only if
    // the token is read when a request is sent and not once at construction.
    credentials->setAccessToken("tok-2");
    Delivery second;
    network->sendRequest(iconRequest(server->url("/icons/action.png")), second.completion());
    ASSERT_TRUE(second.wait());

    auto received = server->requests("/icons/action.png");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].header("Authorization"), "Bearer tok-2");
    EXPECT_NE(received[1].header("Cookie").value_or("").find("sid=tok-2"), std::string::npos);
    // The new cookie replaces the old one instead of joining it, so the session still holds one.
    ASSERT_EQ(network->session()->cookies().size(), 1u);
    EXPECT_EQ(network->session()->cookies()[0].value, "tok-2");
}

TEST_F(IconNetworkTest, WithoutUserOrTokenNothingIsSentAndTheCompletionRunsAtOnce) {
    // Three ways to have no usable token: no user, a user without a token, and a user whose token
    // is empty.
    std::vector<std::shared_ptr<IconNetwork>> networks = {makeNetwork(nullptr), makeNetwork(makeUser(std::nullopt)),
                                                          makeNetwork(makeUser(""))};
    for (const auto& network : networks) {
        Delivery delivery;
        network->sendRequest(iconRequest(server->url("/icons/action.png")), delivery.completion());
        // Checked without a wait, because the completion has to run before sendRequest returns.
        // The Delivery is also destroyed at the end of the loop body, so a later call would reach
        // a dead object.
        EXPECT_EQ(delivery.calls, 1);
        EXPECT_FALSE(delivery.data);
        EXPECT_FALSE(delivery.error);
        EXPECT_FALSE(delivery.response);
    }
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(IconNetworkTest, PlainHttpGetsNoCookie) {
    auto network = makeNetwork(makeUser("tok-1"));
    Delivery delivery;
    network->sendRequest(iconRequest("http://127.0.0.1:" + std::to_string(server->port()) + "/icons/action.png"),
                         delivery.completion());
    ASSERT_TRUE(delivery.wait());
    EXPECT_TRUE(network->session()->cookies().empty());
}

TEST_F(IconNetworkTest, PerformNetworkRequestFailsOnce) {
    auto network = makeNetwork(makeUser("tok-1"));
    int calls = 0;
    ErrorPtr error;
    // The completion captures local variables by reference and the count is read right after the
    // call, so the failure must be reported before performNetworkRequest returns.
    network->performNetworkRequest(
        tessaline::NetworkRequest(tessaline::NetworkRequestMethod::GET, "/x", platform::foundation::JSON::object()),
        [&](std::optional<Data> data, ErrorPtr received) {
            ++calls;
            EXPECT_FALSE(data);
            error = std::move(received);
        });
    EXPECT_EQ(calls, 1);
    auto iconError = std::dynamic_pointer_cast<const IconNetworkError>(error);
    ASSERT_TRUE(iconError);
    EXPECT_EQ(iconError->kind(), IconNetworkError::Kind::unsupportedRequest);
}

TEST(TrustedHostsTest, SuffixesAndUserHosts) {
    QVOAuthCredentials::Endpoints endpoints;
    endpoints.instanceUrl = URL::fromString("https://acme.my.example.com");
    endpoints.apiUrl = URL::fromString("https://api.acme.test/services");
    endpoints.communityUrl = URL::fromString("https://Community.Acme.org/s");
    endpoints.contentDomain = "content.acme.test";  // bare domain: no host
    endpoints.vxDomain = "https://vx.acme.test";    // a URL: its host counts
    QVOAuthCredentials credentials(endpoints, "t");
    // The first suffix gets its leading dot here and becomes ".maker.example". So
    // img.maker.example matches, while maker.example and evilmaker.example do not end with the
    // dotted form.
    TrustedHosts hosts({"maker.example", ".cdn.maker.test"}, &credentials);

    // User hosts must match whole, so acme.my.example.com does not cover other.my.example.com, but
    // letter case is ignored, as Community.Acme.org shows. A suffix counts only at the end of the
    // host, which rules out maker.example.evil.com. URLs without a host are not trusted.
    const std::pair<const char*, bool> cases[] = {
        {"https://acme.my.example.com/icon.png", true},
        {"https://other.my.example.com/icon.png", false},
        {"https://api.acme.test/x", true},
        {"https://community.acme.org/x", true},
        {"https://content.acme.test/x", false},
        {"https://vx.acme.test/x", true},
        {"https://img.maker.example/x", true},
        {"https://maker.example/x", false},
        {"https://evilmaker.example/x", false},
        {"https://a.cdn.maker.test/x", true},
        {"https://maker.example.evil.com/x", false},
        {"file:///icons/a.png", false},
        {"/relative/path", false},
    };
    for (const auto& [url, trusted] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(hosts.isTrusted(URL::fromString(url).value()), trusted);
    }
    // The same URL was trusted above through the instance endpoint; with no suffixes and null
    // credentials nothing is left to match it.
    EXPECT_FALSE(TrustedHosts({}, nullptr).isTrusted(URL::fromString("https://acme.my.example.com").value()));
}

}  // namespace
}  // namespace orvessel
