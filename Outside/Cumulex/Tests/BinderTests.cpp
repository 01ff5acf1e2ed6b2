#include "Outside/Cumulex/Tests/ShapesPlugin.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <thread>

namespace outside::cumulex::testing {
namespace {

using platform::foundation::JSON;

class BinderTest : public ::testing::Test {
protected:
    ShapesPlugin plugin;
    TestConnection connection{plugin};
    std::shared_ptr<RecordingCallback> first = RecordingCallback::make();
    std::shared_ptr<RecordingCallback> second = RecordingCallback::make();
};

TEST_F(BinderTest, EveryShapeReceivesDecodedArgumentsAndAnswersEncoded) {
    EXPECT_EQ(connection.methodNames(),
              (std::vector<std::string>{"log", "query", "store", "remove", "send", "batch", "register"}));

    EXPECT_FALSE(connection.invoke("log", {"hello"}));
    connection.invoke("query", {"SELECT 1", JSON::array({1, 2.5}), first, second});
    EXPECT_EQ(first->values(), (std::vector<std::optional<JSON>>{JSON{{"name", "SELECT 1"}, {"count", 2}}}));
    connection.invoke("store", {JSON::array({1, 2, 3}), "image/png", 3, first, second});
    EXPECT_EQ(first->lastValueAs<std::string>(), "image/png 3/3");
    connection.invoke("remove", {"", first, second});
    EXPECT_EQ(second->lastValueAs<std::string>(), "Invalid URL");
    EXPECT_EQ(connection.invoke("send", {JSON{{"name", "request"}}, first, second}), JSON("TOKEN-1"));
    connection.invoke("batch", {JSON::array({JSON{{"name", "a"}}}), first});
    EXPECT_EQ(first->lastValue(), std::nullopt) << "a successful batch answers nothing (undefined)";
    connection.invoke("batch", {JSON::array({JSON{{"name", ""}}}), first});
    EXPECT_EQ(first->lastValue(), JSON("empty name"));
    EXPECT_EQ(connection.invoke("register", {second}), JSON("LISTENER-1"));

    EXPECT_EQ(plugin.calls(), (std::vector<std::string>{"log hello", "query SELECT 1", "store image/png", "remove ",
                                                        "send request", "batch 1", "batch 1", "register"}));
}

TEST_F(BinderTest, CallbacksKeptByThePluginMayBeCalledLaterFromOtherThreads) {
    connection.invoke("send", {JSON{{"name", "later"}}, first, second});
    auto listener = RecordingCallback::make();
    connection.invoke("register", {listener});
    std::thread worker([&] {
        plugin.completeSends();
        for (int i = 0; i < 50; ++i) plugin.notify({i});
    });
    worker.join();
    ASSERT_TRUE(first->waitForCalls(1));
    EXPECT_EQ(first->lastValueAs<Row>(), (Row{"later answered", 200, Mode::safe}));
    ASSERT_TRUE(listener->waitForCalls(50));
    EXPECT_EQ(listener->values()[49], JSON::array({49}));
    EXPECT_EQ(second->callCount(), 0u);
}

TEST_F(BinderTest, ArgumentsThatDoNotDecodeAnswerThroughTheLastCallbackAndSkipTheMethod) {
    struct Case {
        const char* method;
        std::vector<TestArgument> arguments;
        std::string message;
        std::shared_ptr<RecordingCallback> answered;  // empty: thrown
    };
    const Case cases[] = {
        {"query", {5, JSON::array(), first, second}, "Argument 1 of \"query\": type must be string, but is number",
         second},
        {"query", {"SELECT 1", "not a list", first, second},
         "Argument 2 of \"query\": type must be array, but is string", second},
        {"query", {"SELECT 1", JSON::array(), first}, "Argument 4 of \"query\" is not a function", first},
        {"send", {JSON{{"count", 1}}, first, second}, "Argument 1 of \"send\": key 'name' not found", second},
        {"send", {JSON{{"name", "x"}, {"mode", "slow"}}, first, second},
         "Argument 1 of \"send\": unknown mode slow", second},
        {"batch", {JSON::array({JSON{{"name", 3}}}), first}, "Argument 1 of \"batch\": type must be string, but is number",
         first},
        {"log", {}, "Argument 1 of \"log\": the value is missing", nullptr},
        {"log", {TestArgument::undefined()}, "Argument 1 of \"log\": the value is missing", nullptr},
        {"log", {first}, "Argument 1 of \"log\" is a function, not a value", first},
        {"register", {42}, "Argument 1 of \"register\" is not a function", nullptr},
    };
    for (const auto& c : cases) {
        auto before = c.answered ? c.answered->callCount() : 0;
        if (c.answered) {
            EXPECT_FALSE(connection.invoke(c.method, c.arguments)) << c.message;
            ASSERT_EQ(c.answered->callCount(), before + 1) << c.message;
            EXPECT_EQ(c.answered->lastValue(), (JSON{{"code", "INVALID_ARGUMENTS"}, {"message", c.message}}));
        } else {
            try {
                connection.invoke(c.method, c.arguments);
                ADD_FAILURE() << c.message << ": nothing thrown";
            } catch (const CumulexError& error) {
                EXPECT_EQ(error.code(), CumulexError::Code::invalidArguments);
                EXPECT_EQ(error.failure(), (JSON{{"code", "INVALID_ARGUMENTS"}, {"message", c.message}}));
            }
        }
    }
    EXPECT_TRUE(plugin.calls().empty());
}

TEST_F(BinderTest, OptionalArgumentsAcceptMissingUndefinedAndNull) {
    TestConnection optional;
    std::vector<std::optional<int>> seen;
    optional.bind("limit", [&](std::optional<int> limit) { seen.push_back(limit); });
    optional.invoke("limit", {});
    optional.invoke("limit", {TestArgument::undefined()});
    optional.invoke("limit", {nullptr});
    optional.invoke("limit", {7, "ignored extra"});
    EXPECT_EQ(seen, (std::vector<std::optional<int>>{std::nullopt, std::nullopt, std::nullopt, 7}));
    EXPECT_THROW(optional.invoke("limit", {"seven"}), CumulexError);
    EXPECT_THROW(optional.bind("limit", [](int) {}), CumulexError);
    EXPECT_THROW(optional.invoke("unknown"), std::out_of_range);
}

}  // namespace
}  // namespace outside::cumulex::testing
