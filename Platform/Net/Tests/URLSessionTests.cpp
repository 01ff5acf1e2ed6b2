/*
 * Checks the HTTP client session from the outside: each test builds a session, starts requests
 * against a server on the local machine and judges the result that reaches the completion. Most
 * tests go through a helper that turns the asynchronous call into a blocking one; those about
 * cancelling, threads or lifetime pass their own completion and wait on a promise or a counting
 * probe. Completions arrive on a thread of the session, so what they share with the test thread is
 * passed through a promise, a mutex or an atomic. Two tests use raw sockets instead of the common
 * server, because they need connections that are reset or dropped at a chosen moment.
 */
#include "Platform/Foundation/JSON.h"
#include "Platform/Net/ConnectionFailures.h"
#include "Platform/Net/NetError.h"
#include "Platform/Net/Tests/TestServer.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/PeakMemory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace platform::net {
namespace {

using foundation::Result;
using foundation::URL;
using foundation::URLRequest;
using tests::TestServer;
using namespace std::chrono_literals;

URLRequest requestFor(const std::string& url) { return URLRequest(URL::fromString(url).value()); }

// Runs one request and waits for its completion; the limit only guards against a hang, and is wide because
// an 8 MiB upload under a thread sanitizer on a loaded machine can take tens of seconds.
Result<Response> send(URLSession& session, URLRequest request) {
    // Shared, because after a timeout this function returns while the completion may still come;
    // the copy in the lambda keeps the promise alive for it. A second completion would make
    // set_value throw.
    auto promise = std::make_shared<std::promise<Result<Response>>>();
    auto future = promise->get_future();
    // The returned task is dropped at once: a request runs on without its handle, and only an
    // explicit cancel or the end of the session stops it.
    session.dataTask(std::move(request), [promise](Result<Response> result) { promise->set_value(std::move(result)); });
    if (future.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "no completion within 60 s";
        // ADD_FAILURE marks the test as failed but does not leave the function, so the caller
        // still needs a result to look at.
        return Result<Response>::failure(foundation::makeError(NetError(NetError::Kind::other)));
    }
    return future.get();
}

// Empty for a success, so comparing with an expected kind also fails when the request unexpectedly
// succeeded. An error that is not a NetError counts as other, which means a test expecting other
// cannot tell the two apart.
std::optional<NetError::Kind> errorKind(const Result<Response>& result) {
    if (result.isSuccess()) return std::nullopt;
    auto error = std::dynamic_pointer_cast<const NetError>(result.error());
    if (!error) return NetError::Kind::other;
    return error->kind();
}

// Collects every field with the name, ignoring how a repeated header would be merged by a lookup
// of a single value. The order is that of the response, so X-Dup sent as a and then b gives {"a",
// "b"}.
std::vector<std::string> valuesOf(const foundation::HTTPURLResponse& response, std::string_view name) {
    std::vector<std::string> values;
    for (const auto& [header, value] : response.allHeaderFields()) {
        if (foundation::headerNamesEqual(header, name)) values.push_back(value);
    }
    return values;
}

// The request as the server saw it (route /echo).
nlohmann::json echoed(const Result<Response>& result) {
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that has a result. The check after it keeps value() from being called on a failure.
    EXPECT_TRUE(result.isSuccess());
    if (!result.isSuccess()) return nlohmann::json::object();
    return nlohmann::json::parse(result.value().body);
}

// The echo holds a list of values for each header, and only the first is returned. A header sent
// as two lines would therefore show just its first value, which is how the X-Multi check proves
// that "a, b" travelled as one line.
std::optional<std::string> echoedHeader(const nlohmann::json& echo, const std::string& name) {
    for (const auto& [header, values] : echo["headers"].items()) {
        if (foundation::headerNamesEqual(header, name)) return values[0].get<std::string>();
    }
    return std::nullopt;
}

// Counts the calls of one completion and keeps the first result.
struct CompletionProbe {
    std::mutex mutex;
    std::condition_variable called;
    int calls = 0;
    std::optional<Result<Response>> first;

