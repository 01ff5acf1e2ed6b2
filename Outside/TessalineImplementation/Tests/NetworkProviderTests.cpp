/*
 * Exercises NetworkProvider end to end against a local TLS test server, checking both what reaches
 * the server and what comes back to the caller. The fixture signs in a user whose instance URL is
 * that server, then builds the REST API and the provider on top of that account state. Tests send
 * a request through blocking helpers that turn the completion callback into a returned value, then
 * compare the result with the request the server recorded. The cases cover URL resolution, when
 * the token is attached, status handling, failures without a response, and query building.
 */
#include "Outside/TessalineImplementation/NetworkProvider.h"

#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/TessalineImplementation/NetworkProviderError.h"
#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace outside::tessalineimplementation {
namespace {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::URL;
using platform::foundation::URLRequest;
using quorvanesdk::QVNetworkConfiguration;
using quorvanesdk::QVOAuthCredentials;
using quorvanesdk::QVRestAPI;
using quorvanesdk::QVUserAccount;
using quorvanesdk::QVUserAccountManager;
using testsupport::PlatformServer;
using namespace std::chrono_literals;

// Holds the three callback arguments so a test can inspect them after the wait. The tests expect
// data and a response below status 400, an error and a response from 400 up, and an error alone
// when the connection drops.
struct Answer {
    std::optional<Data> data;
    ErrorPtr error;
    std::optional<HTTPURLResponse> response;

    // Gives null both when there is no error and when the error is of another type, so asserting
    // on it checks presence and type together. The pointer borrows from error and must not outlive
    // this Answer.
    const NetworkProviderError* providerError() const { return dynamic_cast<const NetworkProviderError*>(error.get()); }
};

class NetworkProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server starts first because the trust anchor and the credentials below are both
        // taken from it.
        server.start();
        QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        auto credentials = std::make_shared<QVOAuthCredentials>(
            QVOAuthCredentials::Endpoints{URL::fromString(server.baseURL()), std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt},
            "instance-token");
        // The token given to these credentials is the one expected later in the Authorization
        // header as "Bearer instance-token".
        accounts.setCurrentUser(std::make_shared<QVUserAccount>("005B", "00DB", credentials));
    }
    // The trust anchor is static state shared by the whole process, so it is cleared here to keep
    // it from leaking into later tests.
    void TearDown() override { QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt); }

    Answer send(const tessaline::NetRequest& request) {
        std::promise<Answer> promise;
        provider.sendRequest(request,
                             [&](std::optional<Data> data, ErrorPtr error, std::optional<HTTPURLResponse> response) {
                                 promise.set_value(Answer{std::move(data), std::move(error), std::move(response)});
                             });
        // Taking the future after sending is fine even if the callback has already run, because
        // the promise keeps the stored value.
        auto future = promise.get_future();
        if (future.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no completion in 10 s");
        return future.get();
    }

    // Leaving requiresAuthentication unset is a third state, distinct from true and false, and it
    // lets tests check the provider's default.
    Answer get(const std::string& url, std::optional<bool> requiresAuthentication = std::nullopt) {
        tessaline::NetRequest request(URLRequest(URL::fromString(url).value()));
        request.requiresAuthentication = requiresAuthentication;
        return send(request);
    }

    // Declaration order matters: restAPI is built from accounts and provider from restAPI, so each
    // must come after what it uses. Destruction runs in reverse.
    PlatformServer server;
    QVUserAccountManager accounts;
    QVRestAPI restAPI{accounts};
    NetworkProvider provider{restAPI};
};

TEST_F(NetworkProviderTest, InstanceRelativeURLIsResolvedAndAuthenticated) {
    auto answer = get("/services/data/v56.0/kobjects/Account/quickActions", true);
    ASSERT_FALSE(answer.error);
    ASSERT_TRUE(answer.data && answer.response);
    EXPECT_EQ(answer.response->statusCode(), 200);
    EXPECT_NE(answer.data->find("Account.LogACall"), std::string::npos);
    // The helper has already waited for completion, so the last recorded request is the one just
    // sent.
    const auto seen = server.requests().back();
    EXPECT_EQ(seen.path, "/services/data/v56.0/kobjects/Account/quickActions");
    EXPECT_EQ(seen.header("Authorization"), "Bearer instance-token");
}

TEST_F(NetworkProviderTest, TokenOnlyForTheInstanceHost) {
    struct Case {
        std::string url;
        std::optional<bool> requiresAuthentication;
        bool expectToken;
    };
    // The second row addresses the server under another host name, so the token must be withheld
    // even though authentication was asked for. The third shows that an unset flag still sends the
    // token to the instance host, and the fourth that false suppresses it there.
    const std::vector<Case> cases{
        {server.url("/icons/action.png"), true, true},
        {server.url("/icons/action.png", "localhost"), true, false},
        {server.url("/icons/action.png"), std::nullopt, true},
        {server.url("/icons/action.png"), false, false},
    };
    for (const auto& testCase : cases) {
        auto answer = get(testCase.url, testCase.requiresAuthentication);
        ASSERT_FALSE(answer.error) << testCase.url;
        // A PNG signature has one non-text byte before the letters, hence the offset of 1.
        EXPECT_EQ(answer.data->substr(1, 3), "PNG");
        EXPECT_EQ(server.requests().back().header("Authorization").has_value(), testCase.expectToken) << testCase.url;
    }
}

