/*
 * Runs scripts in a web view against bridged plugins and checks both ends: what the plugins
 * recorded and what the page received. A script calls a plugin through `__cumulex`, the answer
 * comes back as a callback or a promise, and the page appends it to its `reports` array, which the
 * tests poll while the main loop turns. The fixture makes the bridge before it loads the page,
 * since the page's own script already reads the runtime. `reports` belongs to one page, so a
 * second load starts it empty.
 */
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Cumulex/Tests/ShapesPlugin.h"
#include "Platform/Web/Tests/WebViewTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace outside::cumulex::testing {
namespace {

using platform::foundation::JSON;
using platform::foundation::URL;
using platform::web::MainLoop;
using platform::web::WebView;
using platform::web::testing::kSafetyLimit;
using platform::web::testing::loadPage;
using platform::web::testing::runScript;

// Keeps the two callbacks of each "hold" call so that a test can fire them in any order.
class HoldingPlugin : public Plugin {
public:
    std::string pluginNamespace() const override { return "HoldingPlugin"; }

    void bind(Binder& binder) override {
        binder.bind("hold", [this](Callback<std::string> onSuccess, Callback<std::string> onError) {
            held.emplace_back(onSuccess, onError);
        });
    }

    std::vector<std::pair<Callback<std::string>, Callback<std::string>>> held;
};

constexpr const char* kAppURL = "https://app.example.test/";
// The inline script keeps `shapes` as a global for the tests to call, and the iframe supplies
// `frames[0]`, which the page's script can reach because a srcdoc document shares its parent's
// origin.
constexpr const char* kPage =
    "<script>window.reports = []; function report(value) { reports.push(value); }"
    "var shapes = __cumulex.plugins.ShapesPlugin;</script>"
    "<iframe srcdoc='<p>inner</p>'></iframe>";

// A web view with the shapes and holding plugins bridged and a page of the instance origin that
// records what its callbacks receive in `reports`.
class WebViewBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge = BridgeBuilder::createBridge(view, {shapes, holding}, true);
        view->setScriptMessageOrigin(*URL::fromString(kAppURL));
        loadPage(loop, *view, kPage, kAppURL);
    }

    // Runs `script` in the page and waits until `count` reports have arrived; returns them.
    JSON runAndWait(const std::string& script, std::size_t count) {
        // The trailing 0 makes the script's value a number instead of the promise a bridged call
        // returns, so the answer is awaited through `reports` and not through the script itself.
        auto ran = runScript(loop, *view, script + "; 0");
        EXPECT_TRUE(ran.isSuccess()) << script << ": " << (ran.isFailure() ? ran.error()->description() : "");
        return waitForReports(count);
    }

    // `count` is a total since the page loaded, not a number of new entries, and a lower bound:
    // the returned array can hold more. A timeout is a non-fatal failure, so the last array read
    // is still returned.
    JSON waitForReports(std::size_t count) {
        JSON reports;
        EXPECT_TRUE(loop.runUntil(
            [&] {
                reports = runScript(loop, *view, "reports").value();
                return reports.size() >= count;
            },
            kSafetyLimit))
            << reports.dump();
        return reports;
    }

    // Lets the page and the main queue run a little, for calls that must not arrive.
    void settle() {
        // A round evaluates a promise that takes 20 ms to resolve, which gives a stray delivery
        // time to land before a test compares `reports` exactly.
        for (int i = 0; i < 5; ++i) runScript(loop, *view, "new Promise(r => setTimeout(r, 20))");
    }

    MainLoop loop;
    std::shared_ptr<WebView> view = std::make_shared<WebView>();
    std::shared_ptr<ShapesPlugin> shapes = std::make_shared<ShapesPlugin>();
    std::shared_ptr<HoldingPlugin> holding = std::make_shared<HoldingPlugin>();
    std::shared_ptr<WebViewBridge> bridge;
};