    // The lambda holds a plain pointer to the probe, so the probe must stay alive until the
    // completion has run. Notifying with the mutex held means waitForCall cannot return, and the
    // probe cannot go away, before notify_all is done.
    URLSession::Completion completion() {
        return [this](Result<Response> result) {
            std::lock_guard lock(mutex);
            if (!first) first = std::move(result);
            ++calls;
            called.notify_all();
        };
    }
    bool waitForCall() {
        std::unique_lock lock(mutex);
        return called.wait_for(lock, 10s, [&] { return calls > 0; });
    }
    // Takes the lock because a late second completion may be counting at the same moment; the
    // tests that look for one read the number after a pause.
    int callCount() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

class URLSessionTest : public ::testing::Test {
protected:
    // Built anew for each test, so cookies, gates and request counts do not carry over. As a
    // member of the fixture it outlives the sessions that are local to a test body.
    TestServer server;
};

TEST_F(URLSessionTest, AnyStatusReachesTheCallerWithHeadersAndBody) {
    auto session = URLSession::make();
    // 404, 500 and 503 count as successes here: a result is a failure only when no complete answer
    // was obtained, and judging the status is left to the caller.
    for (int status : {200, 201, 404, 500, 503}) {
        const auto url = server.url("/status/" + std::to_string(status));
        auto result = send(*session, requestFor(url));
        ASSERT_TRUE(result.isSuccess()) << status;
        const auto& response = result.value().response;
        EXPECT_EQ(response.statusCode(), status);
        EXPECT_EQ(result.value().body, "status " + std::to_string(status));
        EXPECT_EQ(response.url().absoluteString(), url);
        EXPECT_EQ(valuesOf(response, "X-Dup"), (std::vector<std::string>{"a", "b"}));
        // Asked for in lower case on purpose, as header names are matched without regard to case.
        EXPECT_EQ(response.value("x-first"), "1");
        EXPECT_EQ(response.value("Content-Type"), "text/plain");
    }
}

TEST_F(URLSessionTest, RedirectsAreAnswersUnlessConfigured) {
    // The temporary session lives until the end of the full expression, and so until send has
    // returned with the answer.
    auto result = send(*URLSession::make(), requestFor(server.url("/redirect")));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().response.statusCode(), 302);
    EXPECT_EQ(result.value().response.value("Location"), "/target");
    EXPECT_EQ(result.value().body, "moved");

    URLSessionConfiguration following;
    following.followRedirects = true;
    result = send(*URLSession::make(following), requestFor(server.url("/redirect")));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().response.statusCode(), 200);
    EXPECT_EQ(result.value().body, "arrived");
    // After a followed redirect the response carries the URL that finally answered, not the one
    // that was asked for.
    EXPECT_EQ(result.value().response.url().absoluteString(), server.url("/target"));
}

TEST_F(URLSessionTest, FollowedRedirectsAreCapped) {
    URLSessionConfiguration configuration;
    configuration.followRedirects = true;
    // The cap is inclusive: with 2, the chain that starts at /chain/2 still reaches its end, and
    // one step more at /chain/3 fails instead of handing back the last redirect as an answer.
    configuration.maximumRedirects = 2;
    auto session = URLSession::make(configuration);
    auto withinCap = send(*session, requestFor(server.url("/chain/2")));
    ASSERT_TRUE(withinCap.isSuccess());
    EXPECT_EQ(withinCap.value().body, "end of chain");
    EXPECT_EQ(errorKind(send(*session, requestFor(server.url("/chain/3")))), NetError::Kind::tooManyRedirects);
}

TEST_F(URLSessionTest, CookiesOfAResponseGoBackOnlyWithinTheSessionAndToTheirHost) {
    auto session = URLSession::make();
    auto other = URLSession::make();
    ASSERT_TRUE(send(*session, requestFor(server.url("/set-cookie"))).isSuccess());

    EXPECT_EQ(echoedHeader(echoed(send(*session, requestFor(server.url("/echo")))), "Cookie"),
              "flavour=oat; size=large");
    // Each session has its own cookie store, so a second session to the same host sends none.
    EXPECT_EQ(echoedHeader(echoed(send(*other, requestFor(server.url("/echo")))), "Cookie"), std::nullopt);
    // The same server under another host name gets nothing: the cookies belong to 127.0.0.1.
    EXPECT_EQ(echoedHeader(echoed(send(*session, requestFor(server.url("/echo", "localhost")))), "Cookie"),
              std::nullopt);
}