TEST_F(NetworkProviderTest, StatusFrom400IsAnErrorWithTheStatusAndNoData) {
    // 399 and 400 sit on either side of the error boundary. 302 must reach the caller as an
    // ordinary success with its own status.
    for (int status : {200, 302, 399, 400, 404, 503}) {
        auto answer = get("/test/status/" + std::to_string(status));
        ASSERT_TRUE(answer.response) << status;
        EXPECT_EQ(answer.response->statusCode(), status);
        if (status < 400) {
            EXPECT_FALSE(answer.error) << status;
            // Checks that the optional is filled, not that the body has any bytes.
            EXPECT_TRUE(answer.data) << status;
        } else {
            EXPECT_FALSE(answer.data) << status;
            ASSERT_TRUE(answer.providerError()) << status;
            EXPECT_EQ(answer.providerError()->kind(), NetworkProviderError::Kind::httpStatus);
            EXPECT_EQ(answer.providerError()->statusCode(), status);
        }
    }
}

TEST_F(NetworkProviderTest, FailuresWithoutAnswerCarryNoResponse) {
    // The failure mode stays in force until it is reset below; otherwise the following requests
    // would run under it too.
    server.setFailureMode(PlatformServer::FailureMode::dropConnection);
    auto dropped = get("/test/echo");
    ASSERT_TRUE(dropped.providerError());
    EXPECT_EQ(dropped.providerError()->kind(), NetworkProviderError::Kind::transport);
    // With no HTTP response there is no status to report, so the code is 0.
    EXPECT_EQ(dropped.providerError()->statusCode(), 0);
    EXPECT_FALSE(dropped.data || dropped.response);
    server.setFailureMode(PlatformServer::FailureMode::none);

    // The same path works with other methods, so the rejection comes from OPTIONS itself.
    tessaline::NetRequest options(URLRequest(URL::fromString("/test/echo").value()));
    options.baseRequest.setHTTPMethod("OPTIONS");
    EXPECT_EQ(send(options).providerError()->kind(), NetworkProviderError::Kind::invalidRequest);

    // Without a current user there is no instance to resolve the relative path against. This comes
    // last because the earlier steps need the signed-in user.
    accounts.setCurrentUser(nullptr);
    auto signedOut = get("/test/echo");
    ASSERT_TRUE(signedOut.providerError());
    EXPECT_EQ(signedOut.providerError()->kind(), NetworkProviderError::Kind::notSignedIn);
}

TEST_F(NetworkProviderTest, KeepsMethodHeadersAndBody) {
    tessaline::NetRequest request(URLRequest(URL::fromString("/test/echo?x=1").value()));
    request.baseRequest.setHTTPMethod("PATCH");
    request.baseRequest.setValue("application/json", "Content-Type");
    request.baseRequest.setValue("yes", "X-Custom");
    request.baseRequest.setHTTPBody(R"({"a":1})");
    auto answer = send(request);
    ASSERT_FALSE(answer.error);
    // The echo endpoint returns the request it received as JSON, with the values of a header as an
    // array, so a single value is compared with a one-element array.
    auto echo = platform::foundation::parseJSON(*answer.data).value();
    EXPECT_EQ(echo["method"], "PATCH");
    EXPECT_EQ(echo["query"], "x=1");
    EXPECT_EQ(echo["body"], R"({"a":1})");
    EXPECT_EQ(echo["headers"]["Content-Type"], platform::foundation::JSON::array({"application/json"}));
    EXPECT_EQ(echo["headers"]["X-Custom"], platform::foundation::JSON::array({"yes"}));
}

TEST_F(NetworkProviderTest, PerformNetworkRequestBuildsTheQuery) {
    std::promise<std::pair<std::optional<Data>, ErrorPtr>> promise;
    // The parameters cover an integer, text with reserved characters, a null and a boolean. The
    // "&" in "a b&c" must be escaped, or the server would split the value into two items.
    provider.performNetworkRequest(
        tessaline::NetworkRequest(tessaline::NetworkRequestMethod::GET, "/test/echo",
                                  {{"limit", 5}, {"q", "a b&c"}, {"skip", nullptr}, {"flag", true}}),
        [&](std::optional<Data> data, ErrorPtr error) {
            promise.set_value({std::move(data), std::move(error)});
        });
    auto future = promise.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    auto [data, error] = future.get();
    ASSERT_FALSE(error);
    EXPECT_TRUE(data);
    const auto seen = server.requests().back();
    // The comparison includes order: items arrive sorted by key, not as written above. The null
    // "skip" is left out entirely, 5 becomes "5" and true becomes "true".
    EXPECT_EQ(seen.queryItems,
              (std::vector<std::pair<std::string, std::string>>{{"flag", "true"}, {"limit", "5"}, {"q", "a b&c"}}));

    std::promise<ErrorPtr> failed;
    provider.performNetworkRequest(
        tessaline::NetworkRequest(tessaline::NetworkRequestMethod::GET, "/test/status/404", {}),
        [&](std::optional<Data> data, ErrorPtr error) {
            EXPECT_FALSE(data);
            failed.set_value(std::move(error));
        });
    auto failure = failed.get_future();
    ASSERT_EQ(failure.wait_for(10s), std::future_status::ready);
    // Keeps the error alive in a local, since the pointer cast from it below does not own it.
    const auto failureError = failure.get();
    auto* providerError = dynamic_cast<const NetworkProviderError*>(failureError.get());
    ASSERT_TRUE(providerError);
    EXPECT_EQ(providerError->statusCode(), 404);
}

}  // namespace
}  // namespace outside::tessalineimplementation
