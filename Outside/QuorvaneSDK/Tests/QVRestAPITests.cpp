/*
 * Runs QVRestAPI against a local TLS server and checks both what the server received and what the
 * completion delivered. The fixture starts the server, makes its certificate authority a trust
 * anchor and signs in a user whose instance URL is that server. The send helper turns the
 * asynchronous call into a blocking one, and errorOf unwraps a failed result into a
 * RestClientError, whose underlying error tells transport failures apart. The trust anchor is
 * static state, so it is set before each test and cleared after it.
 */
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Net/NetError.h"
#include "Platform/Net/URLSessionConfiguration.h"
#include "TestSupport/Bombs.h"
#include "TestSupport/PeakMemory.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace outside::quorvanesdk {
namespace {

using platform::foundation::Result;
using platform::foundation::URL;
using testsupport::PlatformServer;
using testsupport::RecordedRequest;
using testsupport::ServerResponse;
using namespace std::chrono_literals;

class QVRestAPITest : public ::testing::Test {
protected:
    // The server has to run first, since the anchor and the instance URL are both taken from it.
    // Signing in last works because the client consults the account manager when it sends, not
    // when it is constructed.
    void SetUp() override {
        server.start();
        QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        credentials = std::make_shared<QVOAuthCredentials>(
            QVOAuthCredentials::Endpoints{URL::fromString(server.baseURL()), std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt},
            "token-1");
        accounts.setCurrentUser(std::make_shared<QVUserAccount>("005A", "00DA", credentials));
    }
    // Tests may replace the anchor midway; clearing it here keeps either value from reaching the
    // next test.
    void TearDown() override { QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt); }

    // Blocks until the completion arrives and throws after 10 seconds without one, so a lost
    // completion fails the test instead of hanging it. It also checks that the completion runs on
    // a thread other than the caller's.
    Result<RestResponse> send(const QVRestRequest& request) {
        std::promise<Result<RestResponse>> promise;
        std::atomic<int> calls{0};
        const auto caller = std::this_thread::get_id();
        bool onCaller = false;
        client.send(request, [&](Result<RestResponse> result) {
            // Written before set_value, which synchronises with the waiting future, so the caller
            // can read this plain bool without a lock.
            onCaller = std::this_thread::get_id() == caller;
            // Only the first call may fulfil the promise; a second set_value would throw
            // std::future_error on the client's thread.
            if (++calls == 1) promise.set_value(std::move(result));
        });
        auto future = promise.get_future();
        if (future.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no completion in 10 s");
        EXPECT_FALSE(onCaller);
        return future.get();
    }

    // Throws instead of using an assertion because ASSERT macros need a void function; the
    // exception ends the test as failed. The returned pointer shares ownership, so the error stays
    // valid when the argument is a temporary, as in errorOf(send(...)).
    static std::shared_ptr<const RestClientError> errorOf(const Result<RestResponse>& result) {
        if (result.isSuccess()) throw std::runtime_error("expected a failure");
        auto error = std::dynamic_pointer_cast<const RestClientError>(result.error());
        if (!error) throw std::runtime_error("expected a RestClientError");
        return error;
    }

    // Returns a copy, so later requests do not change what a test holds. At least one request must
    // have been recorded, as back() on an empty list is undefined.
    RecordedRequest lastRequest() { return server.requests().back(); }

    PlatformServer server;
    QVUserAccountManager accounts;
    // Declared after accounts, which its initialiser uses, and therefore destroyed before it.
    QVRestAPI client{accounts};
    std::shared_ptr<QVOAuthCredentials> credentials;
};

TEST_F(QVRestAPITest, RelativePathGoesToTheInstanceWithTokenAndMergedQuery) {
    // The query already in the path comes first and the parameters follow. The "&" and spaces in
    // "17 & more" must be escaped on the wire, otherwise the server would split the value into two
    // items.
    auto request = QVRestRequest::requestWithMethod(
        QVRestMethod::GET, "/services/data/v48.0/connect/gates?mobileAppName=x", {{"mobileVersionOs", "17 & more"}});
    auto result = send(request);
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().urlResponse.statusCode(), 200);
    EXPECT_NE(result.value().data.find("\"gates\""), std::string::npos);
    const auto seen = lastRequest();
    EXPECT_EQ(seen.path, "/services/data/v48.0/connect/gates");
    EXPECT_EQ(seen.queryItems, (std::vector<std::pair<std::string, std::string>>{{"mobileAppName", "x"},
                                                                                 {"mobileVersionOs", "17 & more"}}));
    EXPECT_EQ(seen.header("Authorization"), "Bearer token-1");

