/*
 * Checks how a script's request becomes a REST call and how its result comes back as a single
 * response or error callback. The fixture signs a user in at a local server, so a request runs
 * through the backing and the SDK client to that server, and the outcome returns through Delivery,
 * which blocks the test until the first callback. Wrapper clients shorten the time-out or record
 * the URL request, and a scripted one leaves completions in the test's hands. The server must
 * start before sign-in, because its address becomes the instance URL. The SDK logger is shared, so
 * tests clear it before examining new lines.
 */
#include "Gallowin/Domain/Setup/NetworkAdapterBacking.h"
#include "Gallowin/Domain/Setup/NetworkAdapterRequestStorage.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/RestClientError.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Net/NetError.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <variant>

namespace gallowin {
namespace {

using dastrel::HTTPMethod;
using dastrel::NetworkError;
using dastrel::NetworkErrorType;
using dastrel::Request;
using dastrel::Response;
using outside::quorvanesdk::QVLogLevel;
using outside::quorvanesdk::QVNetworkConfiguration;
using outside::quorvanesdk::QVOAuthCredentials;
using outside::quorvanesdk::QVRestAPI;
using outside::quorvanesdk::QVRestRequest;
using outside::quorvanesdk::QVSDKLogger;
using outside::quorvanesdk::QVUserAccount;
using outside::quorvanesdk::QVUserAccountManager;
using outside::quorvanesdk::RestClientError;
using outside::quorvanesdk::RestResponse;
using platform::foundation::Result;
using platform::foundation::URL;
using testsupport::PlatformServer;
using testsupport::ServerResponse;
using namespace std::chrono_literals;

using Outcome = std::variant<Response, NetworkError>;

constexpr const char* kRecordPath = "/services/data/v58.0/ui-api/records/001A0000012345678A";
// The same path as it may appear in messages and logs: the first three characters of the record's
// ID stay and the rest is replaced by "recordID".
constexpr const char* kMaskedRecordPath = "/services/data/v58.0/ui-api/records/001recordID";

Request makeRequest(HTTPMethod method, std::string path) {
    Request request;
    request.method = method;
    request.path = std::move(path);
    return request;
}

// Collects the one outcome of a send and counts every callback.
struct Delivery {
    // A promise takes one value only; a second set_value would throw, so the handlers set it on
    // the first call alone.
    std::promise<Outcome> promise;
    // Both handlers hold this counter themselves, so a second callback that comes after the
    // Delivery is gone only raises the count and does not touch the promise. One counter serves
    // both kinds, so a response followed by an error counts as 2.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);

