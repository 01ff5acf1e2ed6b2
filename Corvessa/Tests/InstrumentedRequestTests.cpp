/*
 * Checks that the instrumented wrappers around a host app and a network adapter add tracing
 * headers to a request and record its exchange as one "Http" activity. The request tests build an
 * in-memory session and a scripted target, wrap the target, send through the wrapper and then
 * compare what the target received, what the caller's callback got and what the session holds. The
 * scripted targets answer inside sendRequest itself, so results can be read straight after the
 * call with no waiting. A further test covers the host calls that are simply forwarded.
 */
#include "Corvessa/Instrumentation/InstrumentedHostApp.h"
#include "Corvessa/Instrumentation/InstrumentedNetworkAdapter.h"
#include "TestSupport/Host/InMemoryKeyValueStore.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using outside::observability::InMemoryInstrumentedSession;
using outside::observability::InstrumentationContext;
using platform::foundation::HTTPURLResponse;
using platform::foundation::URL;
using platform::foundation::URLRequest;

// Answers every request at once with the scripted answer and keeps what it was sent.
class ScriptedHost : public HostApp {
public:
    std::vector<WorkerPlugin> workerPlugins() const override { return {}; }
    void invalidateModule(const std::string& name) override { invalidated.push_back(name); }
    bool isNetworkAvailable() const override { return false; }
    std::shared_ptr<KeyValueStore> cache(const std::string& storeID) override {
        // The one store ID that throws, which lets a test see that a host exception passes through
        // the wrapper. Other IDs get a new store that reports the ID it was asked for.
        if (storeID == "missing") throw platform::foundation::GenericError("no store");
        return std::make_shared<testing::InMemoryKeyValueStore>(storeID);
    }
    void sendRequest(const URLRequest& request, std::shared_ptr<const InstrumentationContext> context,
                     SendCompletion completion) override {
        // Request and context are kept before the completion runs, so a callback could already
        // inspect them. The completion has finished by the time this method returns.
        sent.push_back(request);
        contexts.push_back(context);
        completion(data, response, error);
    }
    void logMessage(const std::string& message, LogLevel) override { logged.push_back(message); }
    void onIdle(double timestamp) override { idle = timestamp; }

    // The scripted answer, set by a test before it sends. What a test leaves unset reaches the
    // completion as empty, which is how a failure without an HTTP response is played.
    std::optional<platform::foundation::Data> data;
    std::optional<HTTPURLResponse> response;
    platform::foundation::ErrorPtr error;
    std::vector<URLRequest> sent;
    std::vector<std::shared_ptr<const InstrumentationContext>> contexts;
    std::vector<std::string> invalidated, logged;
    double idle = 0;
};

class ScriptedAdapter : public dastrel::NetworkAdapter {
public:
    std::string sendRequest(const dastrel::Request& request, ResponseHandler onResponse,
                            ErrorHandler onError) override {
        sent.push_back(request);
        // Exactly one handler runs, and it runs before the token is returned, so the caller hears
        // of the answer before it holds a token.
        if (error) {
            onError(*error);
        } else {
            onResponse(response);
        }
        return "token-7";
    }
    void cancelRequest(const std::string& token) override { cancelled.push_back(token); }

    // Used whenever no error is set. The body "created" is seven bytes long, hence the recorded
    // responseBodySize of "7".
    dastrel::Response response{201, {}, std::string("created")};
    std::optional<dastrel::NetworkError> error;
    std::vector<dastrel::Request> sent;
    std::vector<std::string> cancelled;
};

// The single activity's steps and its final message.
struct Recorded {
    InMemoryInstrumentedSession::ActivityRecord activity;
    platform::foundation::JSON message;
};

// Takes the message from the step just before the closing "stop": with the steps error, message,
// stop the size is 3 and index 1 is read. The checks are EXPECTs because gtest's ASSERT macros
// need a function returning void; an empty activity list still ends the test, since at(0) throws.
Recorded onlyActivity(const InMemoryInstrumentedSession& session) {
    auto activities = session.activities();
    EXPECT_EQ(activities.size(), 1u);
    auto activity = activities.at(0);
    EXPECT_EQ(activity.name, "Http");
    EXPECT_GE(activity.steps.size(), 2u);
    EXPECT_EQ(activity.steps.back().kind, "stop");
    return {activity, activity.steps.at(activity.steps.size() - 2).detail};
}

