/*
 * Runs the client's requests and trust decisions through their outcomes and checks what the server
 * receives and what the completion is given. The fixture sends real requests to a local server,
 * either straight through the client or through the uploader, and blocks until the completion
 * arrives. The other two suites start no server: one expects failures before sending, the other
 * asks which URLs may carry the user's token. The extra trust anchor is set through a static call,
 * so the fixture clears it again after each test.
 */
#include "Skelmira/O11yNetworkClient.h"

#include "Outside/Observability/ObservabilityUploader.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Skelmira/InstrumentationApp.h"
#include "Skelmira/NetworkClientError.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace skelmira {
namespace {

using namespace outside::quorvanesdk;
using platform::foundation::ErrorPtr;
using platform::foundation::URL;
using platform::foundation::URLRequest;
using testsupport::PlatformServer;

// The three completion arguments kept together, because the tests check which of them are set: a
// refused redirect has a response and an error but no data, a server error has the error alone.
struct Sent {
    std::optional<platform::foundation::Data> data;
    std::optional<platform::foundation::HTTPURLResponse> response;
    ErrorPtr error;
};

// The ids are fixed, so accounts differ just in endpoints and token. An empty token stands for a
// user without an access token.
std::shared_ptr<QVUserAccount> account(QVOAuthCredentials::Endpoints endpoints, std::optional<std::string> token) {
    return std::make_shared<QVUserAccount>(
        "005A", "00DA", std::make_shared<QVOAuthCredentials>(std::move(endpoints), std::move(token)));
}

// The client against the local platform server over HTTPS, with the instance at 127.0.0.1.
class O11yNetworkClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        // Only the first endpoint is set and the client gets an empty suffix list, so the server's
        // base URL is the one source of a trusted host.
        user = account(
            {URL::fromString(server.baseURL()), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
            "o11y-token");
        accounts.setCurrentUser(user);
        client = std::make_shared<O11yNetworkClient>(user, "Runtime/1.0", std::vector<std::string>{}, restAPI);
    }
    void TearDown() override { QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt); }

    Sent send(const URLRequest& request) {
        std::promise<Sent> promise;
        // Atomic because the completion may run on another thread than the one waiting below.
        std::atomic<int> calls = 0;
        client->sendRequest(request, [&](auto data, auto response, ErrorPtr error) {
            // A promise can be set once, and a second set_value would throw. The counter lets the
            // first completion through and ignores later ones.
            if (++calls == 1) promise.set_value({std::move(data), std::move(response), std::move(error)});
        });
        return wait(promise);
    }

    template <class T>
    T wait(std::promise<T>& promise) {
        // get_future may be called once per promise, so each promise can be waited on just once.
        auto future = promise.get_future();
        // The limit turns a completion that never comes into a failed test instead of a hanging
        // run.
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            throw std::runtime_error("no completion");
        }
        return future.get();
    }

    // Uploads through the provider and uploader to the server under `baseURL`.
    platform::foundation::Result<void> upload(const std::string& baseURL) {
        auto app = std::make_shared<InstrumentationApp>(*URL::fromString(baseURL));
        // With the client as the app's delegate, an upload carries the client's headers, which the
        // first test then reads back from the server.
        app->setDelegate(client);
        // The uploader is a local object, and waiting before returning keeps it and the promise
        // alive until the result is in.
        outside::observability::ObservabilityUploader uploader(app);
        std::promise<platform::foundation::Result<void>> promise;
        uploader.upload("\x08\x01", outside::observability::ObservabilityUploader::kProtobufContentType, nullptr,
                        [&](platform::foundation::Result<void> result) { promise.set_value(std::move(result)); });
        return wait(promise);
    }

    PlatformServer server;
    // Declared before restAPI, whose initializer takes it. Members are destroyed in reverse order,
    // so the client goes before the API and the account manager it was built over.
    QVUserAccountManager accounts;
    QVRestAPI restAPI{accounts};
    std::shared_ptr<QVUserAccount> user;
    std::shared_ptr<O11yNetworkClient> client;
};

TEST_F(O11yNetworkClientTest, UploadCarriesTheTokenForTheInstanceHostOnly) {
    ASSERT_TRUE(upload(server.baseURL()).isSuccess());
    // The same server under its other base URL, whose host is not the account's. The upload must
    // still succeed: an untrusted host costs the request its token, not its delivery.
    ASSERT_TRUE(upload(server.alternateBaseURL()).isSuccess());

    auto uploads = server.uploads();
    // Asserted rather than expected, since the lines below index both entries.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].header("Authorization"), "Bearer o11y-token");
    EXPECT_EQ(uploads[0].header("User-Agent"), "Runtime/1.0");
    EXPECT_EQ(uploads[0].header("Content-Type"), "application/x-protobuf");
    EXPECT_EQ(uploads[0].body, "\x08\x01");
    // Compared with nullopt, so the header has to be absent; an empty one would fail.
    EXPECT_EQ(uploads[1].header("Authorization"), std::nullopt);
}