TEST_F(URLSessionTest, CookiesCanBeAddedListedAndCleared) {
    auto session = URLSession::make();
    const auto url = URL::fromString(server.url("/")).value();
    EXPECT_TRUE(session->setCookie(Cookie{.name = "sid", .value = "token-1"}, url));
    EXPECT_TRUE(session->setCookie(Cookie{.name = "sid", .value = "token-2"}, url));  // replaces
    // An expiry 1000 seconds after the start of 1970 is long past. The call still returns true,
    // since the cookie is well formed and fits the URL, but the cookie is neither sent nor listed
    // below.
    EXPECT_TRUE(session->setCookie(
        Cookie{.name = "old", .value = "x", .expires = foundation::Date::fromSecondsSince1970(1000)}, url));
    EXPECT_EQ(echoedHeader(echoed(send(*session, requestFor(server.url("/echo")))), "Cookie"), "sid=token-2");

    const auto cookies = session->cookies();
    ASSERT_EQ(cookies.size(), 1u);
    // The cookie was given without a domain or path; the session fills in the host of the URL and
    // "/". Comparing the whole cookie also shows that the second sid replaced the first.
    EXPECT_EQ(cookies[0], (Cookie{.name = "sid", .value = "token-2", .domain = "127.0.0.1", .path = "/"}));

    session->clearCookies();
    EXPECT_TRUE(session->cookies().empty());
    EXPECT_EQ(echoedHeader(echoed(send(*session, requestFor(server.url("/echo")))), "Cookie"), std::nullopt);
}

// Nothing is sent in this test: setCookie decides from the cookie and the URL alone, so the
// example hosts need not be reachable.
TEST_F(URLSessionTest, CookiesThatDoNotFitTheURLAreRefused) {
    auto session = URLSession::make();
    const auto url = URL::fromString("https://app.example.com/").value();
    EXPECT_TRUE(session->setCookie(Cookie{.name = "a", .value = "1", .domain = ".example.com"}, url));
    EXPECT_TRUE(session->setCookie(Cookie{.name = "b", .value = "1", .domain = "app.example.com"}, url));
    EXPECT_FALSE(session->setCookie(Cookie{.name = "c", .value = "1", .domain = "other.com"}, url));
    // "pp.example.com" is a textual ending of "app.example.com" but not a parent domain: a match
    // has to begin at a label, after a dot.
    EXPECT_FALSE(session->setCookie(Cookie{.name = "d", .value = "1", .domain = "pp.example.com"}, url));
    // The first "=" in a Cookie header ends the name, so "e=f" with value 1 would read back as a
    // cookie e with value "f=1".
    EXPECT_FALSE(session->setCookie(Cookie{.name = "e=f", .value = "1"}, url));
    // A line break would end the Cookie header and turn the rest of the value into a header of its
    // own.
    EXPECT_FALSE(session->setCookie(Cookie{.name = "g", .value = "1\r\nX-Injected: yes"}, url));
    EXPECT_FALSE(session->setCookie(Cookie{.name = "h", .value = "1"}, URL::fromString("file:///tmp/x").value()));
    std::set<std::string> names;
    for (const auto& cookie : session->cookies()) names.insert(cookie.name + "@" + cookie.domain);
    // The two accepted domains are kept as they were given, with the leading dot in one and
    // without it in the other.
    EXPECT_EQ(names, (std::set<std::string>{"a@.example.com", "b@app.example.com"}));
}