    // The same request object is sent again, so the token must be read at send time and not stored
    // in the request.
    credentials->setAccessToken("token-2");
    ASSERT_TRUE(send(request).isSuccess());
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer token-2");
}

TEST_F(QVRestAPITest, TokenGoesOnlyToTheInstanceOriginWhenRequired) {
    struct Case {
        std::string path;
        bool requiresAuthentication;
        bool expectToken;
    };
    // The second case reaches the same server under another host name: the origin differs from the
    // instance URL, so the token is withheld although authentication is required. The third has
    // the right origin but does not ask for a token.
    const std::vector<Case> cases{
        {server.url("/test/echo"), true, true},
        {server.url("/test/echo", "localhost"), true, false},
        {"/test/echo", false, false},
        {"//localhost/test/echo", true, true},  // stays a path on the instance
    };
    for (const auto& testCase : cases) {
        auto request = QVRestRequest::requestWithMethod(QVRestMethod::GET, testCase.path);
        request.setRequiresAuthentication(testCase.requiresAuthentication);
        send(request);
        const auto seen = lastRequest();
        EXPECT_EQ(seen.header("Authorization").has_value(), testCase.expectToken) << testCase.path;
    }
    // One recorded request per case shows that each was really sent, so a missing header is not
    // just a leftover from an earlier request.
    EXPECT_EQ(server.requests().size(), cases.size());
    EXPECT_EQ(server.requests().back().path, "//localhost/test/echo");
}

TEST_F(QVRestAPITest, SendsHeadersAndBodyAndKeepsAnExplicitAuthorization) {
    auto request = QVRestRequest::requestWithMethod(QVRestMethod::POST, "/observability/upload");
    request.setCustomHeaders({{"User-Agent", "custom-agent"}, {"X-Trace", "abc"}});
    // An Authorization header set by the caller wins over the "Bearer token-1" that the client
    // would add for this instance path.
    request.setHeaderValue("Bearer explicit", "Authorization");
    // The explicit length 8 counts two control bytes, a space and "bytes". The space also ends the
    // hex escape; without it the "b" would be read as a further hex digit of \x02.
    request.setCustomRequestBodyData(std::string("\x01\x02 bytes", 8), "application/x-protobuf");
    ASSERT_TRUE(send(request).isSuccess());
    const auto uploads = server.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].body, std::string("\x01\x02 bytes", 8));
    EXPECT_EQ(uploads[0].header("Content-Type"), "application/x-protobuf");
    EXPECT_EQ(uploads[0].header("User-Agent"), "custom-agent");
    EXPECT_EQ(uploads[0].header("X-Trace"), "abc");
    EXPECT_EQ(uploads[0].header("Authorization"), "Bearer explicit");
}

TEST_F(QVRestAPITest, NonSuccessAnswersAreErrorsWithStatusResponseAndBody) {
    for (int status : {302, 404, 500}) {
        const auto path =
            status == 302 ? std::string("/observability/redirect") : "/test/status/" + std::to_string(status);
        auto result = send(QVRestRequest::requestWithMethod(QVRestMethod::GET, path));
        const auto error = errorOf(result);
        EXPECT_EQ(error->kind(), RestClientError::Kind::httpStatus);
        EXPECT_EQ(error->code(), status);
        // ASSERT stops here because the next line dereferences the response.
        ASSERT_TRUE(error->urlResponse());
        EXPECT_EQ(error->urlResponse()->statusCode(), status);
        EXPECT_TRUE(error->responseData());
    }
    EXPECT_EQ(server.uploads().size(), 0u);  // the redirect was not followed
}

