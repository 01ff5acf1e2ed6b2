/*
 * Runs script in real pages and checks what crosses between page and native code: arguments and
 * results of async functions, user scripts, the user agent text, and messages with their replies.
 * Answers arrive through the main context, so the helpers take the loop along with the view and
 * return the answer as a Result. The message tests share a fixture whose handler picks its way of
 * answering by the message's `kind`.
 */
#include "Platform/Web/Tests/WebViewTestSupport.h"
#include "Platform/Web/WebViewError.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform::web {
namespace {

using foundation::JSON;
using foundation::Result;
using foundation::URL;
using testing::kSafetyLimit;
using testing::loadPage;
using testing::runAsyncFunction;
using testing::runScript;

TEST(WebViewScriptTests, AsyncFunctionsTakeArgumentsAsValuesAndAwaitPromises) {
    struct Case {
        // The body of a function whose parameters are the keys of `arguments`: with a = 1 and b =
        // 2.5, "return a + b;" gives 3.5.
        std::string body;
        // An array is refused as an argument of its own, so `list` below travels as JSON text that
        // the script parses.
        JSON arguments;
        JSON value;
    };
    const std::vector<Case> cases{
        {"return a + b;", {{"a", 1}, {"b", 2.5}}, JSON(3.5)},
        {"return await new Promise(r => setTimeout(() => r(text + '!'), 10));", {{"text", "hi"}}, JSON("hi!")},
        {"return [object.key, object.inner.n, JSON.parse(list)];",
         {{"object", {{"key", "v"}, {"inner", {{"n", -7}}}}}, {"list", "[1, true, null]"}},
         JSON::parse(R"(["v", -7, [1, true, null]])")},
        // A text that would end a string or an element arrives unchanged: it is a value, not script.
        {"return text;", {{"text", "</script>'\"\\`${x}"}}, JSON("</script>'\"\\`${x}")},
    };
    MainLoop loop;
    WebView view;
    loadPage(loop, view, "<p>page</p>", "https://app.example.test/");
    for (const auto& testCase : cases) {
        auto result = runAsyncFunction(loop, view, testCase.body, testCase.arguments);
        ASSERT_TRUE(result.isSuccess()) << testCase.body << ": " << result.error()->description();
        EXPECT_EQ(result.value(), testCase.value) << testCase.body;
    }
}

// The first two cases fail in the script itself, the last three on the argument's type: null, a
// boolean and an array are refused. Both kinds of failure reach the caller as a WebViewError.
TEST(WebViewScriptTests, RejectedOrThrowingAsyncFunctionsGiveAnError) {
    struct Case {
        std::string body;
        JSON arguments;
        std::string text;
    };
    const std::vector<Case> cases{
        {"return Promise.reject(new Error('refused ' + why));", {{"why", "here"}}, "refused here"},
        {"await null; throw new TypeError('bad');", JSON::object(), "TypeError: bad"},
        {"return value;", {{"value", nullptr}}, "cannot be null"},
        {"return value;", {{"value", true}}, "cannot be boolean"},
        {"return value;", {{"value", {1, 2}}}, "cannot be array"},
    };
    MainLoop loop;
    WebView view;
    loadPage(loop, view, "<p>page</p>", "https://app.example.test/");
    for (const auto& testCase : cases) {
        auto result = runAsyncFunction(loop, view, testCase.body, testCase.arguments);
        ASSERT_TRUE(result.isFailure()) << testCase.body;
        ASSERT_NE(dynamic_cast<const WebViewError*>(result.error().get()), nullptr);
        EXPECT_NE(result.error()->description().find(testCase.text), std::string::npos)
            << result.error()->description();
    }
}

// The injected script counts its runs in the window it runs in. A count of 1 copied by the page's
// own script shows that it ran once and before that script; otherwise the copy would be undefined.
TEST(WebViewScriptTests, UserScriptsRunFirstAndInTheTopFrameOnly) {
    MainLoop loop;
    WebView view;
    view.addUserScript("window.injected = (window.injected || 0) + 1;");
    loadPage(loop, view,
             "<script>window.seenByPage = window.injected;</script>"
             "<iframe srcdoc='<p>inner</p>'></iframe>",
             "https://app.example.test/");
    // Waits for the inner frame's document: before it has loaded, a missing `injected` there would
    // prove nothing. A srcdoc frame shares the page's origin, so the page may look inside.
    ASSERT_TRUE(loop.runUntil(
        [&] { return runScript(loop, view, "frames[0].document.readyState").value() == "complete"; }, kSafetyLimit));
    EXPECT_EQ(runScript(loop, view, "[window.injected, window.seenByPage, frames[0].injected === undefined]").value(),
              JSON::parse("[1, 1, true]"));
}

TEST(WebViewScriptTests, TheUserAgentTakesProductsAndCommentsOnly) {
    struct Case {
        std::string extension;
        bool accepted;
    };
    // "=" is no token character, so " Token=1" ends its product at "Token" with no blank after it;
    // " Token/1\n" fails the same way. In the nested comment the depth goes 1, 2, 1, the quoted
    // ")" is skipped, and the last ")" brings it to 0.
    const std::vector<Case> cases{
        {" Token/1", true},
        {" ( Permission=ABC-123 )", true},
        {" (nested (comment) \\) here)", true},
        {" Token=1", false},
        {" (unclosed", false},
        {" Token/1\n", false},
        {"  ", false},
    };
    MainLoop loop;
    for (const auto& testCase : cases) {
        WebView view;
        std::string original = view.userAgent();
        std::string extended = original + testCase.extension;
        if (!testCase.accepted) {
            EXPECT_THROW(view.setUserAgent(extended), WebViewError) << testCase.extension;
            // A refused text leaves the agent as it was.
            EXPECT_EQ(view.userAgent(), original);
            continue;
        }
        view.setUserAgent(extended);
        loadPage(loop, view, "<p>page</p>", "https://app.example.test/");
        EXPECT_EQ(runScript(loop, view, "navigator.userAgent").value(), extended) << testCase.extension;
    }
}

// The PEM markers are in order but enclose no certificate, so the refusal has to come from reading
// the body.
TEST(WebViewScriptTests, AnInvalidCertificateIsRefused) {
    MainLoop loop;
    WebView view;
    EXPECT_THROW(
        view.allowTLSCertificateForHost("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", "localhost"),
        WebViewError);
}

// Posts `message` to the handler "native" and returns {value} or {error} once the promise settles.
Result<JSON> post(MainLoop& loop, WebView& view, const std::string& message) {
    // `message` is script source, such as "{kind: 'echo'}", pasted into the body. The catch makes
    // a rejection an ordinary result, so the function succeeds either way and the key tells the
    // outcome.
    return runAsyncFunction(loop, view,
                            "try { return {value: await window.webkit.messageHandlers.native.postMessage(" + message +
                                ")}; } catch (e) { return {error: String(e && e.message || e)}; }",
                            JSON::object());
}

class WebViewMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.addScriptMessageHandler("native", [this](JSON message, WebView::ScriptMessageReply reply) {
            received.push_back(message);
            std::string kind = message.value("kind", "");
            if (kind == "echo") return reply(Result<JSON>::success(message));
            if (kind == "fail") return reply(Result<JSON>::failure(foundation::makeError(WebViewError("no way"))));
            if (kind == "later") {
                // Answered from another thread.
                std::thread([reply = std::move(reply), message]() mutable {
                    // `reply` was moved into the thread, so it outlives the handler call and is
                    // not taken for dropped when that returns.
                    reply(Result<JSON>::success(JSON{{"later", message["n"]}}));
                }).detach();
            }
            // "drop": let go unanswered.
        });
    }

    // Declared before the view, so the main queue's wake-up handler is in place for the view's
    // whole life.
    MainLoop loop;
    WebView view;
    std::vector<JSON> received;
};