    dastrel::NetworkAdapter::ResponseHandler onResponse() {
        return [this, calls = calls](const Response& response) {
            if (++*calls == 1) promise.set_value(response);
        };
    }
    dastrel::NetworkAdapter::ErrorHandler onError() {
        return [this, calls = calls](const NetworkError& error) {
            if (++*calls == 1) promise.set_value(error);
        };
    }
    // Call it once per Delivery, because get_future throws the second time.
    Outcome wait() {
        auto future = promise.get_future();
        // Without the limit a lost callback would hang the whole run instead of failing one test.
        if (future.wait_for(20s) != std::future_status::ready) throw std::runtime_error("no callback in 20 s");
        return future.get();
    }
};

// The SDK client with a short time-out, so that a held request times out.
class ShortTimeOutClient : public NetworkRestClient {
public:
    explicit ShortTimeOutClient(QVRestAPI& client) : client_(client) {}
    void send(const QVRestRequest& request, QVRestAPI::Completion completion) override {
        // The request arrives as const, so the time-out is changed on a copy and the caller's
        // object stays as it was.
        auto shortened = request;
        shortened.setTimeoutInterval(0.3);
        client_.send(shortened, std::move(completion));
    }

private:
    // Not owned: the fixture's client must outlive this wrapper, which it does because wrappers
    // are locals of a test.
    QVRestAPI& client_;
};

// The SDK client that also keeps the URL request it makes of each REST request.
class RecordingClient : public NetworkRestClient {
public:
    explicit RecordingClient(QVRestAPI& client) : client_(client) {}
    void send(const QVRestRequest& request, QVRestAPI::Completion completion) override {
        {
            // The lock ends before the send, so a completion that runs inside send could call
            // last() without blocking on the same mutex.
            std::lock_guard lock(mutex_);
            sent_.push_back(client_.urlRequest(request));
        }
        client_.send(request, std::move(completion));
    }
    // Needs at least one earlier send, since back() on an empty vector is undefined. It returns a
    // copy, so the caller reads it without the lock.
    platform::foundation::URLRequest last() {
        std::lock_guard lock(mutex_);
        return sent_.back();
    }

private:
    QVRestAPI& client_;
    std::mutex mutex_;
    std::vector<platform::foundation::URLRequest> sent_;
};

// A client that keeps each completion; cancelling a request completes it synchronously, inside cancel().
class ScriptedClient : public NetworkRestClient {
public:
    void send(const QVRestRequest& request, QVRestAPI::Completion completion) override {
        // Shared ownership lets both the test and the cancel hook below call the same completion.
        auto shared = std::make_shared<QVRestAPI::Completion>(std::move(completion));
        {
            std::lock_guard lock(mutex_);
            completions_.push_back(shared);
        }
        // This mimics a transfer stopped by cancellation: the completion gets a transport error of
        // kind cancelled, on the thread that cancels.
        request.cancellation()->attach([shared] {
            (*shared)(Result<RestResponse>::failure(platform::foundation::makeError(RestClientError::transport(
                platform::foundation::makeError(platform::net::NetError(platform::net::NetError::Kind::cancelled))))));
        });
    }
    std::shared_ptr<QVRestAPI::Completion> completion(std::size_t index) {
        // A lookup for a request that was not sent throws out_of_range through at().
        std::lock_guard lock(mutex_);
        return completions_.at(index);
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<QVRestAPI::Completion>> completions_;
};

class NetworkAdapterBackingTest : public ::testing::Test {
protected:
    // The order matters: the server has an address and a certificate authority only for tests once
    // it runs, and the client must trust that authority before the first request. The log is
    // cleared last so that set-up lines do not count in a test.
    void SetUp() override {
        server.start();
        QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        signIn(server.baseURL());
        logs->clear();
    }
    // The trust anchor is a static setting that outlives the fixture, so it is taken back here.
    void TearDown() override { QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt); }

    // The instance URL decides which server the client reaches; a test can call this again to
    // point the same client elsewhere.
    void signIn(const std::string& instanceURL) {
        auto credentials = std::make_shared<QVOAuthCredentials>(
            QVOAuthCredentials::Endpoints{URL::fromString(instanceURL), std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt},
            "token-1");
        accounts.setCurrentUser(std::make_shared<QVUserAccount>("005A", "00DA", credentials));
    }

    // The handlers point into the local Delivery, so this must block until the callback has come.
    Outcome send(NetworkAdapterBacking& adapter, const Request& request) {
        Delivery delivery;
        adapter.sendRequest(request, delivery.onResponse(), delivery.onError());
        return delivery.wait();
    }
    Outcome send(const Request& request) { return send(backing, request); }

    // A newline closes each message, so a search for text plus "\n" also checks that the message
    // ends there.
    std::string logText() const {
        std::string text;
        for (const auto& entry : logs->entries()) text += entry.message + "\n";
        return text;
    }