TEST(InstrumentedHostAppTest, RecordsTheExchangeAndAppendsTracingHeaders) {
    auto session = InMemoryInstrumentedSession::make();
    auto host = std::make_shared<ScriptedHost>();
    host->data = std::string("12345");
    host->response = HTTPURLResponse(URL::fromString("https://h/a").value(), 200, {});
    InstrumentedHostApp instrumented(host, session);

    URLRequest request(URL::fromString("https://h/a/b?sig=secret").value());
    request.setHTTPMethod("POST");
    request.setHTTPBody(std::string("abc"));
    // A value set by the caller shows that the host wrapper appends and does not overwrite:
    // "caller" plus the parent's "trace-1" becomes "caller, trace-1".
    request.setValue("caller", "X-Trace-Id");
    auto parent = std::make_shared<const InstrumentationContext>(InstrumentationContext{"trace-1", "activity-1"});
    int calls = 0;
    instrumented.sendRequest(request, parent, [&](auto data, auto response, auto error) {
        ++calls;
        EXPECT_EQ(data, "12345");
        EXPECT_EQ(response->statusCode(), 200);
        EXPECT_FALSE(error);
        // The activity has stopped before the caller hears of the answer.
        EXPECT_TRUE(session->activities().at(0).stopped);
    });
    EXPECT_EQ(calls, 1);
    // Fatal on a mismatch, because the next lines index the first element.
    ASSERT_EQ(host->sent.size(), 1u);
    EXPECT_EQ(host->sent[0].value("X-Trace-Id"), "caller, trace-1");
    // Compares pointers, so the host must receive the very context object the caller passed in.
    EXPECT_EQ(host->contexts[0], parent);

    auto [activity, message] = onlyActivity(*session);
    EXPECT_EQ(activity.parent, parent);
    // The query is hidden in the recorded URL, yet queryLength below still measures the real one:
    // "sig=secret" is 10 characters, without the question mark.
    EXPECT_EQ(message["url"], "https://h/a/b?<redacted>");
    EXPECT_EQ(message["method"], "POST");
    // Body sizes are recorded as texts, while the status code and query length are numbers.
    EXPECT_EQ(message["requestBodySize"], "3");
    EXPECT_EQ(message["statusCode"], 200);
    EXPECT_EQ(message["responseBodySize"], "5");
    EXPECT_EQ(message["queryLength"], 10);
}

TEST(InstrumentedHostAppTest, ErrorWithoutHTTPResponseIsRecordedBeforeTheStop) {
    auto session = InMemoryInstrumentedSession::make();
    auto host = std::make_shared<ScriptedHost>();
    host->error = platform::foundation::makeError(platform::foundation::GenericError("offline"));
    InstrumentedHostApp instrumented(host, session);
    platform::foundation::ErrorPtr received;
    instrumented.sendRequest(URLRequest(URL::fromString("https://h/").value()), nullptr,
                             [&](auto, auto, auto error) { received = error; });
    EXPECT_EQ(received, host->error);
    auto [activity, message] = onlyActivity(*session);
    // The steps run error, message, stop. The message is still written after a failure, with
    // status 0 and size "0" filling in for the absent response.
    EXPECT_EQ(activity.steps.at(0).kind, "error");
    EXPECT_EQ(activity.steps.at(0).detail, "offline");
    EXPECT_EQ(message["statusCode"], 0);
    EXPECT_EQ(message["responseBodySize"], "0");
    EXPECT_EQ(message["queryLength"], 0);
}

