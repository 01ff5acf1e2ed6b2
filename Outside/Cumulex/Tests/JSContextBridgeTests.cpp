/*
 * Runs scripts against a bridge with the shapes plugin installed and checks what passes between
 * script and native code. Scripts run on the context's queue and hand their results to report(),
 * which stores them in a recording callback for the test to compare. Callbacks that the plugin
 * kept are fired from other threads, to check the queue and the order they are delivered on. The
 * other tests cover the installing of namespaces, the lifetime of the context, and the value
 * coders without a bridge call.
 */
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Cumulex/JSValueDecoder.h"
#include "Outside/Cumulex/JSValueEncoder.h"
#include "Outside/Cumulex/RecordingCallback.h"
#include "Outside/Cumulex/Tests/ShapesPlugin.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace outside::cumulex::testing {
namespace {

using platform::foundation::JSON;
using platform::script::ScriptContext;
using platform::script::ScriptException;
using platform::script::ScriptValue;

// A context with the shapes plugin installed and a script function `report(value)` that records each
// value it gets (undefined as nothing), and whether it ran on the context's queue.
class JSContextBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bridge has to exist first, because the shorthand variable evaluated at the end of
        // the setup reads the namespace it installs.
        bridge = BridgeBuilder::createBridge(context, {plugin});
        context->queue()->sync([&] {
            // The function captures the fixture pointer, not a copy of the shared context. A
            // function stored in the context that also owned the context would form a cycle, and
            // the lifetime test could not see the context expire.
            context->globalObject().setProperty(
                "report", ScriptValue::makeFunction(*context, "report", [this](const std::vector<ScriptValue>& values) {
                    // Counted here and compared with zero at the end of a test; atomic because a
                    // wrong delivery would come from another thread.
                    if (!context->isOnQueue()) offQueueReports++;
                    // A call with no argument is recorded in the same way as undefined.
                    reports->send(values.empty() ? std::nullopt : values[0].toJSON());
                    return ScriptValue();
                }));
            context->evaluate("var shapes = __cumulex.plugins.ShapesPlugin;");
        });
    }

    void run(const std::string& script) {
        // sync() returns after the script has finished, so a test can read right away what the
        // script itself reported.
        context->queue()->sync([&] { context->evaluate(script, "bridge-test.js"); });
    }

    std::shared_ptr<ScriptContext> context = ScriptContext::create("test.bridge-context");
    std::shared_ptr<ShapesPlugin> plugin = std::make_shared<ShapesPlugin>();
    std::shared_ptr<JSContextBridge> bridge;
    std::shared_ptr<RecordingCallback> reports = RecordingCallback::make();
    std::atomic<int> offQueueReports{0};
};

TEST_F(JSContextBridgeTest, ScriptCallsMethodsOfEveryShape) {
    run(R"(
        shapes.log("hello");
        shapes.query("SELECT 1", [1, 2], r => report({result: r}), e => report({error: e}));
        shapes.query("fail", [], r => report({result: r}), e => report({error: e}));
        shapes.store([1, 2, 3], "image/png", 3, s => report({stored: s}), e => report({error: e}));
        shapes.remove("known", ok => report({removed: ok}), e => report({error: e}));
        report({token: shapes.send({name: "request", mode: "fast"}, r => report({response: r}), e => report({error: e}))});
        shapes.batch([{name: "a"}], r => report({batchAnswerIsUndefined: r === undefined}));
        report({listener: shapes.register(changes => report({changes}))});
    )");
    // The batch answer stands before the listener report of the next statement, so a callback
    // called inside a method must reach script before that method returns. The send shows only its
    // token, because nothing completes it here, and the log call has no callback to report
    // through.
    EXPECT_EQ(reports->values(), (std::vector<std::optional<JSON>>{
                                     JSON::parse(R"({"result": {"name": "SELECT 1", "count": 2}})"),
                                     JSON::parse(R"({"error": "no such table"})"),
                                     JSON::parse(R"({"stored": "image/png 3/3"})"),
                                     JSON::parse(R"({"removed": true})"),
                                     JSON::parse(R"({"token": "TOKEN-1"})"),
                                     JSON::parse(R"({"batchAnswerIsUndefined": true})"),
                                     JSON::parse(R"({"listener": "LISTENER-1"})"),
                                 }));
    EXPECT_EQ(plugin->calls(), (std::vector<std::string>{"log hello", "query SELECT 1", "query fail", "store image/png",
                                                         "remove known", "send request", "batch 1", "register"}));
    EXPECT_EQ(offQueueReports, 0);
}