// In the "drop" case the handler returns without using `reply`; the page then gets a fixed error
// text instead of waiting for ever.
TEST_F(WebViewMessageTest, EveryMessageIsAnsweredOnce) {
    struct Case {
        std::string message;
        JSON outcome;
    };
    const std::vector<Case> cases{
        {"{kind: 'echo', n: 1}", JSON::parse(R"({"value": {"kind": "echo", "n": 1}})")},
        {"{kind: 'fail'}", JSON::parse(R"({"error": "no way"})")},
        {"{kind: 'later', n: 2}", JSON::parse(R"({"value": {"later": 2}})")},
        {"{kind: 'drop'}", JSON::parse(R"({"error": "The message was not answered."})")},
    };
    loadPage(loop, view, "<p>page</p>", "https://app.example.test/");
    for (const auto& testCase : cases) {
        auto result = post(loop, view, testCase.message);
        ASSERT_TRUE(result.isSuccess()) << testCase.message;
        EXPECT_EQ(result.value(), testCase.outcome) << testCase.message;
    }
    EXPECT_EQ(received.size(), cases.size());
    // SetUp() has taken the name "native", and a second handler for it is refused.
    EXPECT_THROW(view.addScriptMessageHandler("native", [](JSON, WebView::ScriptMessageReply) {}), WebViewError);
}

TEST_F(WebViewMessageTest, MessagesFromAnotherOriginAreDropped) {
    struct Case {
        std::string pageURL;
        bool delivered;
    };
    // Scheme, host and port count, the path does not; 443 is the port https implies, so naming it
    // changes nothing.
    const std::vector<Case> cases{
        {"https://app.example.test/some/page", true}, {"https://app.example.test:443/", true},
        {"https://app.example.test:8443/", false},    {"http://app.example.test/", false},
        {"https://other.example.test/", false},
    };
    view.setScriptMessageOrigin(*URL::fromString("https://app.example.test/"));
    for (const auto& testCase : cases) {
        loadPage(loop, view, "<p>page</p>", testCase.pageURL);
        // Leaves the count below to this case's message alone.
        received.clear();
        auto result = post(loop, view, "{kind: 'echo'}");
        ASSERT_TRUE(result.isSuccess()) << testCase.pageURL;
        EXPECT_EQ(received.size(), testCase.delivered ? 1U : 0U) << testCase.pageURL;
        // A dropped message still settles the page's promise, with an error; a delivered one is
        // echoed as a value.
        EXPECT_EQ(result.value().contains("error"), !testCase.delivered) << testCase.pageURL;
    }
}

}  // namespace
}  // namespace platform::web
