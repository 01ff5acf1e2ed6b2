/*
 * Checks a script context from the test's own thread: what evaluation returns and throws, which
 * exceptions reach the handler, where posted blocks run, and what outlives garbage collection or
 * the context itself. Script work enters through onQueue, which waits, so locals captured by
 * reference can be read once it returns. Blocks given to perform from the test thread are not
 * waited for, so a test follows them with a promise or a later onQueue call before it looks at
 * their effects. The fixture makes a new context for each test, so script globals do not carry
 * over.
 */
#include "Platform/Script/ScriptPromise.h"
#include "Platform/Script/Tests/ScriptFixture.h"

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform::script {
namespace {

using ScriptContextTest = ScriptFixture;

TEST_F(ScriptContextTest, EvaluateReturnsTheCompletionValue) {
    onQueue([&] {
        EXPECT_EQ(context->evaluate("var x = 40; x + 2").toNumber(), 42);
        // The doubled backslashes leave the escapes for the script parser, while the expected text
        // is built by the C++ compiler. The surrogate pair must come back as one four-byte UTF-8
        // character, not as two halves.
        EXPECT_EQ(context->evaluate("'h\\u00e9llo ' + '\\ud83d\\ude00'").toString(), "h\u00e9llo \U0001F600");
        // A top-level `var` becomes a property of the global object, which is why x can be read
        // here; a `let` would not.
        EXPECT_EQ(context->globalObject().property("x").toNumber(), 40);
        EXPECT_TRUE(context->evaluate("").isUndefined());
    });
}

TEST_F(ScriptContextTest, EvaluateThrowsWhatScriptThrowsAndTheHandlerDoesNotSeeIt) {
    int handled = 0;
    context->setExceptionHandler([&](const ScriptException&) { ++handled; });
    struct Case {
        const char* script;
        const char* message;
    };
    // A null message marks errors whose wording is the engine's own, so only a non-empty
    // description is required of them.
    const Case cases[] = {
        {"throw new Error('boom')", "boom"},
        {"throw 'plain text'", "plain text"},
        {"throw {code: 7, message: 'object with message'}", "object with message"},
        {"throw 12", "12"},
        {"undefinedVariable + 1", nullptr},
        {"function (", nullptr},
    };
    onQueue([&] {
        for (const auto& c : cases) {
            try {
                context->evaluate(c.script, "test.js");
                ADD_FAILURE() << c.script << " did not throw";
            } catch (const ScriptException& error) {
                // A failed ASSERT returns from the lambda only, skipping the remaining cases; the
                // handler count below is still checked.
                ASSERT_TRUE(error.value()) << c.script;
                if (c.message)
                    EXPECT_EQ(error.description(), c.message) << c.script;
                else
                    EXPECT_FALSE(error.description().empty()) << c.script;
            }
        }
    });
    EXPECT_EQ(handled, 0);
}

// Of the two calls to `fails`, only the reporting one reaches the handler: "bad 1" is listed and
// "bad 2" goes to the catcher. The throwing getter, the missing method and the C++ exception from
// a block bring the list to four.
TEST_F(ScriptContextTest, ExceptionHandlerReceivesExceptionsNobodyTook) {
    std::mutex mutex;
    std::vector<std::string> messages;
    std::vector<bool> onContextQueue;
    context->setExceptionHandler([&](const ScriptException& error) {
        std::lock_guard lock(mutex);
        messages.push_back(error.description());
        onContextQueue.push_back(context->isOnQueue());
    });
    onQueue([&] {
        ScriptValue fails = context->evaluate("(function (x) { throw new TypeError('bad ' + x); })");
        EXPECT_TRUE(fails.call({ScriptValue::makeNumber(*context, 1)}).isUndefined());
        EXPECT_THROW(fails.callOrThrow({ScriptValue::makeNumber(*context, 2)}), ScriptException);
        ScriptValue object = context->evaluate("({ get broken() { throw new Error('getter'); } })");
        EXPECT_TRUE(object.property("broken").isUndefined());
        EXPECT_TRUE(object.invokeMethod("missing", {}).isUndefined());
    });
    std::promise<void> done;
    auto finished = done.get_future();
    context->perform([] { throw std::runtime_error("from a block"); });
    // Posted after the throwing block, so once `done` is set the handler has already seen "from a
    // block". It also shows that the queue goes on after a block throws.
    context->perform([&] { done.set_value(); });
    await(finished);

    std::lock_guard lock(mutex);
    EXPECT_EQ(messages, (std::vector<std::string>{"bad 1", "getter", "The value is not a function", "from a block"}));
    EXPECT_EQ(onContextQueue, std::vector<bool>(4, true));
}

TEST_F(ScriptContextTest, PerformRunsInlineOnTheQueueAndPostsFromElsewhere) {
    std::promise<bool> ranOnQueue;
    auto posted = ranOnQueue.get_future();
    context->perform([&] { ranOnQueue.set_value(context->isOnQueue()); });
    EXPECT_TRUE(await(posted));

    onQueue([&] {
        bool ran = false;
        context->perform([&] { ran = true; });
        EXPECT_TRUE(ran) << "perform on the context's own queue must run at once";
    });
    EXPECT_FALSE(context->isOnQueue());
}

TEST_F(ScriptContextTest, ValuesHeldElsewhereSurviveCollectionAndMayBeReleasedOnAnyThread) {
    std::vector<ScriptValue> held = onQueue([&] {
        std::vector<ScriptValue> values;
        for (int i = 0; i < 64; ++i) {
            // Nothing in script refers to these objects, so the protection held by the vector is
            // all that keeps them through the collection below.
            values.push_back(context->evaluate("({ marker: " + std::to_string(i) + " })"));
        }
        return values;
    });
    onQueue([&] { context->collectGarbage(); });
    onQueue([&] {
        for (int i = 0; i < 64; ++i) EXPECT_EQ(held[i].property("marker").toNumber(), i);
    });

    // Copies are released on several threads while script keeps the context busy.
    context->perform(
        [&] { context->evaluate("var garbage = []; for (let i = 0; i < 20000; ++i) garbage.push({i});"); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread owns its own set of copies, so no ScriptValue object is shared, only the
        // protection behind it. `held` still has a copy of each, which makes held.clear(), off the
        // queue, the final release.
        threads.emplace_back([copies = held]() mutable {
            while (!copies.empty()) copies.pop_back();
        });
    }
    for (auto& thread : threads) thread.join();
    held.clear();
    onQueue([&] {
        context->collectGarbage();
        // The count proves that the posted script ran to its end and that its global array
        // survived both the releases and the collection.
        EXPECT_EQ(context->evaluate("garbage.length").toNumber(), 20000);
    });
}

TEST_F(ScriptContextTest, ClosingTheContextFreesNativeFunctionsAndLeavesValuesInert) {
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;
    ScriptValue kept = onQueue([&] {
        ScriptValue function =
            ScriptValue::makeFunction(*context, "holder", [sentinel](const auto&) { return ScriptValue(); });
        context->globalObject().setProperty("holder", function);
        return context->evaluate("({ answer: 42 })");
    });
    // From here the function body's copy is the only owner, so `watch` expires exactly when that
    // body is destroyed.
    sentinel.reset();
    auto queue = context->queue();
    EXPECT_EQ(kept.context(), context);

    // Drops the last owner, since `kept` does not keep the context alive. The queue was fetched
    // beforehand because the steps below still need it.
    context.reset();
    EXPECT_EQ(kept.context(), nullptr);
    queue->sync([] {});  // the close block
    queue->sync([] {});  // the blocks that destroy finalized native function bodies
    EXPECT_TRUE(watch.expired());
    queue->sync([&] { EXPECT_THROW(kept.property("answer"), ScriptException); });
    kept = ScriptValue();
}

}  // namespace
}  // namespace platform::script
