/*
 * Checks how native code reaches a draft queue that lives in a script worker, and how script
 * outcomes come back as native results. The first fixture wraps a small script object in a
 * DraftQueue and turns the answer into text with describe. The second calls a bridge-style object
 * through DraftQueueProxy, through DraftQueuePlugin, and finally from script in a second context.
 * Answers come through callbacks, so tests gather them in Answers and block until enough have
 * arrived or ten seconds pass.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueue.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueuePlugin.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueueProxy.h"
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Cumulex/RecordingCallback.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/ScriptContext.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace dastrel {
namespace {

using outside::cumulex::RecordingCallback;
using outside::cumulex::TestConnection;
using platform::foundation::JSON;
using platform::foundation::Result;
using platform::script::ScriptContext;
using platform::script::ScriptValue;

// Collects the answers of native completions, which may arrive on any thread.
template <class T>
class Answers {
public:
    void add(T value) {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        arrived_.notify_all();
    }
    // Returns a copy of everything gathered so far, which can be more than count. When ten seconds
    // pass first it returns what is there, so callers must compare the whole list or check for
    // empty.
    std::vector<T> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return values_.size() >= count; });
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<T> values_;
};

// A draft-queue answer as text: the result's raw value, or the error's kind and text.
std::string describe(const Result<ProcessActionResult>& result) {
    if (result.isSuccess()) return rawValue(result.value());
    // The cast gives null for an error of another type, which then reads as "other error" instead
    // of being dereferenced.
    const auto* error = dynamic_cast<const DraftQueueNativeError*>(result.error().get());
    if (!error) return "other error";
    switch (error->kind) {
        case DraftQueueNativeError::Kind::decodingPromiseError: return "decodingPromiseError";
        case DraftQueueNativeError::Kind::errorEncodingRequest: return "errorEncodingRequest";
        case DraftQueueNativeError::Kind::promiseRejection: return "promiseRejection: " + error->message;
        case DraftQueueNativeError::Kind::workerUnavailable: return "workerUnavailable";
    }
    return "unknown kind";
}

class DraftQueueTest : public ::testing::Test {
protected:
    // Evaluates `script` on the worker's queue and returns its value.
    ScriptValue evaluate(const std::string& script) {
        return worker->queue()->sync([&] { return worker->evaluate(script); });
    }

    // Runs processNextAction on a draft queue whose method has `body`, and returns the one answer.
    std::string processWith(const std::string& body) {
        // The outer parentheses make the braces an object literal, not a block. A body of "return
        // 42" evaluates ({processNextAction() {return 42}}).
        DraftQueue queue(evaluate("({processNextAction() {" + body + "}})"));
        Answers<std::string> answers;
        queue.processNextAction([&](const Result<ProcessActionResult>& result) { answers.add(describe(result)); });
        auto values = answers.waitFor(1);
        return values.empty() ? "no answer" : values.front();
    }

    std::shared_ptr<ScriptContext> worker = ScriptContext::create("test.draft-worker");
};

TEST_F(DraftQueueTest, PromiseOutcomesMapToResultsAndErrors) {
    // Each pair is a method body and the text describe should give. Names must match exactly, so
    // 'success' fails to decode, and so does a bare 'SUCCESS' outside a promise. A rejection's
    // text comes from the reason's error property, hence "undefined" for a plain string or
    // {message: 'm'}, while a thrown Error gives its message. The last body settles three times
    // and the first one counts.
    const std::pair<std::string, std::string> cases[] = {
        {"return Promise.resolve('SUCCESS')", "SUCCESS"},
        {"return Promise.resolve('ERROR')", "ERROR"},
        {"return Promise.resolve('NO_ACTION_TO_PROCESS')", "NO_ACTION_TO_PROCESS"},
        {"return Promise.resolve('ACTION_ALREADY_PROCESSING')", "ACTION_ALREADY_PROCESSING"},
        {"return new Promise(resolve => resolve('NETWORK_ERROR'))", "NETWORK_ERROR"},
        {"return Promise.resolve('BLOCKED_ON_ERROR')", "BLOCKED_ON_ERROR"},
        {"return Promise.resolve('success')", "decodingPromiseError"},
        {"return Promise.resolve(42)", "decodingPromiseError"},
        {"return Promise.reject({error: 'draft 7 failed'})", "promiseRejection: draft 7 failed"},
        {"return Promise.reject('plain text')", "promiseRejection: undefined"},
        {"return Promise.reject({message: 'm'})", "promiseRejection: undefined"},
        {"throw new Error('queue broken')", "promiseRejection: queue broken"},
        {"return 'SUCCESS'", "decodingPromiseError"},
        {"return {then(resolve, reject) { resolve('SUCCESS'); resolve('ERROR'); reject({error: 'x'}); }}", "SUCCESS"},
    };
    for (const auto& [body, expected] : cases) {
        EXPECT_EQ(processWith(body), expected) << body;
    }
}

TEST_F(DraftQueueTest, TwoCallsInARowAreAnsweredOnceEach) {
    // The count lives on the script object, so the call must pass that object as this; without it
    // the first answer would not be SUCCESS.
    DraftQueue queue(evaluate(R"(({
        count: 0,
        processNextAction() { this.count += 1; return Promise.resolve(this.count === 1 ? 'SUCCESS' : 'NO_ACTION_TO_PROCESS'); }
    }))"));
    Answers<std::string> answers;
    queue.processNextAction([&](const auto& result) { answers.add(describe(result)); });
    queue.processNextAction([&](const auto& result) { answers.add(describe(result)); });
    EXPECT_EQ(answers.waitFor(2), (std::vector<std::string>{"SUCCESS", "NO_ACTION_TO_PROCESS"}));
}

TEST_F(DraftQueueTest, APendingCallIsAnsweredWhenTheWorkerGoesAway) {
    // This promise has no way to settle, so an answer can come only from the loss of the worker.
    DraftQueue queue(evaluate("({processNextAction() { return new Promise(() => {}); }})"));
    Answers<std::string> answers;
    queue.processNextAction([&](const auto& result) { answers.add(describe(result)); });
    // Waiting for an empty block lets work queued before it run first, so the call is already
    // pending in script when the worker is released.
    worker->queue()->sync([] {});
    // Drops the fixture's reference. The expected answer depends on the draft queue not keeping
    // the context alive itself.
    worker.reset();
    EXPECT_EQ(answers.waitFor(1), (std::vector<std::string>{"workerUnavailable"}));

    queue.processNextAction([&](const auto& result) { answers.add(describe(result)); });
    EXPECT_EQ(answers.waitFor(2), (std::vector<std::string>{"workerUnavailable", "workerUnavailable"}));
}

// --- Page plugin and worker proxy ---

class DraftQueueProxyTest : public DraftQueueTest {
protected:
    // The worker's bridge object: "callProxyMethod" answers as the method name says.
    void SetUp() override {
        // The entry picked by name runs at once. For echo with "[1]" the text is "echo echo [1]":
        // the fixed word, the method name, then the arguments. The later entry answers nothing by
        // itself; it parks its resolve in globalThis.pending for a test to call.
        cumulexDraftQueue = evaluate(R"(({
            callProxyMethod(name, args, resolve, reject) {
                ({
                    echo: () => resolve('echo ' + name + ' ' + args),
                    nothing: () => resolve(),
                    rejectText: () => reject('bad draft'),
                    rejectObject: () => reject({error: 'bad draft'}),
                    rejectEmpty: () => reject({}),
                    twice: () => { resolve('one'); resolve('two'); reject('three'); },
                    throws: () => { throw new TypeError('no such method'); },
                    later: () => { globalThis.pending = () => resolve('later'); },
                })[name]();
            }
        }))");
    }

    // Calls `method` through anything with callProxyMethod (the plugin or a queue) and waits for the answer.
    template <class Queue>
    std::pair<std::string, std::string> call(Queue& queue, const std::string& method) {
        Answers<std::pair<std::string, std::string>> answers;
        queue.callProxyMethod(
            method, "[1]",
            [&](const std::string& text) {
                answers.add({"result", text});
            },
            [&](const std::string& text) {
                answers.add({"error", text});
            });
        auto values = answers.waitFor(1);
        return values.empty() ? std::pair<std::string, std::string>{"none", ""} : values.front();
    }

    // Set in SetUp, once the base fixture's worker exists, and destroyed before that worker
    // because derived members go first.
    ScriptValue cumulexDraftQueue;
};

TEST_F(DraftQueueProxyTest, ScriptAnswersReachTheCallerOnce) {
    DraftQueueProxy proxy(cumulexDraftQueue);
    using Answer = std::pair<std::string, std::string>;
    // Resolving or rejecting without a usable value gives the text "undefined". A rejection may be
    // plain text or an object with an error property, and a throw gives the exception's message
    // without its type name. For twice, the first resolve wins.
    const std::pair<std::string, Answer> cases[] = {
        {"echo", {"result", "echo echo [1]"}},   {"nothing", {"result", "undefined"}},
        {"rejectText", {"error", "bad draft"}},  {"rejectObject", {"error", "bad draft"}},
        {"rejectEmpty", {"error", "undefined"}}, {"twice", {"result", "one"}},
        {"throws", {"error", "no such method"}},
    };
    for (const auto& [method, expected] : cases) {
        EXPECT_EQ(call(proxy, method), expected) << method;
    }
}

TEST_F(DraftQueueProxyTest, AResolveThatComesLaterStillAnswersOnce) {
    DraftQueueProxy proxy(cumulexDraftQueue);
    Answers<std::string> answers;
    proxy.callProxyMethod(
        "later", "[]", [&](const std::string& text) { answers.add(text); },
        [&](const std::string& text) { answers.add("error " + text); });
    // Both calls resolve the same request. This needs later to have run already, because that is
    // what defines pending.
    evaluate("pending(); pending();");
    EXPECT_EQ(answers.waitFor(1), (std::vector<std::string>{"later"}));
    // Gives a stray second answer the chance to arrive; waitFor returns all it holds, so a
    // duplicate would make the size 2.
    worker->queue()->sync([] {});
    EXPECT_EQ(answers.waitFor(1).size(), 1u);
}

TEST_F(DraftQueueProxyTest, MissingQueueOrFunctionIsReported) {
    auto plugin = DraftQueuePlugin::make();
    using Answer = std::pair<std::string, std::string>;
    // No proxy has been set on the plugin yet, which has its own error text.
    EXPECT_EQ(call(*plugin, "echo"), (Answer{"error", "Unable to get reference to draft queue"}));

    // The plugin and the test share this proxy, so objects set on it later are seen by the plugin
    // without setting it again.
    auto proxy = std::make_shared<DraftQueueProxy>();
    plugin->setDraftQueue(proxy);
    EXPECT_EQ(call(*plugin, "echo"), (Answer{"error", "unable to invoke callProxyMethod"}));
    proxy->setCumulexDraftQueue(evaluate("({})"));
    EXPECT_EQ(call(*plugin, "echo"), (Answer{"error", "unable to invoke callProxyMethod"}));
    proxy->setCumulexDraftQueue(cumulexDraftQueue);
    EXPECT_EQ(call(*plugin, "echo"), (Answer{"result", "echo echo [1]"}));
}

// A page context calls the worker's draft queue through the page's bridge plugin.
TEST_F(DraftQueueProxyTest, PageScriptReachesTheWorkerQueue) {
    auto page = ScriptContext::create("test.draft-page");
    auto plugin = DraftQueuePlugin::make();
    auto bridge = outside::cumulex::BridgeBuilder::createBridge(page, {plugin});
    auto reports = RecordingCallback::make();
    auto callFromPage = [&](const std::string& method) {
        page->queue()->sync([&] {
            page->globalObject().setProperty(
                "report", ScriptValue::makeFunction(*page, "report", [reports](const std::vector<ScriptValue>& args) {
                    reports->send(args[0].toJSON());
                    return ScriptValue();
                }));
            // The inner quotes make the arguments a string of JSON, not an array, so they come
            // back as text in the echo.
            page->evaluate("__cumulex.plugins.DastrelDraftQueue.callProxyMethod('" + method +
                           "', '[\"a\"]', r => report({result: r}), e => report({error: e}));");
        });
    };
    callFromPage("echo");
    // The first error must be in before the proxy is set, or the echo might already find a queue.
    ASSERT_TRUE(reports->waitForCalls(1));
    plugin->setDraftQueue(std::make_shared<DraftQueueProxy>(cumulexDraftQueue));
    callFromPage("echo");
    callFromPage("rejectObject");
    ASSERT_TRUE(reports->waitForCalls(3));
    EXPECT_EQ(reports->values(), (std::vector<std::optional<JSON>>{
                                     JSON::parse(R"({"error": "Unable to get reference to draft queue"})"),
                                     JSON::parse(R"({"result": "echo echo [\"a\"]"})"),
                                     JSON::parse(R"({"error": "bad draft"})"),
                                 }));
}

}  // namespace
}  // namespace dastrel