TEST_F(URLSessionTest, HeadersAndBodyArriveAsTheRequestHasThem) {
    auto request = requestFor(server.url("/echo"));
    // Given in lower case and expected at the server as POST.
    request.setHTTPMethod("post");
    request.setValue("one", "X-Single");
    request.addValue("a", "X-Multi");
    request.addValue("b", "X-Multi");
    std::string body(4096, 'x');
    // A zero byte inside the body shows that its length is carried along and not found by looking
    // for a terminator, which would cut the body to 10 bytes.
    body[10] = '\0';
    request.setHTTPBody(body);

    const auto echo = echoed(send(*URLSession::make(), request));
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echoedHeader(echo, "X-Single"), "one");
    EXPECT_EQ(echoedHeader(echo, "X-Multi"), "a, b");
    // Neither header was set on the request, so neither may be added on the way. An Expect header
    // would also ask the server for an interim reply before the body is sent.
    EXPECT_EQ(echoedHeader(echo, "Expect"), std::nullopt);
    EXPECT_EQ(echoedHeader(echo, "Content-Type"), std::nullopt);
    EXPECT_EQ(echo["bodyHex"].get<std::string>().size(), body.size() * 2);
    // Two hex digits stand for one byte, so offset 18 with length 6 covers bytes 9 to 11: an x
    // (78), the zero byte (00) and another x (78).
    EXPECT_EQ(echo["bodyHex"].get<std::string>().substr(18, 6), "780078");
}

TEST_F(URLSessionTest, EveryMethodArrivesAsGiven) {
    auto session = URLSession::make();
    struct Case {
        std::string method;
        std::optional<std::string> body;
        std::string expectedContentLength;  // "" for none
    };
    // A POST without a body still announces a length of 0, while GET, DELETE and OPTIONS without
    // one send no Content-Length at all.
    const Case cases[] = {
        {"GET", std::nullopt, ""}, {"POST", std::nullopt, "0"},  {"PUT", "data", "4"},
        {"PATCH", "{}", "2"},      {"DELETE", std::nullopt, ""}, {"OPTIONS", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto request = requestFor(server.url("/echo"));
        request.setHTTPMethod(c.method);
        request.setHTTPBody(c.body);
        const auto echo = echoed(send(*session, request));
        EXPECT_EQ(echo["method"], c.method);
        EXPECT_EQ(echoedHeader(echo, "Content-Length").value_or(""), c.expectedContentLength) << c.method;
    }
    // An answer to HEAD may announce a length but carries no body. A client that waited for the
    // announced bytes would hang here, although a GET of the same path returns text.
    auto head = requestFor(server.url("/status/200"));
    head.setHTTPMethod("HEAD");
    auto result = send(*session, head);
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().response.statusCode(), 200);
    EXPECT_TRUE(result.value().body.empty());
}

TEST_F(URLSessionTest, TimeOutsUseTheShorterOfRequestAndSession) {
    auto request = requestFor(server.url("/slow"));
    // The request's 0.3 s has to win over the session's longer default; further down the roles are
    // swapped and the session's 0.3 s has to win over what the request leaves unset.
    request.setTimeoutInterval(0.3);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(errorKind(send(*URLSession::make(), request)), NetError::Kind::timeout);
    // Far more than 0.3 s to allow for a loaded machine, yet enough to show that the short limit
    // ended the request.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    URLSessionConfiguration configuration;
    configuration.timeoutIntervalForRequest = 0.3;
    EXPECT_EQ(errorKind(send(*URLSession::make(configuration), requestFor(server.url("/slow")))),
              NetError::Kind::timeout);
}

TEST_F(URLSessionTest, RefusedConnectionIsCannotConnect) {
    const auto url = "http://127.0.0.1:" + std::to_string(tests::closedPort()) + "/";
    EXPECT_EQ(errorKind(send(*URLSession::make(), requestFor(url))), NetError::Kind::cannotConnect);
}