TEST_F(WebViewBridgeTest, PageCallsMethodsWithValuesAndCallbacks) {
    struct Case {
        std::string call;
        JSON report;
        std::string nativeCall;
    };
    const std::vector<Case> cases{
        {"shapes.query('SELECT 1', [1, 2], r => report({result: r}), e => report({error: e}))",
         JSON::parse(R"({"result": {"name": "SELECT 1", "count": 2}})"), "query SELECT 1"},
        {"shapes.query('fail', [], r => report({result: r}), e => report({error: e}))",
         JSON::parse(R"({"error": "no such table"})"), "query fail"},
        {"shapes.store([1, 2, 3], 'image/png', 3, s => report({stored: s}), e => report({error: e}))",
         JSON::parse(R"({"stored": "image/png 3/3"})"), "store image/png"},
        {"shapes.batch([{name: 'a'}], r => report({undefinedAnswer: r === undefined}))",
         JSON::parse(R"({"undefinedAnswer": true})"), "batch 1"},
        // Texts that would end a string or an element in script arrive as they are.
        {"shapes.query(\"</script>'\\\"`${x}\", [], r => report({result: r}), e => report({error: e}))",
         JSON::parse(R"({"result": {"name": "</script>'\"`${x}", "count": 0}})"), "query </script>'\"`${x}"},
        {"shapes.send({name: 'request'}, r => {}, e => {}).then(token => report({token}))",
         JSON::parse(R"({"token": "TOKEN-1"})"), "send request"},
        {"shapes.log('hello').then(r => report({logged: r === undefined}))", JSON::parse(R"({"logged": true})"),
         "log hello"},
    };
    // All cases share one page, so entries pile up: case 0 waits for one entry and reads index 0,
    // case 6 waits for seven and reads index 6.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto reports = runAndWait(cases[i].call, i + 1);
        EXPECT_EQ(reports[i], cases[i].report) << cases[i].call;
        EXPECT_EQ(shapes->calls().back(), cases[i].nativeCall);
    }
}

TEST_F(WebViewBridgeTest, CallbacksFromOtherThreadsAndListenersReachThePage) {
    runScript(loop, *view,
              "shapes.send({name: 'later'}, r => report({response: r}), e => report({error: e}));"
              "shapes.register(changes => report({changes}));");
    ASSERT_TRUE(loop.runUntil([&] { return shapes->calls().size() == 2; }, kSafetyLimit));
    // join() fixes the order of the calls: the thread's come before the {4} from the main thread.
    // Calls from either thread go through the main queue, so the last one cannot overtake the
    // others and the page must see exactly this sequence.
    std::thread([&] {
        shapes->completeSends();
        shapes->notify({1});
        shapes->notify({2, 3});
    }).join();
    shapes->notify({4});
    EXPECT_EQ(waitForReports(4), JSON::parse(R"([
        {"response": {"name": "later answered", "count": 200, "mode": "safe"}},
        {"changes": [1]}, {"changes": [2, 3]}, {"changes": [4]}])"));
}

TEST_F(WebViewBridgeTest, TheFirstOfTwoCallbacksReleasesBoth) {
    runScript(loop, *view,
              "__cumulex.plugins.HoldingPlugin.hold(s => report({success: s}), e => report({error: e}));"
              "__cumulex.plugins.HoldingPlugin.hold(s => report({success: s}), e => report({error: e}));");
    ASSERT_TRUE(loop.runUntil([&] { return holding->held.size() == 2; }, kSafetyLimit));
    // Callback ids count from 1, so the first call owns 1 and 2, the second 3 and 4. The error
    // callback delivers id 2 and removes both 1 and 2, so the next two calls find no entry in the
    // page; the second call's pair is a group of its own and still answers.
    holding->held[0].second("first error");
    holding->held[0].first("late success");
    holding->held[0].second("second error");
    holding->held[1].first("only success");
    waitForReports(2);
    settle();
    EXPECT_EQ(runScript(loop, *view, "reports").value(),
              JSON::parse(R"([{"error": "first error"}, {"success": "only success"}])"));
}

TEST_F(WebViewBridgeTest, CallbacksOfAPageThatWentAreIgnored) {
    runScript(loop, *view, "shapes.register(changes => report({changes}));");
    ASSERT_TRUE(loop.runUntil([&] { return shapes->calls().size() == 1; }, kSafetyLimit));
    // The new document runs the runtime afresh with another random page id, and it is this id,
    // sent along with a delivery, that makes the old listener's call miss.
    loadPage(loop, *view, kPage, kAppURL);
    runScript(loop, *view, "shapes.register(changes => report({changes}));");
    ASSERT_TRUE(loop.runUntil([&] { return shapes->calls().size() == 2; }, kSafetyLimit));
    // Both listeners have id 1 in their page: only the live page's listener hears.
    shapes->notify({7});
    waitForReports(1);
    settle();
    EXPECT_EQ(runScript(loop, *view, "reports").value(), JSON::parse(R"([{"changes": [7]}])"));
}