TEST_F(JSContextBridgeTest, CallbacksFromOtherThreadsArriveOnTheContextQueueInOrder) {
    std::atomic<int> handled{0};
    // Counts an exception only when it has the expected text and arrives on the context's queue,
    // so the final total checks both.
    context->setExceptionHandler([&](const ScriptException& error) {
        if (error.description() == "listener failed" && context->isOnQueue()) handled++;
    });
    run(R"(
        shapes.send({name: "later"}, r => report({response: r}), e => report({error: e}));
        shapes.register(changes => report(changes));
        shapes.register(changes => { throw new Error("listener failed"); });
    )");
    std::thread worker([&] {
        plugin->completeSends();
        for (int i = 0; i < 100; ++i) plugin->notify({i, i + 1});
    });
    worker.join();
    // One answer to the send and 100 notifications to the first listener make 101. The second
    // listener throws and reports nothing.
    ASSERT_TRUE(reports->waitForCalls(101));
    auto values = reports->values();
    EXPECT_EQ(values[0], JSON::parse(R"({"response": {"name": "later answered", "count": 200, "mode": "safe"}})"));
    // The send was completed before the first notification, so its response holds index 0 and
    // notification i sits at i + 1.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(values[i + 1], JSON::array({i, i + 1}));
    EXPECT_EQ(offQueueReports, 0);
    // The throwing listener is registered after the reporting one, so its last delivery may still
    // be queued when report 101 arrives. The empty block waits behind it, and only then is the
    // total read.
    context->queue()->sync([] {});
    EXPECT_EQ(handled, 100) << "an exception thrown by a delivered callback reaches the exception handler";
}

TEST_F(JSContextBridgeTest, MalformedArgumentsAnswerThroughTheLastCallbackOrAreThrown) {
    // The store call passes four arguments, so its fifth is missing and the failure goes to the
    // success callback, the only function given. The log and register calls pass no function, so
    // script catches the failure object as an exception. The cyclic object cannot be expressed as
    // JSON and has to be answered like any other malformed argument.
    run(R"(
        shapes.query(5, [], r => report({result: r}), e => report({error: e}));
        shapes.store([1], "image/png", 1, s => report({stored: s}));
        try { shapes.log(5); } catch (e) { report({thrown: e}); }
        try { shapes.register(); } catch (e) { report({thrown: e}); }
        const cycle = {}; cycle.self = cycle;
        shapes.batch(cycle, r => report({batch: r}));
    )");
    auto values = reports->values();
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0], JSON::parse(R"({"error": {"code": "INVALID_ARGUMENTS",
        "message": "Argument 1 of \"query\": type must be string, but is number"}})"));
    EXPECT_EQ(values[1], JSON::parse(R"({"stored": {"code": "INVALID_ARGUMENTS",
        "message": "Argument 5 of \"store\" is not a function"}})"));
    EXPECT_EQ(values[2], JSON::parse(R"({"thrown": {"code": "INVALID_ARGUMENTS",
        "message": "Argument 1 of \"log\": type must be string, but is number"}})"));
    EXPECT_EQ(values[3], JSON::parse(R"({"thrown": {"code": "INVALID_ARGUMENTS",
        "message": "Argument 1 of \"register\" is not a function"}})"));
    ASSERT_TRUE(values[4]);
    // Only the code is checked here; the wording for a cyclic value is left open.
    EXPECT_EQ((*values[4])["batch"]["code"], "INVALID_ARGUMENTS");
    // None of the methods may run when an argument is refused, including those whose other
    // arguments were valid.
    EXPECT_TRUE(plugin->calls().empty());
}