// Only a request that got no connection is reported, once, with its URL, before its completion runs; an
// answer of any status, a refused request and a removed observer report nothing.
TEST_F(URLSessionTest, ARequestThatGetsNoConnectionIsReportedWithItsURLBeforeItCompletes) {
    struct Reports {
        std::mutex mutex;
        std::vector<std::string> urls;
    };
    auto reports = std::make_shared<Reports>();
    // Observers are registered apart from any session, so this one must be removed again or it
    // would go on recording. The lambda shares ownership of the list, which keeps it valid even if
    // a failed ASSERT leaves the test before the removal.
    const auto token = addConnectionFailureObserver([reports](const URL& url) {
        std::lock_guard lock(reports->mutex);
        reports->urls.push_back(url.absoluteString());
    });
    // Returns a copy made under the lock, so the caller can compare it while the observer may
    // still add to the list.
    const auto reported = [&] {
        std::lock_guard lock(reports->mutex);
        return reports->urls;
    };
    auto session = URLSession::make();
    const auto refused = "http://127.0.0.1:" + std::to_string(tests::closedPort()) + "/gone?x=1";
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {refused, {refused}},
        {server.url("/status/503"), {}},
        {server.url("/status/200"), {}},
        {"ftp://127.0.0.1/file", {}},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        {
            std::lock_guard lock(reports->mutex);
            reports->urls.clear();
        }
        auto seenAtCompletion = std::make_shared<std::vector<std::string>>();
        auto promise = std::make_shared<std::promise<void>>();
        // The list is copied inside the completion. Reading it only after the wait would also
        // accept a report that came after the completion.
        session->dataTask(requestFor(url), [&, seenAtCompletion, promise](Result<Response>) {
            *seenAtCompletion = reported();
            promise->set_value();
        });
        ASSERT_EQ(promise->get_future().wait_for(60s), std::future_status::ready);
        EXPECT_EQ(*seenAtCompletion, expected);
    }
    removeConnectionFailureObserver(token);
    {
        std::lock_guard lock(reports->mutex);
        reports->urls.clear();
    }
    // The request still fails as before; only the report is gone once the observer is removed.
    EXPECT_EQ(errorKind(send(*session, requestFor(refused))), NetError::Kind::cannotConnect);
    EXPECT_TRUE(reported().empty());
}

TEST_F(URLSessionTest, RequestsThatCannotBeSentFailOnTheCallbackQueue) {
    auto session = URLSession::make();
    auto headerInjection = requestFor(server.url("/echo"));
    // The line break would end this header and begin another, so the request is refused as a whole
    // instead of being sent with an altered value.
    headerInjection.setValue("1\r\nX-Injected: yes", "X-Value");
    auto badName = requestFor(server.url("/echo"));
    badName.setValue("1", "X Value");
    auto badMethod = requestFor(server.url("/echo"));
    // The space would shift the parts of the request line, making /other look like the target.
    badMethod.setHTTPMethod("GET /other");

    const std::pair<URLRequest, NetError::Kind> cases[] = {
        {requestFor("ftp://127.0.0.1/file"), NetError::Kind::invalidURL},
        {requestFor("file:///etc/passwd"), NetError::Kind::invalidURL},
        {headerInjection, NetError::Kind::invalidRequest},
        {badName, NetError::Kind::invalidRequest},
        {badMethod, NetError::Kind::invalidRequest},
    };
    for (const auto& [request, kind] : cases) {
        std::promise<std::thread::id> thread;
        std::promise<std::optional<NetError::Kind>> outcome;
        session->dataTask(request, [&](Result<Response> result) {
            thread.set_value(std::this_thread::get_id());
            outcome.set_value(errorKind(result));
        });
        // These requests are refused without any transfer, yet the completion must not run inside
        // dataTask on the calling thread. Callers can rely on one thread for successes and
        // failures alike.
        EXPECT_NE(thread.get_future().get(), std::this_thread::get_id());
        EXPECT_EQ(outcome.get_future().get(), kind) << request.url().absoluteString();
    }
}

TEST_F(URLSessionTest, CancelCompletesOnceWithCancelled) {
    auto session = URLSession::make();
    CompletionProbe probe;
    auto task = session->dataTask(requestFor(server.url("/slow")), probe.completion());
    // Waits until the server holds the request, so that the cancel meets a transfer in progress
    // and not one that has yet to start.
    ASSERT_TRUE(server.waitForSlowRequests(1));
    task->cancel();
    task->cancel();
    ASSERT_TRUE(probe.waitForCall());
    EXPECT_EQ(errorKind(*probe.first), NetError::Kind::cancelled);
    // Lets the server answer the cancelled request; the pause then gives a wrong second completion
    // time to show up in the count.
    server.openGate();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(probe.callCount(), 1);
}

TEST_F(URLSessionTest, CancelAfterCompletionChangesNothing) {
    auto session = URLSession::make();
    CompletionProbe probe;
    auto task = session->dataTask(requestFor(server.url("/status/200")), probe.completion());
    ASSERT_TRUE(probe.waitForCall());
    task->cancel();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(probe.callCount(), 1);
    EXPECT_TRUE(probe.first->isSuccess());
}