TEST_F(O11yNetworkClientTest, PostKeepsQueryAndBodyWithoutTypeGoesAsOctetStream) {
    // The escaped slash shows that the query travels untouched: decoding and rebuilding it could
    // turn a%2Fb into a/b.
    URLRequest request(*URL::fromString(server.url("/observability/upload?batch=7&x=a%2Fb")));
    request.setHTTPMethod("POST");
    // Set in order to be replaced: the server must see the client's own user agent, while X-Trace
    // passes through unchanged.
    request.setValue("Framework/2", "User-Agent");
    request.setValue("yes", "X-Trace");
    request.setHTTPBody("payload");
    auto sent = send(request);
    EXPECT_FALSE(sent.error);
    ASSERT_TRUE(sent.response);
    EXPECT_EQ(sent.response->statusCode(), 200);

    // at() throws when nothing was received, which fails the test instead of reading past the end.
    auto seen = server.uploads().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.query, "batch=7&x=a%2Fb");
    EXPECT_EQ(seen.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(seen.header("User-Agent"), "Runtime/1.0");
    EXPECT_EQ(seen.header("X-Trace"), "yes");
    EXPECT_EQ(seen.body, "payload");
}

TEST_F(O11yNetworkClientTest, RefusedRedirectIsAnErrorWithTheResponse) {
    URLRequest request(*URL::fromString(server.url("/observability/redirect")));
    auto sent = send(request);
    EXPECT_FALSE(sent.data);
    ASSERT_TRUE(sent.response);
    EXPECT_EQ(sent.response->statusCode(), 302);
    // The cast gives null both for a missing error and for one of another type, so the next
    // assertion covers both.
    auto error = std::dynamic_pointer_cast<const NetworkClientError>(sent.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), NetworkClientError::Kind::redirectRefused);
    // The redirect was not followed to the upload path, so the server recorded no upload.
    EXPECT_TRUE(server.uploads().empty());
}

TEST_F(O11yNetworkClientTest, ServerErrorPassesTheRestClientError) {
    server.setFailureMode(PlatformServer::FailureMode::internalServerError);
    auto sent = send(URLRequest(*URL::fromString(server.url("/observability/upload"))));
    EXPECT_FALSE(sent.data);
    EXPECT_FALSE(sent.response);
    // A 500 comes through as the REST layer's own error type, not wrapped in a NetworkClientError,
    // and without a response, unlike the refused redirect.
    auto error = std::dynamic_pointer_cast<const RestClientError>(sent.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 500);
}

TEST(O11yNetworkClientRequestTest, RequestsThatCannotBeSentFailAtOnce) {
    QVUserAccountManager accounts;
    QVRestAPI restAPI{accounts};
    const auto instance = URL::fromString("https://127.0.0.1:9/");
    auto sendAndCapture = [&](O11yNetworkClient& client, const URLRequest& request) {
        // A plain int is enough, because the completion must run inside sendRequest; the count is
        // checked as soon as that call returns.
        int calls = 0;
        ErrorPtr captured;
        client.sendRequest(request, [&](auto, auto response, ErrorPtr error) {
            ++calls;
            EXPECT_FALSE(response);
            captured = std::move(error);
        });
        EXPECT_EQ(calls, 1);  // answered at once, before anything is sent
        return std::dynamic_pointer_cast<const NetworkClientError>(captured);
    };

    // This account has a token for the instance host, which leaves the unknown method as the
    // reason for the failure.
    O11yNetworkClient signedIn(
        account({instance, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "token"),
        std::nullopt, {}, restAPI);
    URLRequest brew(*URL::fromString("https://127.0.0.1:9/observability/upload"));
    brew.setHTTPMethod("BREW");
    auto invalid = sendAndCapture(signedIn, brew);
    ASSERT_TRUE(invalid);
    EXPECT_EQ(*invalid, NetworkClientError::invalidRequest());

    // The same instance without a token. The request goes to the account's own host, where the
    // token is required, so it fails instead of going out without one.
    O11yNetworkClient signedOut(
        account({instance, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, std::nullopt),
        std::nullopt, {}, restAPI);
    auto auth = sendAndCapture(signedOut, URLRequest(*URL::fromString("https://127.0.0.1:9/observability/upload")));
    ASSERT_TRUE(auth);
    EXPECT_EQ(*auth, NetworkClientError::authError("Missing access token for current user!"));
}

TEST(O11yNetworkClientTrustTest, TrustedHostsAreSuffixesAndTheUsersOwnHosts) {
    auto user = account(
        {URL::fromString("https://acme.my.platform.example"), URL::fromString("https://api.acme.example:8443/v1"),
         URL::fromString("https://community.acme.example/s"), std::string("vx.acme.example"),
         std::string("https://velmora.acme.example"), std::string("content.acme.example")},
        "t");
    O11yNetworkClient client(user, std::nullopt, {".platform.example", "service.example"});
    EXPECT_EQ(client.validDomains(), (std::set<std::string>{"acme.my.platform.example", "api.acme.example",
                                                            "community.acme.example", "velmora.acme.example"}));
    // Suffixes match at a dot: evilplatform.example ends in platform.example but not in
    // .platform.example. The api.acme.example case has no port although the endpoint names 8443,
    // so the port plays no part. A relative URL has no host to match.
    std::pair<const char*, bool> cases[] = {
        {"https://acme.my.platform.example/upload", true},
        {"https://other.my.platform.example/upload", true},  // under a trusted suffix
        {"https://x.service.example/upload", true},          // a suffix given without its dot
        {"https://platform.example/upload", false},          // the suffix itself, without the dot
        {"https://evilplatform.example/upload", false},
        {"https://notservice.example/upload", false},
        {"https://api.acme.example/upload", true},
        {"https://vx.acme.example/upload", false},  // a bare domain text names no host
        {"https://acme.example/upload", false},     // same parent domain, not a user's host
        {"/relative/upload", false},
    };
    for (auto [url, expected] : cases) {
        EXPECT_EQ(client.shouldAddAuthInfo(URLRequest(*URL::fromString(url))), expected) << url;
    }
}

}  // namespace
}  // namespace skelmira