TEST_F(WebViewBridgeTest, ArgumentsThatDoNotDecodeCallNothing) {
    struct Case {
        std::string call;
        std::string message;
    };
    // The cases fail at different stages. 42 travels as valid JSON and fails against the
    // parameter's type; `1n` makes JSON.stringify throw, so the argument arrives marked as having
    // no JSON form; `{}` arrives as a value where a callback is needed. The last call passes no
    // function, so its failure is read from the rejected promise.
    const std::vector<Case> cases{
        {"shapes.query(42, [], r => report({result: r}), e => report({failure: e}))",
         "Argument 1 of \"query\": type must be string, but is number"},
        {"shapes.query('q', [1n], r => report({result: r}), e => report({failure: e}))",
         "Argument 2 of \"query\" has no JSON form"},
        {"shapes.query('q', [], {}, e => report({failure: e}))", "Argument 3 of \"query\" is not a function"},
        {"shapes.log(5).catch(e => report({failure: e}))", "Argument 1 of \"log\": type must be string"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto reports = runAndWait(cases[i].call, i + 1);
        const JSON& failure = reports[i]["failure"];
        EXPECT_EQ(failure.value("code", ""), "INVALID_ARGUMENTS") << cases[i].call;
        EXPECT_NE(failure.value("message", "").find(cases[i].message), std::string::npos) << failure.dump();
    }
    EXPECT_TRUE(shapes->calls().empty());
}

TEST_F(WebViewBridgeTest, MessagesFromAnotherOriginOrASubFrameAreDropped) {
    // A sub frame has no runtime; posting by hand it lacks the top frame's token.
    auto fromSubFrame = runScript(
        loop, *view,
        "frames[0].webkit.messageHandlers.cumulex.postMessage({ns: 'ShapesPlugin', m: 'log', a: [{j: '\"sub\"'}]})"
        ".then(() => report('answered'), e => report('rejected')); 0");
    ASSERT_TRUE(fromSubFrame.isSuccess()) << fromSubFrame.error()->description();
    EXPECT_EQ(waitForReports(1), JSON::parse(R"(["rejected"])"));
    EXPECT_EQ(runScript(loop, *view, "frames[0].__cumulex === undefined").value(), true);

    // This page does get the runtime, since `shapes.log` can be called, and with it the token; its
    // origin differs from the one set on the view, which is why the call is refused.
    loadPage(loop, *view, kPage, "https://other.example.test/");
    auto reports = runAndWait("shapes.log('foreign').then(() => report('answered'), e => report('rejected'))", 1);
    EXPECT_EQ(reports, JSON::parse(R"(["rejected"])"));
    EXPECT_TRUE(shapes->calls().empty());
}

// Any script of the page can post to the handler: a message whose token is missing or no text is refused
// like a foreign one, and the bridge goes on answering the runtime's calls.
TEST_F(WebViewBridgeTest, MessagesWhoseTokenIsNoTextAreRefused) {
    // A token of another type reads as empty text, which differs from the bridge's random one. The
    // fourth message also has wrong types for its other members, the fifth is a well-formed call
    // that lacks a token, and the last is not an object.
    const std::vector<std::string> messages{"{t: 5}", "{t: null}", "{t: {}}", "{t: ['x'], ns: 7, m: [], p: 1}",
                                            "{ns: 'ShapesPlugin', m: 'log', a: [{j: '\"x\"'}]}", "'text'"};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        auto posted = runScript(loop, *view,
                                "webkit.messageHandlers.cumulex.postMessage(" + messages[i] +
                                    ").then(() => report('answered'), e => report('rejected')); 0");
        ASSERT_TRUE(posted.isSuccess()) << posted.error()->description();
        EXPECT_EQ(waitForReports(i + 1)[i], "rejected") << messages[i];
    }
    // Six refusals precede this call, so its answer is the seventh entry. The native record then
    // shows that the fifth message's `log` did not run.
    auto reports = runAndWait("shapes.log('after').then(() => report('logged'))", messages.size() + 1);
    EXPECT_EQ(reports.back(), "logged");
    EXPECT_EQ(shapes->calls(), std::vector<std::string>{"log after"});
}

TEST_F(WebViewBridgeTest, PluginsKeepTheirOrderAndTheRuntimeCannotBeReplaced) {
    ASSERT_EQ(bridge->plugins().size(), 2U);
    EXPECT_EQ(bridge->plugins()[0], shapes);
    EXPECT_EQ(bridge->plugins()[1], holding);
    // Non-strict script silently ignores assignments to frozen objects and read-only properties,
    // so the script runs on and its final expression shows the runtime unchanged.
    EXPECT_EQ(runScript(loop, *view,
                        "window.__cumulex = 1; __cumulex.plugins.ShapesPlugin = 2; __cumulex.deliver = 3;"
                        "[Object.keys(__cumulex.plugins), typeof __cumulex.deliver, typeof shapes.query]")
                  .value(),
              JSON::parse(R"([["ShapesPlugin", "HoldingPlugin"], "function", "function"])"));
    // A fresh view is needed because `view` has a bridge already, and a second one there would
    // fail for that reason instead of the repeated plugin.
    auto other = std::make_shared<WebView>();
    EXPECT_THROW(BridgeBuilder::createBridge(other, {shapes, std::make_shared<ShapesPlugin>()}, true), CumulexError);
}

}  // namespace
}  // namespace outside::cumulex::testing