TEST_F(QVRestAPITest, ThePlatformsErrorListOfAFailedAnswerIsTheUserInfoError) {
    // Switches the server into a mode in which the following GET fails with an error list; the
    // switch itself must succeed or the next check would prove nothing.
    ASSERT_EQ(send(QVRestRequest::requestWithMethod(QVRestMethod::PUT, "/test/recordbrowsing/mode/serverError"))
                  .isSuccess(),
              true);
    const auto error = errorOf(send(QVRestRequest::requestWithMethod(QVRestMethod::GET, "/services/data/v58.0/kobjects")));
    ASSERT_EQ(error->userInfo().count(RestClientError::kErrorListKey), 1u);
    const auto& list = error->userInfo().at(RestClientError::kErrorListKey);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("errorCode"), "UNKNOWN_EXCEPTION");
    EXPECT_EQ(list[0].at("message"), "An unexpected error occurred.");
}

TEST(RestClientErrorTest, OnlyAnArrayOfTextObjectsBecomesTheErrorList) {
    const platform::foundation::HTTPURLResponse response(URL::fromString("https://org.example/x").value(), 400, {});
    // The list is all or nothing: a numeric errorCode or one element that is not an object drops
    // the whole list, even when other elements are well formed. An empty array still counts as a
    // list, so the key is present with no entries. A lone object and a body that is not JSON give
    // no key, and neither raises an error.
    const std::pair<const char*, bool> cases[] = {
        {R"([{"message":"m","errorCode":"E"}])", true},
        {R"([])", true},
        {R"([{"message":"m","errorCode":7}])", false},
        {R"({"message":"m"})", false},
        {R"([{"message":"m"}, "text"])", false},
        {"<html>", false},
    };
    for (const auto& [body, listed] : cases) {
        const auto error = RestClientError::httpStatus(response, body);
        EXPECT_EQ(error.userInfo().count(RestClientError::kErrorListKey), listed ? 1u : 0u) << body;
    }
    EXPECT_TRUE(RestClientError::notSignedIn().userInfo().empty());
}

TEST_F(QVRestAPITest, FailuresWithoutAnswer) {
    server.setFailureMode(PlatformServer::FailureMode::dropConnection);
    const auto dropped = errorOf(send(QVRestRequest::requestWithMethod(QVRestMethod::GET, "/test/echo")));
    EXPECT_EQ(dropped->kind(), RestClientError::Kind::transport);
    EXPECT_TRUE(dropped->underlyingError());
    // Back to normal answers, so that the next failure can only come from the missing trust
    // anchor.
    server.setFailureMode(PlatformServer::FailureMode::none);

    QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    EXPECT_EQ(errorOf(send(QVRestRequest::requestWithMethod(QVRestMethod::GET, "/test/echo")))->kind(),
              RestClientError::Kind::transport);

    // An unreadable anchor fails the request with its own kind, invalidTrustAnchor, instead of
    // being ignored or passing for a plain connection error.
    QVNetworkConfiguration::setExtraTrustAnchorPEM("not a certificate");
    const auto badAnchor = errorOf(send(QVRestRequest::requestWithMethod(QVRestMethod::GET, "/test/echo")));
    EXPECT_EQ(badAnchor->kind(), RestClientError::Kind::transport);
    auto* netError = dynamic_cast<const platform::net::NetError*>(badAnchor->underlyingError().get());
    ASSERT_TRUE(netError) << badAnchor->description();
    EXPECT_EQ(netError->kind(), platform::net::NetError::Kind::invalidTrustAnchor);

    // The unreadable anchor is still set, so an attempt to connect would end as a transport error.
    // Getting invalidRequest and then notSignedIn shows that both are decided before the
    // connection.
    EXPECT_EQ(errorOf(send(QVRestRequest::requestWithMethod(QVRestMethod::GET, "ftp://host/file")))->kind(),
              RestClientError::Kind::invalidRequest);
    accounts.setCurrentUser(nullptr);
    const auto notSignedIn = errorOf(send(QVRestRequest::requestWithMethod(QVRestMethod::GET, "/test/echo")));
    EXPECT_EQ(notSignedIn->kind(), RestClientError::Kind::notSignedIn);
    EXPECT_EQ(notSignedIn->code(), RestClientError::kNotSignedInCode);
}