TEST_F(URLSessionTest, DestroyingTheSessionCancelsTasksInFlight) {
    auto session = URLSession::make();
    CompletionProbe probes[3];
    for (auto& probe : probes) session->dataTask(requestFor(server.url("/slow")), probe.completion());
    ASSERT_TRUE(server.waitForSlowRequests(3));
    // This is the only strong reference, so the destructor runs here. It blocks until the
    // cancelled completions have run, which is why the counts below are read without waiting.
    session.reset();
    for (auto& probe : probes) {
        // The destructor returned after every completion ran.
        EXPECT_EQ(probe.callCount(), 1);
        EXPECT_EQ(errorKind(*probe.first), NetError::Kind::cancelled);
    }
}

TEST_F(URLSessionTest, ACompletionMayStartAnotherRequest) {
    auto session = URLSession::make();
    std::promise<std::string> second;
    // A weak reference, because a strong one would let the completion share ownership of the very
    // session that runs it. The test holds the session until the second answer is in, so lock
    // succeeds.
    session->dataTask(requestFor(server.url("/redirect")), [&, weak = std::weak_ptr(session)](Result<Response>) {
        weak.lock()->dataTask(requestFor(server.url("/target")),
                              [&](Result<Response> result) { second.set_value(result.value().body); });
    });
    auto future = second.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(future.get(), "arrived");
}

TEST_F(URLSessionTest, ACompletionMayDropTheLastReferenceToItsSession) {
    auto session = URLSession::make();
    CompletionProbe slow;
    session->dataTask(requestFor(server.url("/slow")), slow.completion());
    ASSERT_TRUE(server.waitForSlowRequests(1));
    std::promise<void> dropped;
    // The lambda is mutable so that it can reset its own copy of the pointer.
    session->dataTask(requestFor(server.url("/target")), [&, owner = session](Result<Response>) mutable {
        owner.reset();  // the last reference: the session is destroyed here, on its own callback queue
        dropped.set_value();
    });
    session.reset();
    ASSERT_EQ(dropped.get_future().wait_for(10s), std::future_status::ready);
    // On its own callback queue the destructor cannot wait for that queue to finish, so the
    // cancelled completion may run after reset has returned. Hence the wait, unlike in the test
    // that destroys the session from outside.
    ASSERT_TRUE(slow.waitForCall());
    EXPECT_EQ(errorKind(*slow.first), NetError::Kind::cancelled);
}

