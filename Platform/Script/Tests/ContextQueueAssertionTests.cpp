#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/Tests/ScriptFixture.h"

#include <future>
#include <string>

namespace platform::script {
namespace {

// Functions with a context-queue contract, as library code states one.
int requireContextQueue(ScriptContext& context) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    return 1;
}

int requireValueQueue(const ScriptValue& value) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(value);
    return 1;
}

class ContextQueueAssertionTest : public ScriptFixture {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ContextQueueAssertionTest, HoldsOnTheContextQueueAndForValuesWithoutALiveContext) {
    ScriptValue number = onQueue([&] {
        EXPECT_EQ(requireContextQueue(*context), 1);
        auto made = ScriptValue::makeNumber(*context, 7);
        EXPECT_EQ(requireValueQueue(made), 1);
        return made;
    });
    std::promise<int> performed;
    auto fromPerform = performed.get_future();
    context->perform([&] { performed.set_value(requireContextQueue(*context) + requireValueQueue(number)); });
    EXPECT_EQ(await(fromPerform), 2);

    // An empty value, and one whose context is gone, call no script: any thread may hold them.
    EXPECT_EQ(requireValueQueue(ScriptValue()), 1);
    auto queue = context->queue();
    context.reset();
    queue->sync([] {});  // the close block
    EXPECT_EQ(requireValueQueue(number), 1);
    EXPECT_THROW(number.toNumber(), ScriptException);
}

#ifndef NDEBUG

TEST_F(ContextQueueAssertionTest, AbortsOffTheContextQueueNamingTheFunctionAndTheQueue) {
    ScriptValue object = onQueue([&] { return ScriptValue::makeObject(*context); });
    const std::string queue = "\"test\\.script-context\".*on no queue";
    EXPECT_DEATH(requireContextQueue(*context), "requireContextQueue.*" + queue);
    EXPECT_DEATH(requireValueQueue(object), "requireValueQueue.*" + queue);
    // The script layer's own operations check the same way and name themselves; the raw accessors,
    // made for callers of the C API, name their caller.
    EXPECT_DEATH(context->evaluate("1"), "evaluate.*" + queue);
    EXPECT_DEATH(object.isObject(), "isObject.*" + queue);
    EXPECT_DEATH(ScriptValue::makeNumber(*context, 1), "makeNumber.*" + queue);
    EXPECT_DEATH(object.raw(), "TestBody.*" + queue);
}

#endif

}  // namespace
}  // namespace platform::script