// A recently-viewed list answered with about 1 MB of gzip that inflates to 1 GiB fails as too large at
// once, without holding what it inflates to; a large priming page (10000 records, some 1.5 MB) arrives.
TEST_F(QVRestAPITest, AnAnswerThatInflatesPastTheLimitFailsAndALargePrimingPageArrives) {
    const std::string mru = "/services/data/v58.0/ui-api/mru-list-records/Account";
    // The server's connection thread may still answer after the client gave up: the handler holds its own.
    auto bomb = std::make_shared<const std::string>(testsupport::gzipOfZeros(std::uint64_t(1) << 30));
    server.on("GET", mru, [bomb](const RecordedRequest&) {
        auto response = ServerResponse::text(*bomb, 200, "application/octet-stream");
        response.headers.emplace_back("Content-Encoding", "gzip");
        return response;
    });
    // Lives outside the measured lambda so that the result can still be examined once the
    // measurement is over.
    std::optional<Result<RestResponse>> result;
    const auto growth = testsupport::peakResidentGrowth(
        [&] { result = send(QVRestRequest::requestWithMethod(QVRestMethod::GET, mru)); });
    const auto error = errorOf(*result);
    EXPECT_EQ(error->kind(), RestClientError::Kind::transport);
    auto* netError = dynamic_cast<const platform::net::NetError*>(error->underlyingError().get());
    ASSERT_TRUE(netError) << error->description();
    EXPECT_EQ(netError->kind(), platform::net::NetError::Kind::responseTooLarge);
    // The whole inflated body would be 1 GiB; the bound leaves room for a sanitizer's shadow memory.
    EXPECT_LT(growth, 8 * std::int64_t(platform::net::URLSessionConfiguration::kDefaultMaximumResponseBodyBytes));

    // Sets up the server directly, without the client under test. A page size equal to the record
    // count puts all 10000 records into a single answer.
    RecordedRequest configure;
    configure.method = "PUT";
    configure.path = "/test/priming/records";
    configure.body = R"({"types":{"Account":10000},"pageSize":10000})";
    ASSERT_EQ(server.answerDirectly(configure).status, 200);
    const auto page = send(QVRestRequest::requestWithMethod(QVRestMethod::GET,
                                                            "/services/data/v56.0/connect/packlet/priming-records"));
    ASSERT_TRUE(page.isSuccess());
    // Above 1,048,576 bytes, so the page shows that the size limit does not cut off large but
    // legitimate answers.
    EXPECT_GT(page.value().data.size(), 1u << 20);
    const auto json = platform::foundation::parseJSON(page.value().data);
    ASSERT_TRUE(json);
    EXPECT_EQ(json->at("primingRecords").at("Account").at("primed").size(), 10000u);
}

TEST_F(QVRestAPITest, ACancelledRequestFailsOnceAsCancelled) {
    // Tells a cancellation from other transport failures by the underlying NetError; a result that
    // is no RestClientError at all makes errorOf throw.
    const auto cancelledError = [&](const Result<RestResponse>& result) {
        const auto error = errorOf(result);
        EXPECT_EQ(error->kind(), RestClientError::Kind::transport);
        auto* netError = dynamic_cast<const platform::net::NetError*>(error->underlyingError().get());
        return netError && netError->kind() == platform::net::NetError::Kind::cancelled;
    };
    server.holdRequests("/test/echo");
    auto request = QVRestRequest::requestWithMethod(QVRestMethod::GET, "/test/echo");
    std::promise<Result<RestResponse>> promise;
    std::atomic<int> calls{0};
    client.send(request, [&](Result<RestResponse> result) {
        if (++calls == 1) promise.set_value(std::move(result));
    });
    // Waits until the server holds the request, so the cancel below hits one in flight and not one
    // still waiting to be sent.
    ASSERT_TRUE(server.waitForHeldRequests(1));
    // Copies of a request share one cancellation, so cancelling through the copy stops the
    // original. The second cancel must not bring a second completion.
    const auto copy = request;
    copy.cancellation()->cancel();
    request.cancel();
    auto future = promise.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    // Released only after the future is ready, so the failure came from the cancel and not from an
    // answer.
    server.releaseHeldRequests();
    EXPECT_TRUE(cancelledError(future.get()));

    // A request cancelled before it is sent never reaches the server.
    server.clearRequests();
    // The request stays cancelled: sending it again fails at once. This send has its own counter,
    // so calls below still counts completions of the first send alone.
    EXPECT_TRUE(cancelledError(send(request)));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace outside::quorvanesdk
