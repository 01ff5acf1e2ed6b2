/*
 * Checks the network records and the plugin that passes script requests to a native network
 * adapter. The record tests fix which JSON decodes and what text comes out. The plugin tests send
 * requests through a test connection or a real script context, then use the recording adapter to
 * look at what was passed on and to answer by hand through its onResponse and onError. A request
 * is answered once; waiting results go out by priority; and a POST whose body describes a complete
 * form is rebuilt as multipart bytes before it reaches the adapter.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapterPlugin.h"
#include "Dastrel/Sources/SqliteStore/StoreLog.h"
#include "Dastrel/Tests/NetworkTestSupport.h"
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Cumulex/RecordingCallback.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <limits>

namespace dastrel {
namespace {

using outside::cumulex::CallbackChannel;
using outside::cumulex::RecordingCallback;
using outside::cumulex::TestConnection;
using platform::foundation::JSON;
using platform::script::ScriptContext;
using platform::script::ScriptValue;

// --- Records ---

TEST(NetworkRecordsTest, RequestDecodingIsStrict) {
    struct Case {
        const char* json;
        bool decodes;
    };
    // Unknown keys and a null priority are accepted. The rest fail on one point each: no
    // queryParams, no headers, a lower-case method, an unknown priority, a number as a query
    // value, a list of pairs where an object is needed, and 300, which does not fit in a byte.
    const Case cases[] = {
        {R"({"method": "GET", "path": "/a", "queryParams": {}, "headers": {}})", true},
        {R"({"method": "GET", "path": "/a", "queryParams": {}, "headers": {}, "priority": null, "x": 1})", true},
        {R"({"method": "POST", "path": "/a", "headers": {}, "body": "{}"})", false},
        {R"({"method": "POST", "path": "/a", "queryParams": {}, "body": "{}"})", false},
        {R"({"method": "get", "path": "/a", "queryParams": {}, "headers": {}})", false},
        {R"({"method": "GET", "path": "/a", "queryParams": {}, "headers": {}, "priority": "urgent"})", false},
        {R"({"method": "GET", "path": "/a", "queryParams": {"n": 1}, "headers": {}})", false},
        {R"({"method": "GET", "path": "/a", "queryParams": [["k", "v"]], "headers": {}})", false},
        {R"({"method": "GET", "path": "/a", "queryParams": {}, "headers": {}, "bodyData": [1, 300]})", false},
    };
    for (const auto& testCase : cases) {
        auto json = JSON::parse(testCase.json);
        if (testCase.decodes) {
            EXPECT_NO_THROW(json.get<Request>()) << testCase.json;
        } else {
            EXPECT_THROW(json.get<Request>(), JSON::exception) << testCase.json;
        }
    }
    // Decoding without a throw is not enough: the null must also read as no priority.
    auto request = JSON::parse(R"({"method": "GET", "path": "/a", "queryParams": {}, "headers": {}, "priority": null})")
                       .get<Request>();
    EXPECT_FALSE(request.priority);
}

TEST(NetworkRecordsTest, EncodingLeavesOutAbsentFieldsExceptTheResponseBody) {
    // The explicit length of 2 keeps the leading zero byte, which would otherwise end the string
    // at once. The bytes come out as the numbers 0 and 255, not as text.
    Request made(HTTPMethod::PATCH, std::nullopt, "/p", {}, {{"h", "v"}}, std::nullopt, std::string("\x00\xFF", 2), "B",
                 std::nullopt);
    EXPECT_EQ(JSON(made), JSON::parse(R"({"method": "PATCH", "path": "/p", "queryParams": {}, "headers": {"h": "v"},
                                          "bodyData": [0, 255], "boundary": "B"})"));

    auto traced = JSON::parse(R"({"method": "GET", "path": "/", "queryParams": {}, "headers": {},
                                  "observabilityContext": {"traceId": "t"}})");
    EXPECT_EQ(JSON(traced.get<Request>()), traced);

    // The exception: an absent response body is written as null, and null reads back as absent.
    auto response = JSON(Response(204, {}, std::nullopt));
    EXPECT_EQ(response, JSON::parse(R"({"status": 204, "headers": {}, "body": null})"));
    EXPECT_FALSE(response.get<Response>().body);

    EXPECT_EQ(JSON(NetworkError(NetworkErrorType::unspecified, std::nullopt)),
              JSON::parse(R"({"type": "unspecified"})"));
    EXPECT_EQ(JSON::parse(R"({"type": "timeout", "message": "slow", "x": 1})").get<NetworkError>(),
              NetworkError(NetworkErrorType::timeout, "slow"));
}

// The response's own text writer and the coded value written out give the same text, byte for byte,
// for every kind of body and header: escapes, controls, invalid UTF-8 and key order included.
TEST(NetworkRecordsTest, ResponseTextIsTheCodedValuesText) {
    // Adds up to about 700,000 bytes, with quotes and backslashes throughout, so the writer must
    // escape again and again across a long body.
    const std::string records = [] {
        std::string text = "{\"results\":[";
        for (int i = 0; i < 20000; ++i) text += (i ? "," : "") + std::string(R"({"id":"001","name":"a \"b\" \\ c"})");
        return text + "]}";
    }();
    // The invalid UTF-8 row holds a lone 0xFF, a three-byte sequence cut short, an overlong form,
    // an encoded surrogate and a value above U+10FFFF. The controls row gives its length, 13, and
    // adds the zero byte separately. Header names are listed unsorted and in mixed case, so a
    // difference in ordering would show.
    const std::vector<std::pair<const char*, Response>> cases = {
        {"no body", Response(204, {}, std::nullopt)},
        {"empty body", Response(200, {}, std::string())},
        {"quotes and backslashes", Response(200, {}, std::string(R"({"a":"x\"y\\z/"})"))},
        {"controls", Response(200, {}, std::string("l1\nl2\tt\r\b\f\x01\x1f\x7f", 13) + std::string(1, '\0') + "end")},
        {"invalid UTF-8", Response(200, {}, std::string("a\xFF b\xE2\x82 c\xC0\xAF d\xED\xA0\x80 e\xF4\x90\x80\x80"))},
        {"multibyte", Response(200, {}, std::string("\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x80\xA8"))},
        {"headers", Response(301, {{"b", "2"}, {"Content-Type", "application/json"}, {"a", "x\"\\y"}, {"Z", "\n"}},
                             std::string("x"))},
        {"invalid UTF-8 in headers", Response(200, {{"k\xFF", "v\xC3"}, {"e\xC3\xA9", ""}}, std::nullopt)},
        {"negative status", Response(-1, {}, std::nullopt)},
        {"largest status", Response(std::numeric_limits<int>::max(), {}, std::nullopt)},
        {"large body", Response(200, {{"Content-Type", "application/json"}}, records)},
    };
    for (const auto& [name, response] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(toJSONText(response), platform::foundation::toJSONString(JSON(response)));
    }
}

// --- Plugin ---

class NetworkAdapterPluginTest : public ::testing::Test {
protected:
    // Members are initialised in this order, so the adapter and the store exist before the plugin
    // that takes them. The tests keep both pointers to fill the store and read the adapter while
    // the plugin uses them.
    std::shared_ptr<testing::RecordingNetworkAdapter> adapter = std::make_shared<testing::RecordingNetworkAdapter>();
    std::shared_ptr<testing::InMemoryBinaryStore> store = std::make_shared<testing::InMemoryBinaryStore>();
    std::shared_ptr<NetworkAdapterPlugin> plugin = NetworkAdapterPlugin::make(adapter, store);
};

// A callback channel whose first call blocks until the test opens the gate, so that later results
// queue up behind a running delivery.
class GatedChannel : public CallbackChannel {
public:
    void send(std::optional<JSON> value) override {
        std::unique_lock lock(mutex_);
        values_.push_back(value ? *value : JSON());
        // Values are not removed, so the size is 1 in the first call alone. That matters because
        // setting the promise a second time would throw.
        if (values_.size() == 1) {
            entered_.set_value();
            // Waiting releases the mutex, so open and waitForValues can take it while this call is
            // held. The time limit keeps a failed test from blocking the delivery for good.
            changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
        }
        changed_.notify_all();
    }
    void waitUntilFirstCallRuns() { ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready); }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<JSON> waitForValues(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return values_.size() >= count; });
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<JSON> values_;
    bool open_ = false;
    std::promise<void> entered_;

public:
    // Must stay declared after the promise it is taken from, because members are initialised in
    // declaration order.
    std::future<void> entered = entered_.get_future();
};

JSON getRequest(const char* priority) {
    JSON request = {{"method", "GET"}, {"path", "/"}, {"queryParams", JSON::object()}, {"headers", JSON::object()}};
    // A null pointer leaves the key out altogether, which is the case of a request with no
    // priority.
    if (priority) request["priority"] = priority;
    return request;
}

TEST_F(NetworkAdapterPluginTest, WaitingResultsAreDeliveredHighestPriorityFirst) {
    TestConnection connection(*plugin);
    // All four requests share one channel, so the order of its values is the order of delivery.
    auto channel = std::make_shared<GatedChannel>();
    auto onError = RecordingCallback::make();
    // The cast gives all items the type const char*; a bare nullptr would stop the list's type
    // from being deduced.
    for (const char* priority : {"normal", "background", static_cast<const char*>(nullptr), "high"}) {
        connection.invoke("sendRequest", {getRequest(priority), channel, onError});
    }
    ASSERT_EQ(adapter->sentCount(), 4u);
    adapter->sent(0).onResponse(Response(200, {}, "first"));
    // From here the first delivery is held inside send, so the next three results pile up behind
    // it. Without this wait they might go out one by one as they came, and priority would not
    // show.
    channel->waitUntilFirstCallRuns();
    adapter->sent(1).onResponse(Response(200, {}, "background"));
    adapter->sent(2).onResponse(Response(200, {}, "absent"));
    adapter->sent(3).onResponse(Response(200, {}, "high"));
    channel->open();

    auto values = channel->waitForValues(4);
    std::vector<std::string> bodies;
    for (const auto& value : values) bodies.push_back(value["body"].get<std::string>());
    // They were answered as background, absent, high. A request without a priority goes after high
    // and before background.
    EXPECT_EQ(bodies, (std::vector<std::string>{"first", "high", "absent", "background"}));
    EXPECT_EQ(onError->callCount(), 0u);
}

TEST_F(NetworkAdapterPluginTest, EachRequestIsAnsweredOnceAndCancelGoesToTheAdapter) {
    TestConnection connection(*plugin);
    auto onResponse = RecordingCallback::make();
    auto onError = RecordingCallback::make();
    auto token = connection.invoke("sendRequest", {getRequest(nullptr), onResponse, onError});
    EXPECT_EQ(token, JSON("token-1"));

    // Three answers for one request: only the first, the timeout, may reach the caller.
    adapter->sent(0).onError(NetworkError(NetworkErrorType::timeout, std::nullopt));
    adapter->sent(0).onResponse(Response(200, {}, "late"));
    adapter->sent(0).onError(NetworkError(NetworkErrorType::unspecified, "again"));
    ASSERT_TRUE(onError->waitForCalls());
    // A later request's delivery runs after any stray one would have.
    auto laterResponse = RecordingCallback::make();
    connection.invoke("sendRequest", {getRequest(nullptr), laterResponse, RecordingCallback::make()});
    adapter->sent(1).onResponse(Response(200, {}, std::nullopt));
    ASSERT_TRUE(laterResponse->waitForCalls());
    EXPECT_EQ(onError->values(), (std::vector<std::optional<JSON>>{JSON::parse(R"({"type": "timeout"})")}));
    EXPECT_EQ(onResponse->callCount(), 0u);

    // The plugin does not check the token against its own requests; even an unknown one is passed
    // on.
    connection.invoke("cancelRequest", {"unknown-token"});
    EXPECT_EQ(adapter->cancelled(), (std::vector<std::string>{"unknown-token"}));
}

TEST_F(NetworkAdapterPluginTest, RequestsThatAreNotCompleteFormsGoUnchanged) {
    store->put("https://dastrelbinarystore/1", "bytes");
    const std::string form =
        R"({"namedEntries": [{"name": "f", "value": {"handle": "https://dastrelbinarystore/1", "name": "a", "type": "T"}}]})";
    struct Case {
        const char* name;
        const char* method;
        std::string body;
        bool logs;
    };
    // A PUT is left alone even with a complete form. The word namedEntries in a text value, a body
    // that is not JSON and an empty form are passed on quietly, while a form that has entries but
    // cannot be built, for want of its file or because of a line break in the type, goes out
    // unchanged and is logged.
    const Case cases[] = {
        {"PUT", "PUT", form, false},
        {"word inside a text value", "POST", R"({"note": "namedEntries"})", false},
        {"no JSON", "POST", "namedEntries=1", false},
        {"empty form", "POST", R"({"namedEntries": []})", false},
        {"missing file", "POST",
         R"({"namedEntries": [{"name": "f", "value": {"handle": "https://dastrelbinarystore/none", "name": "a", "type": "T"}}]})",
         true},
        {"line break in MIME type", "POST",
         R"({"namedEntries": [{"name": "f", "value": {"handle": "https://dastrelbinarystore/1", "name": "a", "type": "T\r\nX: 1"}}]})",
         true},
    };
    std::vector<std::string> logged;
    std::mutex logMutex;
    // The sink refers to local variables, so it has to be removed before this test returns.
    StoreLog::setSink([&](const StoreLog::Entry& entry) {
        std::lock_guard lock(logMutex);
        logged.push_back(entry.name);
    });
    TestConnection connection(*plugin);
    // The index also picks the request in the adapter's list, which works because each case sends
    // exactly one.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& testCase = cases[i];
        {
            std::lock_guard lock(logMutex);
            logged.clear();
        }
        // The host is set because a rebuild would drop it, so comparing the whole JSON shows up an
        // unwanted rebuild.
        JSON request = {{"method", testCase.method},     {"path", "/upload"},         {"host", "h"},
                        {"queryParams", JSON::object()}, {"headers", JSON::object()}, {"body", testCase.body}};
        connection.invoke("sendRequest", {request, RecordingCallback::make(), RecordingCallback::make()});
        auto sent = adapter->sent(i).request;
        EXPECT_EQ(JSON(sent), request) << testCase.name;
        std::lock_guard lock(logMutex);
        EXPECT_EQ(logged, testCase.logs ? std::vector<std::string>{"Unable to create a multipart form request"}
                                        : std::vector<std::string>{})
            << testCase.name;
    }
    StoreLog::setSink({});
}

TEST_F(NetworkAdapterPluginTest, EachRebuildHasItsOwnBoundary) {
    store->put("https://dastrelbinarystore/1", "bytes");
    TestConnection connection(*plugin);
    // Two identical requests, so a differing boundary can come only from the rebuild itself.
    JSON request = {{"method", "POST"},
                    {"path", "/"},
                    {"queryParams", JSON::object()},
                    {"headers", JSON::object()},
                    {"body", R"({"namedEntries": [{"name": "t", "value": "v"}]})"}};
    connection.invoke("sendRequest", {request, RecordingCallback::make(), RecordingCallback::make()});
    connection.invoke("sendRequest", {request, RecordingCallback::make(), RecordingCallback::make()});
    auto first = adapter->sent(0).request.boundary;
    auto second = adapter->sent(1).request.boundary;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 36u);
    EXPECT_NE(*first, *second);
}

// Script in a real worker context sends a form upload and hears the answers.
TEST_F(NetworkAdapterPluginTest, ScriptUploadsAFormAsMultipartBytesFromTheBinaryStore) {
    store->put("https://dastrelbinarystore/photo", std::string("\xFF\xD8\x00\x01", 4));
    auto context = ScriptContext::create("test.network-worker");
    auto bridge = outside::cumulex::BridgeBuilder::createBridge(context, {plugin});
    auto reports = RecordingCallback::make();
    context->queue()->sync([&] {
        context->globalObject().setProperty(
            "report", ScriptValue::makeFunction(*context, "report", [reports](const std::vector<ScriptValue>& args) {
                reports->send(args.empty() ? std::nullopt : args[0].toJSON());
                return ScriptValue();
            }));
        // The photo is listed before the title to show that the text part is moved to the front.
        // The token is reported as soon as sendRequest returns; the two arrow functions run later,
        // once the adapter answers.
        context->evaluate(R"(
            const net = __cumulex.plugins.DastrelNetworkAdapter;
            const body = JSON.stringify({namedEntries: [
                {name: "photo", value: {handle: "https://dastrelbinarystore/photo", name: "p.jpg", type: "image/jpeg"}},
                {name: "title", value: "Site visit"}]});
            const token = net.sendRequest(
                {method: "POST", path: "/upload", host: "h", queryParams: {}, headers: {"X-A": "1"}, body,
                 priority: "background"},
                response => report({response}), error => report({error}));
            report({token});
        )");
    });
    // The token report comes after sendRequest, so once it is here the adapter holds the request.
    ASSERT_TRUE(reports->waitForCalls(1));
    EXPECT_EQ(reports->values()[0], JSON::parse(R"({"token": "token-1"})"));

    auto sent = adapter->sent(0).request;
    ASSERT_TRUE(sent.boundary && sent.bodyData);
    const std::string B = *sent.boundary;
    EXPECT_EQ(*sent.bodyData, "--" + B + "\r\n" +
                                  "Content-Disposition: form-data; name=\"title\"\r\n"
                                  "Content-Type: text/plain; charset=ISO-8859-1\r\n"
                                  "Content-Transfer-Encoding: 8bit\r\n\r\n"
                                  "Site visit\r\n" +
                                  "--" + B + "\r\n" +
                                  "Content-Disposition: form-data; name=\"photo\"; filename=\"p.jpg\"\r\n"
                                  "Content-Type: image/jpeg\r\n\r\n" +
                                  std::string("\xFF\xD8\x00\x01", 4) + "\r\n" + "--" + B + "--");
    EXPECT_FALSE(sent.body);
    EXPECT_FALSE(sent.host);
    EXPECT_EQ(sent.headers, (std::map<std::string, std::string>{{"X-A", "1"}}));
    EXPECT_EQ(sent.priority, RequestPriority::background);

    adapter->sent(0).onResponse(Response(201, {{"Content-Type", "application/json"}}, std::nullopt));
    // The count includes the token report, so the response is the second value.
    ASSERT_TRUE(reports->waitForCalls(2));
    EXPECT_EQ(
        reports->values()[1],
        JSON::parse(R"({"response": {"status": 201, "headers": {"Content-Type": "application/json"}, "body": null}})"));
}

}  // namespace
}  // namespace dastrel