TEST_F(URLSessionTest, CompletionsRunOneAtATimeOnOneSessionThread) {
    auto session = URLSession::make();
    constexpr int kRequests = 24;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> succeeded{0};
    std::promise<void> allDone;
    std::atomic<int> remaining{kRequests};
    for (int i = 0; i < kRequests; ++i) {
        session->dataTask(requestFor(server.url("/status/200")), [&](Result<Response> result) {
            // The counter is above zero only while another completion is between this line and its
            // decrement; the sleep of 2 ms widens that window so an overlap would be seen.
            if (running.fetch_add(1) != 0) ++overlaps;
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(2ms);
            if (result.isSuccess()) ++succeeded;
            running.fetch_sub(1);
            // The completion that takes the count from 1 to 0 is the last. This comes after all
            // other updates, so the test thread can read the set of threads without the mutex once
            // the future is ready.
            if (remaining.fetch_sub(1) == 1) allDone.set_value();
        });
    }
    ASSERT_EQ(allDone.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_EQ(succeeded.load(), kRequests);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// A plain HTTP server on 127.0.0.1 that answers the first request of each connection with 200 "ok" and
// keeps the connection; when the head of a second request arrives on it, it resets the connection: a
// kept connection that the server dropped while the client was still sending on it.
class ResettingKeptConnectionServer {
public:
    ResettingKeptConnectionServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which makes bind pick a free one; getsockname below reads back
        // which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the listener is ready and the members that serve uses are set.
        thread_ = std::thread([this] { serve(); });
    }
    // The shutdown wakes the accept that serve is blocked in, which ends its loop. The join then
    // also waits for the handlers, so clients must have closed their connections before this runs.
    ~ResettingKeptConnectionServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    ResettingKeptConnectionServer(const ResettingKeptConnectionServer&) = delete;
    ResettingKeptConnectionServer& operator=(const ResettingKeptConnectionServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/kept"; }
    int connections() const { return connections_.load(); }

private:
    // Reads up to the end of a request's head; false when the peer closed first.
    static bool readHead(int connection) {
        std::string received;
        char buffer[4096];
        // The whole text is searched after every read, because the blank line that ends a head may
        // be split between two reads. Bytes of a body that came along are dropped with the buffer.
        while (received.find("\r\n\r\n") == std::string::npos) {
            const auto count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0) return false;
            received.append(buffer, static_cast<std::size_t>(count));
        }
        return true;
    }

    static void answer(int connection) {
        if (readHead(connection)) {
            const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
            ::send(connection, ok.data(), ok.size(), MSG_NOSIGNAL);
            // On the connection used for the repeat, this call drains the rest of the large body:
            // a run of x holds no blank line, so it reads on until the client closes and returns
            // false.
            if (readHead(connection)) {
                // Lingering switched on with a time of 0 makes close send a reset instead of an
                // orderly end, dropping data still under way.
                const linger reset{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
        }
        ::close(connection);
    }

    void serve() {
        std::vector<std::thread> handlers;
        for (int connection; (connection = ::accept(listener_, nullptr, nullptr)) >= 0;) {
            // Counted at accept, before any byte is read. Atomic, as the test thread reads it
            // while this loop runs.
            ++connections_;
            handlers.emplace_back(answer, connection);
        }
        for (auto& handler : handlers) handler.join();
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

TEST(URLSessionKeptConnectionTest, ARepeatableRequestWhoseKeptConnectionIsResetIsAnsweredOnAFreshConnection) {
    const std::string body(8 << 20, 'x');  // still being sent when the reset arrives
    // HTTP defines both methods as idempotent, so a client may send them again without knowing
    // whether the first attempt took effect.
    for (const std::string method : {"PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        // Declared before the session so that it is destroyed after it: the session's end closes
        // the client side, without which the server's destructor would wait for its handlers
        // forever.
        ResettingKeptConnectionServer server;
        auto session = URLSession::make(URLSessionConfiguration{});
        // Opens the connection that the session then keeps for the large request.
        ASSERT_TRUE(send(*session, requestFor(server.url())).isSuccess());
        auto request = requestFor(server.url());
        request.setHTTPMethod(method);
        request.setHTTPBody(body);
        const auto result = send(*session, std::move(request));
        ASSERT_TRUE(result.isSuccess()) << result.error()->description();
        EXPECT_EQ(result.value().body, "ok");
        // One connection for the first request and its reset successor, one for the repeat. A
        // count of 1 would mean the reset was never met, 3 that the repeat was made twice.
        EXPECT_EQ(server.connections(), 2);
    }
}

// Keeps eight chains of HTTPS requests on a session that is never destroyed (as a shared client is) to a
// listener that drops each connection, so its transfer thread is always setting up TLS, and exits the
// process in the middle of that.
[[noreturn]] void exitWhileALeftSessionOpensTLSConnections() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 128) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::_Exit(3);
    std::thread([listener] {
        for (;;) {
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection >= 0) ::close(connection);
        }
    }).detach();
    const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    // The pointer itself is on the heap and is never deleted, so no destructor ends the session
    // when the process exits.
    auto* session = new std::shared_ptr<URLSession>(URLSession::make());
    // Also left on the heap: the lambda calls itself through this pointer, so each completion,
    // whatever its result, starts the next request of its chain.
    auto* next = new std::function<void()>;
    *next = [session, next, url] { (*session)->dataTask(requestFor(url), [next](auto) { (*next)(); }); };
    for (int chain = 0; chain < 8; ++chain) (*next)();
    std::this_thread::sleep_for(300ms);
    // Unlike _Exit, this runs exit handlers and the destructors of static objects while the
    // session's threads are still at work, which is the situation under test.
    std::exit(0);
}

TEST(URLSessionExitTest, TheProcessExitsCleanlyWhileALeftSessionOpensTLSConnections) {
    // In this style the child starts the test program afresh and runs only this test, rather than
    // continuing from a fork of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileALeftSessionOpensTLSConnections(), ::testing::ExitedWithCode(0), "");
}

// A body is held to the session's limit as it arrives, decoded: a declared length over it, a chunked body
// that grows past it and a gzip body that inflates past it all fail; bodies up to the limit arrive whole.
TEST_F(URLSessionTest, BodiesLongerThanTheLimitAfterDecodingFailAsTooLarge) {
    URLSessionConfiguration configuration;
    // The limit is inclusive, so each pair of paths sits on both sides of it: 1000 bytes pass and
    // 1001 fail. The zeros shrink to far less than that in gzip, so only a count of decoded bytes
    // can refuse them.
    configuration.maximumResponseBodyBytes = 1000;
    auto session = URLSession::make(configuration);
    const struct {
        const char* path;
        std::optional<std::string> body;  // none: fails as too large
    } cases[] = {
        {"/bytes/1000", std::string(1000, 'x')},
        {"/bytes/1001", std::nullopt},
        {"/stream/1000", std::string(1000, 'x')},
        {"/stream/1001", std::nullopt},
        {"/gzip-zeros/1000", std::string(1000, '\0')},
        {"/gzip-zeros/1001", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = send(*session, requestFor(server.url(c.path)));
        if (c.body) {
            ASSERT_TRUE(result.isSuccess());
            EXPECT_EQ(result.value().body, *c.body);
        } else {
            EXPECT_EQ(errorKind(result), NetError::Kind::responseTooLarge);
            EXPECT_NE(result.error()->description().find("Response too large"), std::string::npos);
        }
    }
    // The session goes on after a refused body.
    EXPECT_TRUE(send(*session, requestFor(server.url("/target"))).isSuccess());
}

// About 1 MB of gzip that inflates to 1 GiB fails once the decoded body passes the limit, without the
// memory for the rest: under the default limit, and flat under a small one.
TEST_F(URLSessionTest, AGzipBombFailsQuicklyWithoutHoldingWhatItInflatesTo) {
    const auto bomb = server.url("/gzip-zeros/" + std::to_string(std::uint64_t(1) << 30));
    URLSessionConfiguration small;
    small.maximumResponseBodyBytes = 1 << 20;
    // The growth allowed for the small limit is 24 MiB: well above the 1 MiB that may be kept, and
    // far below the 1024 MiB of the inflated body.
    const struct {
        const char* what;
        URLSessionConfiguration configuration;
        std::int64_t maximumGrowth;
    } cases[] = {
        // The whole inflated body would be 1 GiB; the bound leaves room for a sanitizer's shadow memory.
        {"the default limit", URLSessionConfiguration{},
         8 * std::int64_t(URLSessionConfiguration::kDefaultMaximumResponseBodyBytes)},
        {"a limit of 1 MiB", small, 24 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto session = URLSession::make(c.configuration);
        std::optional<Result<Response>> result;
        // The session is made before the measurement, so only what the transfer itself needs is
        // counted.
        const auto growth = testsupport::peakResidentGrowth([&] { result = send(*session, requestFor(bomb)); });
        EXPECT_EQ(errorKind(*result), NetError::Kind::responseTooLarge);
        EXPECT_LT(growth, c.maximumGrowth);
    }
}

TEST(NetErrorTest, DescriptionsAreFixedAndDistinct) {
    std::set<std::string> seen;
    // The kinds are listed by hand, so a new one is checked only once it is added here. The second
    // argument is the same for all, so a difference between descriptions has to come from the
    // kind.
    for (auto kind : {NetError::Kind::timeout, NetError::Kind::cannotConnect, NetError::Kind::tls,
                      NetError::Kind::cancelled, NetError::Kind::invalidURL, NetError::Kind::invalidRequest,
                      NetError::Kind::tooManyRedirects, NetError::Kind::invalidTrustAnchor,
                      NetError::Kind::responseTooLarge, NetError::Kind::other}) {
        NetError error(kind, 7);
        EXPECT_EQ(std::string(error.what()), error.description());
        EXPECT_TRUE(seen.insert(error.description()).second) << error.description();
    }
}

}  // namespace
}  // namespace platform::net