TEST(InstrumentedHostAppTest, ForwardsTheOtherRequirements) {
    auto host = std::make_shared<ScriptedHost>();
    InstrumentedHostApp instrumented(host, InMemoryInstrumentedSession::make());
    instrumented.invalidateModule("app/x");
    instrumented.logMessage("line", LogLevel::info);
    instrumented.onIdle(12.5);
    EXPECT_FALSE(instrumented.isNetworkAvailable());
    EXPECT_EQ(instrumented.cache("Module_Cache1")->storeID(), "Module_Cache1");
    // The exception thrown by the host's cache reaches the wrapper's caller.
    EXPECT_THROW(instrumented.cache("missing"), platform::foundation::Error);
    EXPECT_EQ(host->invalidated, std::vector<std::string>{"app/x"});
    EXPECT_EQ(host->logged, std::vector<std::string>{"line"});
    EXPECT_EQ(host->idle, 12.5);
}

TEST(InstrumentedNetworkAdapterTest, RecordsTheRequestAndReplacesTracingHeaders) {
    auto session = InMemoryInstrumentedSession::make();
    auto target = std::make_shared<ScriptedAdapter>();
    InstrumentedNetworkAdapter adapter(session, target);
    dastrel::Request request(dastrel::HTTPMethod::PATCH, std::nullopt, "/services/data/v58.0/x?q=ab", {},
                             {{"X-Trace-Id", "caller"}}, std::nullopt, std::string("bytes"), std::nullopt,
                             std::nullopt);
    // The first and third values feed the tracing data: "root-1" goes into the header, and
    // together with "trace-9" it forms the activity's parent.
    request.observabilityContext = dastrel::ObservabilityContext{"root-1", true, "trace-9"};
    int responses = 0;
    auto token = adapter.sendRequest(
        request,
        [&](const dastrel::Response& response) {
            ++responses;
            EXPECT_EQ(response.status, 201);
        },
        [](const dastrel::NetworkError&) { FAIL(); });
    EXPECT_EQ(token, "token-7");
    EXPECT_EQ(responses, 1);
    adapter.cancelRequest(token);
    EXPECT_EQ(target->cancelled, std::vector<std::string>{"token-7"});
    ASSERT_EQ(target->sent.size(), 1u);
    // The adapter wrapper replaces the header, so "caller" is gone. The host wrapper would have
    // joined both values.
    EXPECT_EQ(target->sent[0].headers.at("X-Trace-Id"), "root-1");

    auto [activity, message] = onlyActivity(*session);
    ASSERT_TRUE(activity.parent);
    // Compared by value, because this parent is built from the request's observability context and
    // is not an object the test passed in.
    EXPECT_EQ(*activity.parent, (InstrumentationContext{"root-1", "trace-9"}));
    // Here the query stays readable in the recorded URL, unlike with the host wrapper; "q=ab"
    // gives the length 4.
    EXPECT_EQ(message["url"], "/services/data/v58.0/x?q=ab");
    EXPECT_EQ(message["method"], "PATCH");
    EXPECT_EQ(message["requestBodySize"], "0");  // only a byte body
    EXPECT_EQ(message["queryLength"], 4);
    EXPECT_EQ(message["statusCode"], 201);
    EXPECT_EQ(message["responseBodySize"], "7");
}

TEST(InstrumentedNetworkAdapterTest, ErrorIsRecordedThenStoppedThenReported) {
    auto session = InMemoryInstrumentedSession::make();
    auto target = std::make_shared<ScriptedAdapter>();
    target->error = dastrel::NetworkError(dastrel::NetworkErrorType::timeout, "too slow");
    InstrumentedNetworkAdapter adapter(session, target);
    dastrel::Request request;
    request.path = "/plain";
    // The size counts UTF-8 bytes, not characters: "é" takes two bytes, so five characters are
    // recorded as "6".
    request.body = "héllo";
    std::optional<dastrel::NetworkError> received;
    adapter.sendRequest(
        request, [](const dastrel::Response&) { FAIL(); },
        [&](const dastrel::NetworkError& error) { received = error; });
    EXPECT_EQ(received, target->error);
    auto [activity, message] = onlyActivity(*session);
    // A request without an observability context yields an activity without a parent.
    EXPECT_FALSE(activity.parent);
    EXPECT_EQ(activity.steps.at(0).kind, "error");
    EXPECT_EQ(message["requestBodySize"], "6");
    EXPECT_EQ(message["queryLength"], 0);
    EXPECT_EQ(message["statusCode"], 0);
}

}  // namespace
}  // namespace corvessa
