/*
 * Checks how native code observes and settles script promises: which handler runs, with what
 * value, when, and on which queue. Each test attaches native handlers with `then` and reads the
 * locals they write. Where the promise is settled from native code on the queue, the result is
 * read straight after the call, with no waiting; where another thread starts the settlement, a
 * std::promise carries it back to the test thread.
 */
#include "Platform/Script/ScriptPromise.h"
#include "Platform/Script/Tests/ScriptFixture.h"

#include <thread>

namespace platform::script {
namespace {

using ScriptPromiseTest = ScriptFixture;

struct Settlement {
    std::string outcome;
    std::string value;
};

TEST_F(ScriptPromiseTest, ThenRunsTheNativeHandlerOfTheSettlement) {
    struct Case {
        const char* name;
        std::function<ScriptValue(ScriptContext&)> make;
        const char* outcome;
        const char* value;
    };
    // The Error converts to "Error: no", whereas the thrown string stays "late" with no prefix. In
    // the last case makeResolved is given a rejected promise and takes over its state, so the
    // outcome is "rejected" with 3.
    const Case cases[] = {
        {"made resolved",
         [](ScriptContext& c) { return ScriptPromise::makeResolved(c, ScriptValue::makeString(c, "ok")); }, "fulfilled",
         "ok"},
        {"made rejected",
         [](ScriptContext& c) { return ScriptPromise::makeRejected(c, ScriptValue::makeError(c, "no")); }, "rejected",
         "Error: no"},
        {"script resolved", [](ScriptContext& c) { return c.evaluate("Promise.resolve(5)"); }, "fulfilled", "5"},
        {"async throws", [](ScriptContext& c) { return c.evaluate("(async () => { throw 'late'; })()"); }, "rejected",
         "late"},
        {"resolved with a thenable",
         [](ScriptContext& c) { return ScriptPromise::makeResolved(c, c.evaluate("Promise.reject(3)")); }, "rejected",
         "3"},
    };
    for (const auto& c : cases) {
        Settlement settlement = onQueue([&] {
            // The handlers write to this local, so the test relies on them running before `then`
            // returns. If neither ran, both fields would stay empty and the comparisons below
            // would fail.
            Settlement seen;
            bool isThenable = then(
                c.make(*context),
                [&](const ScriptValue& value) {
                    seen = {"fulfilled", value.toString()};
                },
                [&](const ScriptValue& value) {
                    seen = {"rejected", value.toString()};
                });
            EXPECT_TRUE(isThenable) << c.name;
            return seen;
        });
        EXPECT_EQ(settlement.outcome, c.outcome) << c.name;
        EXPECT_EQ(settlement.value, c.value) << c.name;
    }
}

TEST_F(ScriptPromiseTest, ThenIgnoresValuesWithoutACallableThen) {
    onQueue([&] {
        // The third object does have a `then`, but it is a number: a property of that name is not
        // enough, it must be callable.
        for (const char* expression : {"5", "({})", "({then: 1})", "undefined"}) {
            bool called = false;
            EXPECT_FALSE(then(context->evaluate(std::string("(") + expression + ")"), [&](const ScriptValue&) {
                called = true;
            })) << expression;
            EXPECT_FALSE(called);
        }
    });
}

TEST_F(ScriptPromiseTest, ReactionsRunWhenTheOutermostCallReturns) {
    onQueue([&] {
        // Native code calling in: the reaction has run by the time resolve() returns.
        ScriptPromise deferred = ScriptPromise::makeDeferred(*context);
        bool reacted = false;
        then(deferred.promise(), [&](const ScriptValue&) { reacted = true; });
        EXPECT_FALSE(reacted);
        deferred.resolve(ScriptValue::makeNumber(*context, 1));
        EXPECT_TRUE(reacted);

        // A call nested in script: the reaction waits until script returns to native code.
        ScriptPromise nested = ScriptPromise::makeDeferred(*context);
        // Starts as true so that the later EXPECT_FALSE can pass only if `settle` really ran and
        // saw the reaction still pending.
        bool reactedInside = true;
        bool nestedReacted = false;
        then(nested.promise(), [&](const ScriptValue&) { nestedReacted = true; });
        // The body refers to locals of this block, so script must not call `settle` after the
        // block ends, although the global object still holds it.
        context->globalObject().setProperty("settle", ScriptValue::makeFunction(*context, "settle", [&](const auto&) {
                                                nested.resolve(ScriptValue::makeNumber(*context, 2));
                                                reactedInside = nestedReacted;
                                                return ScriptValue();
                                            }));
        // Inside `settle` the promise is resolved but nestedReacted is still false, which
        // reactedInside records. The reaction runs once the script has finished, before evaluate
        // returns, so nestedReacted is true on the next lines.
        context->evaluate("settle(); var afterSettle = true;");
        EXPECT_FALSE(reactedInside);
        EXPECT_TRUE(nestedReacted);
    });
}

TEST_F(ScriptPromiseTest, ADeferredSettledFromAnotherThreadReactsOnTheContextQueue) {
    std::promise<std::pair<double, bool>> reaction;
    auto reacted = reaction.get_future();
    ScriptPromise deferred = onQueue([&] {
        ScriptPromise made = ScriptPromise::makeDeferred(*context);
        // Script's own `then` returns a second promise for the doubled value, so the native
        // handler sees 21 * 2 = 42 only after the script reaction has run.
        ScriptValue doubled =
            made.promise().invokeMethod("then", {context->evaluate("(function (x) { return x * 2; })")});
        then(doubled, [&](const ScriptValue& value) { reaction.set_value({value.toNumber(), context->isOnQueue()}); });
        return made;
    });
    std::thread settler([&, deferred] {
        // Making the number requires the context's queue, so the thread posts a block instead of
        // settling directly. The block has its own copy of `deferred` because it may run after the
        // thread's function has returned.
        context->perform([&, deferred] { deferred.resolve(ScriptValue::makeNumber(*context, 21)); });
    });
    settler.join();
    // Waiting here keeps `reaction` alive until the handler has set it. The binding `onQueue`
    // hides the fixture's method of that name for the rest of the test.
    auto [value, onQueue] = await(reacted);
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(onQueue);
}

}  // namespace
}  // namespace platform::script