    // The order of these members matters: the client is built on the accounts and the backing on
    // the client, and destruction runs the other way round.
    PlatformServer server;
    QVUserAccountManager accounts;
    QVRestAPI client{accounts};
    NetworkAdapterBacking backing{std::make_shared<QVRestAPINetworkClient>(client)};
    std::shared_ptr<QVSDKLogger> logs = QVSDKLogger::shared("VSDKLogger");
};

TEST_F(NetworkAdapterBackingTest, SendsHeadersAndBodiesAsTheScriptGaveThem) {
    struct Case {
        std::string name;
        Request request;
        std::string method;
        std::optional<std::string> contentType;
        std::string body;
    };
    // Two spellings of the entity-encoding header and several headers that belong to the client
    // are set here, to show that the script's values do not win.
    auto get = makeRequest(HTTPMethod::GET, "/services/data/v58.0/echo");
    get.queryParams = {{"q", "a b&c"}};
    get.headers = {{"X-Trace", "t1"}, {"X-Tattlex-Entity-Encoding", "true"}, {"x-tattlex-entity-encoding", "yes"},
                   {"Authorization", "Bearer stolen"}, {"cookie", "sid=x"}, {"Host", "evil.example"},
                   {"Content-Length", "99"}};
    auto both = makeRequest(HTTPMethod::POST, "/services/data/v58.0/echo");
    both.body = R"({"a":1})";
    // With both a text body and bytes set, the text is sent and the content type is JSON.
    both.bodyData = std::string("\x01\x02", 2);
    auto bytesWithoutBoundary = makeRequest(HTTPMethod::PUT, "/services/data/v58.0/echo");
    // The explicit length keeps the leading zero byte; read as a C string this body would be
    // empty.
    bytesWithoutBoundary.bodyData = std::string("\x00\xff", 2);
    auto bytesWithBoundary = makeRequest(HTTPMethod::PATCH, "/services/data/v58.0/echo");
    bytesWithBoundary.bodyData = std::string("--b1\r\n");
    bytesWithBoundary.boundary = "b1";
    const std::vector<Case> cases{
        {"get", get, "GET", std::nullopt, ""},
        {"body wins over bytes", both, "POST", "application/json", R"({"a":1})"},
        {"bytes without boundary", bytesWithoutBoundary, "PUT", "multipart/form-data; boundary=",
         std::string("\x00\xff", 2)},
        {"bytes with boundary", bytesWithBoundary, "PATCH", "multipart/form-data; boundary=b1", "--b1\r\n"},
    };
    auto recording = std::make_shared<RecordingClient>(client);
    NetworkAdapterBacking adapter(recording);
    for (const auto& testCase : cases) {
        ASSERT_TRUE(std::holds_alternative<Response>(send(adapter, testCase.request))) << testCase.name;
        const auto sent = recording->last();
        EXPECT_EQ(sent.httpMethod(), testCase.method) << testCase.name;
        EXPECT_EQ(sent.url().path(), "/services/data/v58.0/echo") << testCase.name;
        // An empty optional means that the header must be absent, as for the GET without a body.
        EXPECT_EQ(sent.value("Content-Type"), testCase.contentType) << testCase.name;
        EXPECT_EQ(sent.httpBody().value_or(""), testCase.body) << testCase.name;
        // Expected in every case, also where the script did not set this header.
        EXPECT_EQ(sent.value("X-Tattlex-Entity-Encoding"), "false") << testCase.name;
        EXPECT_EQ(sent.value("Authorization"), "Bearer token-1") << testCase.name;
    }
    // On the wire: the query, the script's own header, and none of the headers only the client sets.
    server.clearRequests();
    send(get);
    const auto seen = server.requests().front();
    EXPECT_EQ(seen.queryValue("q"), "a b&c");
    EXPECT_EQ(seen.header("X-Trace"), "t1");
    EXPECT_FALSE(seen.header("Cookie"));
    EXPECT_NE(seen.header("Host"), "evil.example");
    // Names are compared without regard to case, so a second spelling that slipped through would
    // raise the count to 2.
    int entityHeaders = 0;
    for (const auto& [name, value] : seen.headers) entityHeaders += platform::foundation::headerNamesEqual(name, "X-Tattlex-Entity-Encoding");
    EXPECT_EQ(entityHeaders, 1);
}

// Framing and hop-by-hop headers from script would reach the server beside the client's own framing (the
// shape of request smuggling through a proxy): each is dropped in any spelling and logged once by name.
TEST_F(NetworkAdapterBackingTest, FramingAndHopByHopHeadersFromScriptAreDroppedAndLoggedOnce) {
    struct Case {
        std::vector<std::string> spellings;
        std::string logged;
    };
    // The log uses one fixed spelling per header, whatever the script wrote: "te" and "TE"
    // together must give a single line with "TE".
    const std::vector<Case> cases{
        {{"Transfer-Encoding", "transfer-encoding"}, "Transfer-Encoding"},
        {{"CONNECTION"}, "Connection"},
        {{"upgrade"}, "Upgrade"},
        {{"Proxy-Authorization"}, "Proxy-Authorization"},
        {{"Expect"}, "Expect"},
        {{"te", "TE"}, "TE"},
        {{"trailer"}, "Trailer"},
        {{"Keep-Alive"}, "Keep-Alive"},
        {{"Cookie", "cookie"}, "Cookie"},
        {{"content-length"}, "Content-Length"},
    };
    auto request = makeRequest(HTTPMethod::POST, "/services/data/v58.0/echo");
    request.body = R"({"a":1})";
    request.headers = {{"X-Trace", "t1"}};
    for (const auto& testCase : cases) {
        // The same value everywhere, found nowhere else in the request, so one search of the log
        // shows whether a header value was written.
        for (const auto& spelling : testCase.spellings) request.headers[spelling] = "gzip";
    }
    auto recording = std::make_shared<RecordingClient>(client);
    NetworkAdapterBacking adapter(recording);
    server.clearRequests();
    ASSERT_TRUE(std::holds_alternative<Response>(send(adapter, request)));
    const auto sent = recording->last();
    const auto seen = server.requests().front();
    EXPECT_EQ(seen.header("X-Trace"), "t1");
    EXPECT_EQ(seen.body, R"({"a":1})");
    for (const auto& testCase : cases) {
        // Content-Length does reach the server, but as the client's own value, so it is checked
        // apart below.
        if (testCase.logged != "Content-Length") {
            EXPECT_FALSE(sent.value(testCase.logged)) << testCase.logged;
            EXPECT_FALSE(seen.header(testCase.logged)) << testCase.logged;
        }
        // The newline ends the name, so a longer header name with the same beginning cannot match.
        const auto line = "Dropped header set by script: " + testCase.logged + "\n";
        const auto text = logText();
        const auto first = text.find(line);
        EXPECT_NE(first, std::string::npos) << testCase.logged;
        // The search resumes one character after the first hit, so a hit here means a second line
        // for the same header.
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << testCase.logged << " logged twice";
    }
    // The length of the body {"a":1} in bytes, not the script's value.
    EXPECT_EQ(seen.header("Content-Length"), "7");
    EXPECT_EQ(logText().find("gzip"), std::string::npos) << "values are never logged";
}

// An HTTP error status is still an answer and goes to the response handler. An empty body stays an
// empty string, whereas bytes that are not UTF-8, such as ff fe, leave the body unset but keep the
// status and headers.
TEST_F(NetworkAdapterBackingTest, AnswersOfAnyStatusWithABodyArriveAsResponses) {
    struct Case {
        int status;
        std::string body;
        std::optional<std::string> expectedBody;
    };
    const std::vector<Case> cases{
        {200, R"({"id":"1"})", R"({"id":"1"})"},
        {404, R"([{"errorCode":"NOT_FOUND"}])", R"([{"errorCode":"NOT_FOUND"}])"},
        {500, "", ""},
        {400, std::string("\xff\xfe", 2), std::nullopt},
    };
    for (const auto& testCase : cases) {
        // Drops the handler of the previous case, which would otherwise compete for the same path.
        server.removeHandlers();
        server.on("GET", kRecordPath, [&](const testsupport::RecordedRequest&) {
            auto answer = ServerResponse::json(testCase.body, testCase.status);
            answer.headers.emplace_back("X-Answer", "yes");
            return answer;
        });
        const auto outcome = send(makeRequest(HTTPMethod::GET, kRecordPath));
        ASSERT_TRUE(std::holds_alternative<Response>(outcome)) << testCase.status;
        const auto& response = std::get<Response>(outcome);
        EXPECT_EQ(response.status, testCase.status);
        EXPECT_EQ(response.body, testCase.expectedBody) << testCase.status;
        EXPECT_EQ(response.headers.at("X-Answer"), "yes");
    }
}

TEST_F(NetworkAdapterBackingTest, FailuresWithoutAnAnswerAreNetworkErrorsWithTheMaskedPath) {
    // ASSERT leaves only this lambda, so a failed case does not stop the ones after it. The log is
    // cleared per call, so the line must come from this very request.
    const auto expectError = [&](NetworkAdapterBacking& adapter, NetworkErrorType type, const std::string& name) {
        logs->clear();
        const auto outcome = send(adapter, makeRequest(HTTPMethod::GET, kRecordPath));
        ASSERT_TRUE(std::holds_alternative<NetworkError>(outcome)) << name;
        // The whole error is compared, so the message must hold the masked path and no further
        // detail; the cause goes to the log alone.
        EXPECT_EQ(std::get<NetworkError>(outcome), NetworkError(type, std::string(kMaskedRecordPath) + " could not be reached"))
            << name;
        EXPECT_EQ(logText().find("001A0000012345678A"), std::string::npos) << name << ": " << logText();
        EXPECT_NE(logText().find(std::string(kMaskedRecordPath) + " could not be reached The request failed: "),
                  std::string::npos)
            << name << ": " << logText();
    };

    server.setFailureMode(PlatformServer::FailureMode::dropConnection);
    expectError(backing, NetworkErrorType::unspecified, "dropped");
    server.setFailureMode(PlatformServer::FailureMode::none);

    // The server accepts the request but keeps back the answer, so the shortened time-out is what
    // ends it.
    server.holdRequests(kRecordPath);
    NetworkAdapterBacking impatient(std::make_shared<ShortTimeOutClient>(client));
    expectError(impatient, NetworkErrorType::timeout, "timed out");
    server.releaseHeldRequests();

    // Starting and stopping a second server yields an address where nothing listens. The address
    // is read before the stop, and signing in again sends the fixture's client there.
    PlatformServer closed;
    closed.start();
    const auto closedURL = closed.baseURL();
    closed.stop();
    signIn(closedURL);
    // A refused connection is reported with the same type as a time-out, which matches the mapping
    // of cannotConnect in the pure test below.
    expectError(backing, NetworkErrorType::timeout, "refused");
}

TEST_F(NetworkAdapterBackingTest, RefusedRequestsAreNeverSentAndFailOnceWithoutLoggingTheirContent) {
    struct Case {
        std::string name;
        Request request;
        std::string logLine;
    };
    // Takes the request by value, so the shared POST template stays unchanged from case to case.
    const auto with = [](Request request, auto change) {
        change(request);
        return request;
    };
    const auto post = makeRequest(HTTPMethod::POST, kRecordPath);
    // The inputs carry a record ID or the word "secret" where the content could leak into a
    // message. For the body that is not UTF-8 the log gives just its size: six letters and one
    // stray byte make 7. The path with a NUL passes its length, 23, because a C string would stop
    // at that byte.
    const std::vector<Case> cases{
        {"options", makeRequest(HTTPMethod::OPTIONS, kRecordPath), "Fail to create request. Unsupported method"},
        {"body not UTF-8", with(post, [](Request& r) { r.body = std::string("secret\xff", 7); }),
         "Fail to create request. Could not convert body to Data: 7 bytes"},
        {"absolute URL", makeRequest(HTTPMethod::GET, "https://evil.example/001A0000012345678A"),
         "Fail to create request. Unsafe request path"},
        {"authority", makeRequest(HTTPMethod::GET, "//evil.example/001A0000012345678A"),
         "Fail to create request. Unsafe request path"},
        {"relative", makeRequest(HTTPMethod::GET, "services/001A0000012345678A"),
         "Fail to create request. Unsafe request path"},
        {"empty", makeRequest(HTTPMethod::GET, ""), "Fail to create request. Unsafe request path"},
        {"line break in path", makeRequest(HTTPMethod::GET, "/a\r\nX-Injected: 1/001A0000012345678A"),
         "Fail to create request. Unsafe request path"},
        {"NUL in path", makeRequest(HTTPMethod::GET, std::string("/a\0b/001A0000012345678A", 23)),
         "Fail to create request. Unsafe request path"},
        {"line break in header value", with(post, [](Request& r) { r.headers = {{"X-A", "1\r\nCookie: sid=x"}}; }),
         "Fail to create request. Unsafe header"},
        {"line break in header name", with(post, [](Request& r) { r.headers = {{"X-A\nX-B", "1"}}; }),
         "Fail to create request. Unsafe header"},
        {"line break in boundary", with(post, [](Request& r) {
             r.bodyData = std::string("x");
             // The boundary becomes part of the Content-Type value, so a line break in it is
             // refused like one in a header.
             r.boundary = "b\r\nAuthorization: Bearer x";
         }),
         "Fail to create request. Unsafe header"},
    };
    for (const auto& testCase : cases) {
        logs->clear();
        Delivery delivery;
        // A refused request yields an empty token, as there is no transfer to cancel, but the
        // error handler still runs.
        const auto token = backing.sendRequest(testCase.request, delivery.onResponse(), delivery.onError());
        EXPECT_EQ(token, "") << testCase.name;
        const auto outcome = delivery.wait();
        ASSERT_TRUE(std::holds_alternative<NetworkError>(outcome)) << testCase.name;
        EXPECT_EQ(std::get<NetworkError>(outcome).type, NetworkErrorType::unspecified) << testCase.name;
        const auto& message = std::get<NetworkError>(outcome).message;
        // The message is optional, so it is tested before it is read.
        ASSERT_TRUE(message && message->ends_with(" could not be reached")) << testCase.name;
        EXPECT_EQ(message->find("001A0000012345678A"), std::string::npos) << testCase.name;
        EXPECT_NE(logText().find(testCase.logLine + "\n"), std::string::npos) << testCase.name << ": " << logText();
        EXPECT_EQ(logText().find("secret"), std::string::npos) << testCase.name;
        EXPECT_EQ(logText().find("001A0000012345678A"), std::string::npos) << testCase.name;
        EXPECT_EQ(*delivery.calls, 1) << testCase.name;
    }
    // The list is not cleared between cases, so this covers the whole loop.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NetworkAdapterBackingTest, CancellingStopsTheTransferAndCallsBackOnce) {
    // Holding the answer keeps the transfer open, so the outcome can only come from the
    // cancellation.
    server.holdRequests(kRecordPath);
    Delivery delivery;
    const auto token = backing.sendRequest(makeRequest(HTTPMethod::GET, kRecordPath), delivery.onResponse(),
                                           delivery.onError());
    // The length of a UUID in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(token.size(), 36u);
    // Waits until the request has reached the server, so that a running transfer is cancelled and
    // not one still to start.
    ASSERT_TRUE(server.waitForHeldRequests(1));
    backing.cancelRequest(token);
    // Repeating a cancel, or passing a token that was not issued, must neither throw nor cause
    // another callback.
    backing.cancelRequest(token);
    backing.cancelRequest("not-a-token");
    const auto outcome = delivery.wait();
    // Released only after the outcome is in; an earlier release could let the answer overtake the
    // cancellation.
    server.releaseHeldRequests();
    ASSERT_TRUE(std::holds_alternative<NetworkError>(outcome));
    EXPECT_EQ(std::get<NetworkError>(outcome).type, NetworkErrorType::unspecified);

    // The backing still serves later requests; the cancelled one never called back a second time.
    EXPECT_TRUE(std::holds_alternative<Response>(send(makeRequest(HTTPMethod::GET, kRecordPath))));
    // Checked after a full further round trip, which gives a stray second callback time to show.
    EXPECT_EQ(*delivery.calls, 1);
}

// The scripted client runs the completion inside the cancel call. If the storage kept a plain
// mutex locked while cancelling, a completion that came back to remove its request would block on
// it forever.
TEST_F(NetworkAdapterBackingTest, ACancelThatCompletesAtOnceDoesNotWaitForTheStorage) {
    auto scripted = std::make_shared<ScriptedClient>();
    NetworkAdapterBacking adapter(scripted);
    Delivery delivery;
    const auto token =
        adapter.sendRequest(makeRequest(HTTPMethod::GET, kRecordPath), delivery.onResponse(), delivery.onError());
    adapter.cancelRequest(token);
    const auto outcome = delivery.wait();
    ASSERT_TRUE(std::holds_alternative<NetworkError>(outcome));
    // The request is already finished, so its token must now count as unknown and the count stays
    // at 1.
    adapter.cancelRequest(token);
    EXPECT_EQ(*delivery.calls, 1);
}

TEST_F(NetworkAdapterBackingTest, CompletionsAfterTheBackingIsGoneAreDropped) {
    auto scripted = std::make_shared<ScriptedClient>();
    auto adapter = std::make_unique<NetworkAdapterBacking>(scripted);
    // A plain int is enough, because the scripted client runs completions on the test's own
    // thread.
    int calls = 0;
    adapter->sendRequest(makeRequest(HTTPMethod::GET, kRecordPath), [&](const Response&) { ++calls; },
                         [&](const NetworkError&) { ++calls; });
    // Only the backing goes; the test's own pointer keeps the scripted client and its stored
    // completion alive, so the completion can still be called. It must then reach neither handler.
    adapter.reset();
    (*scripted->completion(0))(Result<RestResponse>::failure(platform::foundation::makeError(RestClientError::notSignedIn())));
    EXPECT_EQ(calls, 0);
}

// Calls the mapping directly, without a server or a client. An HTTP status error turns into a
// Response even with an empty body; of the other errors, only timeout and cannotConnect get the
// timeout type, and the rest are unspecified.
TEST(NetworkAdapterBackingPureTest, MapsRestFailuresToResponsesOrErrorTypes) {
    using platform::net::NetError;
    const auto transport = [](NetError::Kind kind) {
        return RestClientError::transport(platform::foundation::makeError(NetError(kind)));
    };
    const platform::foundation::HTTPURLResponse notFound(*URL::fromString("https://host/x"), 404,
                                                         {{"Content-Type", "application/json"}});
    struct Case {
        std::string name;
        std::shared_ptr<const platform::foundation::Error> error;
        std::optional<NetworkErrorType> type;  // nothing: a Response
    };
    const std::vector<Case> cases{
        {"timeout", platform::foundation::makeError(transport(NetError::Kind::timeout)), NetworkErrorType::timeout},
        {"cannot connect", platform::foundation::makeError(transport(NetError::Kind::cannotConnect)),
         NetworkErrorType::timeout},
        {"tls", platform::foundation::makeError(transport(NetError::Kind::tls)), NetworkErrorType::unspecified},
        {"cancelled", platform::foundation::makeError(transport(NetError::Kind::cancelled)), NetworkErrorType::unspecified},
        {"not signed in", platform::foundation::makeError(RestClientError::notSignedIn()), NetworkErrorType::unspecified},
        {"other error", platform::foundation::makeError(platform::foundation::GenericError("x")),
         NetworkErrorType::unspecified},
        {"status with empty body", platform::foundation::makeError(RestClientError::httpStatus(notFound, "")),
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto outcome = NetworkAdapterBacking::pure::parseErrorBody(*testCase.error);
        if (!testCase.type) {
            ASSERT_TRUE(std::holds_alternative<Response>(outcome)) << testCase.name;
            const auto& response = std::get<Response>(outcome);
            EXPECT_EQ(response.status, 404);
            // The response's headers are carried over as a plain map, with nothing added.
            EXPECT_EQ(response.headers, (std::map<std::string, std::string>{{"Content-Type", "application/json"}}));
            EXPECT_EQ(response.body, "");
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<NetworkError>(outcome)) << testCase.name;
        // At this stage the message is the error's own description; the masked "could not be
        // reached" wording does not come from this function.
        EXPECT_EQ(std::get<NetworkError>(outcome),
                  NetworkError(*testCase.type, testCase.error->description()))
            << testCase.name;
    }
}

// Storing the same request twice gives two separate tokens, so removing one leaves the other
// usable.
TEST(NetworkAdapterRequestStorageTest, TokensAreFreshUUIDsAndUnknownTokensAreIgnored) {
    NetworkAdapterRequestStorage storage;
    const auto request = QVRestRequest::requestWithMethod(outside::quorvanesdk::QVRestMethod::GET, "/x");
    const auto first = storage.storeRequest(request);
    const auto second = storage.storeRequest(request);
    EXPECT_NE(first, second);
    EXPECT_TRUE(platform::foundation::UUID::fromString(first));
    storage.removeRequest(first);
    // The token was removed just before, so this must not touch the request, although the second
    // token still refers to it.
    storage.cancelRequest(first);
    EXPECT_FALSE(request.cancellation()->isCancelled());
    storage.cancelRequest(second);
    // Read on the test's own object, so cancelling through the storage must act on the same
    // cancellation that the caller's request holds.
    EXPECT_TRUE(request.cancellation()->isCancelled());
}

}  // namespace
}  // namespace gallowin