TEST_F(JSContextBridgeTest, NamespacesAreInstalledInOrderReadOnlyAndNeverTwice) {
    // Binds the same methods under a namespace chosen by the test, so several can be installed
    // side by side.
    struct Named : ShapesPlugin {
        explicit Named(std::string name) : name(std::move(name)) {}
        std::string pluginNamespace() const override { return name; }
        std::string name;
    };
    auto other = ScriptContext::create("test.bridge-other");
    // B is passed before A so that the key order checked below can tell installation order from
    // alphabetical order.
    BridgeBuilder::createBridge(other, {std::make_shared<Named>("B"), std::make_shared<Named>("A")});
    EXPECT_THROW(BridgeBuilder::createBridge(other, {std::make_shared<Named>("C"), std::make_shared<Named>("A")}),
                 CumulexError)
        << "A is installed already, so C is not installed either";
    auto duplicate = ScriptContext::create("test.bridge-duplicate");
    // Here the clash lies within one list, on a context that has no bridge yet. It must be found
    // before anything is installed, which the last check confirms by finding no __cumulex object
    // at all.
    EXPECT_THROW(BridgeBuilder::createBridge(duplicate, {std::make_shared<Named>("D"), std::make_shared<Named>("D")}),
                 CumulexError);

    other->queue()->sync([&] {
        EXPECT_EQ(other->evaluate("Object.keys(__cumulex.plugins).join()").toString(), "B,A");
        // Outside strict mode, script ignores a write to a read-only property without throwing.
        // The test therefore looks afterwards whether the method is still a function.
        other->evaluate("__cumulex.plugins.A.log = null; __cumulex.plugins = null;");
        EXPECT_TRUE(other->evaluate("typeof __cumulex.plugins.A.log").toString() == "function");
    });
    duplicate->queue()->sync([&] { EXPECT_TRUE(duplicate->evaluate("typeof __cumulex").toString() == "undefined"); });
}

TEST_F(JSContextBridgeTest, HeldCallbacksDoNotKeepTheContextAlive) {
    run("shapes.register(changes => report(changes));");
    std::weak_ptr<ScriptContext> watch = context;
    // Taken before the context is released, because the test still needs the queue to wait for
    // work after the context is gone.
    auto queue = context->queue();
    // The bridge and the context are the fixture's own references. Once both are dropped, only
    // something reached through the plugin's kept listener could still hold the context.
    bridge.reset();
    context.reset();
    EXPECT_TRUE(watch.expired()) << "the plugin's listener must not hold the context";
    queue->sync([] {});
    std::thread late([&] {
        // Calling a listener whose context is gone must do nothing. The listeners are then dropped
        // on this thread as well, so the last handles are released away from the context's queue.
        plugin->notify({1});
        plugin->dropListeners();
    });
    late.join();
    // Lets work that the late calls may have queued run first, so that a count of zero means
    // something.
    queue->sync([] {});
    EXPECT_EQ(reports->callCount(), 0u);
}

TEST_F(JSContextBridgeTest, ValueCodersMapRecordsOptionalsAndEnumerations) {
    JSValueEncoder encoder;
    JSValueDecoder decoder;
    context->queue()->sync([&] {
        // The unknown key "extra" is ignored, and the missing count becomes an empty optional.
        Row row = decoder.decode<Row>(context->evaluate("({name: 'a', mode: 'safe', extra: 1})"));
        EXPECT_EQ(row, (Row{"a", std::nullopt, Mode::safe}));
        ScriptValue encoded = encoder.encode(row, *context);
        EXPECT_FALSE(encoded.hasProperty("count")) << "an absent optional member is left out";
        EXPECT_EQ(encoded.property("mode").toString(), "safe");
        EXPECT_TRUE(encoder.encode(std::optional<std::string>(), *context).isUndefined());
        // Script turns an array into text by joining its elements with commas, so "1,2" shows that
        // a real array was made.
        EXPECT_EQ(encoder.encode(std::vector<int>{1, 2}, *context).toString(), "1,2");

        EXPECT_EQ(decoder.decode<std::optional<int>>(context->evaluate("undefined")), std::nullopt);
        EXPECT_EQ(decoder.decode<std::vector<bool>>(context->evaluate("[true, false]")),
                  (std::vector<bool>{true, false}));
        // A missing name, an unknown mode, undefined for a plain string and a cyclic array must
        // all surface as CumulexError, although the decoding functions of the row and the mode
        // throw other exception types themselves.
        EXPECT_THROW(decoder.decode<Row>(context->evaluate("({mode: 'safe'})")), CumulexError);
        EXPECT_THROW(decoder.decode<Row>(context->evaluate("({name: 'a', mode: 'slow'})")), CumulexError);
        EXPECT_THROW(decoder.decode<std::string>(context->evaluate("undefined")), CumulexError);
        EXPECT_THROW(decoder.decode<int>(context->evaluate("var c = []; c.push(c); c")), CumulexError);
    });
}

}  // namespace
}  // namespace outside::cumulex::testing
