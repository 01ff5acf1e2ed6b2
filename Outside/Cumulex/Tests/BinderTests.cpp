/*
 * Checks how bound methods decode arguments, answer failures and encode results, with no script
 * engine involved. A plugin or a lambda is bound to a TestConnection and invoked with JSON values
 * and recording callbacks, and the recorded answers are compared. The callbacks keep their values
 * for the length of a test, so a check looks at the last value or compares the call count before
 * and after. Tables of cases drive the tests for refused arguments and for integers.
 */
#include "Outside/Cumulex/Tests/ShapesPlugin.h"
#include "Outside/Cumulex/TestConnection.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>

namespace outside::cumulex::testing {
namespace {

using platform::foundation::JSON;

class BinderTest : public ::testing::Test {
protected:
    ShapesPlugin plugin;
    // Binds the plugin during construction, so the plugin has to stay declared above it. The bound
    // lambdas point into the plugin, and reverse destruction order removes them first.
    TestConnection connection{plugin};
    std::shared_ptr<RecordingCallback> first = RecordingCallback::make();
    std::shared_ptr<RecordingCallback> second = RecordingCallback::make();
};

TEST_F(BinderTest, EveryShapeReceivesDecodedArgumentsAndAnswersEncoded) {
    EXPECT_EQ(connection.methodNames(),
              (std::vector<std::string>{"log", "query", "store", "remove", "send", "batch", "register"}));

    // The method returns nothing, which comes back as an empty optional.
    EXPECT_FALSE(connection.invoke("log", {"hello"}));
    connection.invoke("query", {"SELECT 1", JSON::array({1, 2.5}), first, second});
    // The count is the number of parameters, here 2 for [1, 2.5]. The row's mode is absent, so the
    // encoded object has no such key.
    EXPECT_EQ(first->values(), (std::vector<std::optional<JSON>>{JSON{{"name", "SELECT 1"}, {"count", 2}}}));
    connection.invoke("store", {JSON::array({1, 2, 3}), "image/png", 3, first, second});
    EXPECT_EQ(first->lastValueAs<std::string>(), "image/png 3/3");
    connection.invoke("remove", {"", first, second});
    EXPECT_EQ(second->lastValueAs<std::string>(), "Invalid URL");
    // The return value comes straight from invoke(), while both callbacks stay unanswered until
    // completeSends(). The number in the token is the size of the pending list, 1 after the first
    // send.
    EXPECT_EQ(connection.invoke("send", {JSON{{"name", "request"}}, first, second}), JSON("TOKEN-1"));
    connection.invoke("batch", {JSON::array({JSON{{"name", "a"}}}), first});
    // Before this batch the last value was "image/png 3/3" from the store call, so an empty value
    // shows that the callback really was called.
    EXPECT_EQ(first->lastValue(), std::nullopt) << "a successful batch answers nothing (undefined)";
    connection.invoke("batch", {JSON::array({JSON{{"name", ""}}}), first});
    EXPECT_EQ(first->lastValue(), JSON("empty name"));
    EXPECT_EQ(connection.invoke("register", {second}), JSON("LISTENER-1"));

    // The failed remove and the failed batch are listed as well, because the plugin records a call
    // before it looks at the input.
    EXPECT_EQ(plugin.calls(), (std::vector<std::string>{"log hello", "query SELECT 1", "store image/png", "remove ",
                                                        "send request", "batch 1", "batch 1", "register"}));
}

TEST_F(BinderTest, CallbacksKeptByThePluginMayBeCalledLaterFromOtherThreads) {
    connection.invoke("send", {JSON{{"name", "later"}}, first, second});
    auto listener = RecordingCallback::make();
    connection.invoke("register", {listener});
    std::thread worker([&] {
        plugin.completeSends();
        // Each round passes a list of one number, 0 to 49, so the fiftieth recorded value, at
        // index 49, must be [49].
        for (int i = 0; i < 50; ++i) plugin.notify({i});
    });
    worker.join();
    ASSERT_TRUE(first->waitForCalls(1));
    EXPECT_EQ(first->lastValueAs<Row>(), (Row{"later answered", 200, Mode::safe}));
    ASSERT_TRUE(listener->waitForCalls(50));
    EXPECT_EQ(listener->values()[49], JSON::array({49}));
    // The plugin answers a pending send through its response callback only, so the error callback
    // has to remain untouched.
    EXPECT_EQ(second->callCount(), 0u);
}

TEST_F(BinderTest, ArgumentsThatDoNotDecodeAnswerThroughTheLastCallbackAndSkipTheMethod) {
    struct Case {
        const char* method;
        std::vector<TestArgument> arguments;
        std::string message;
        std::shared_ptr<RecordingCallback> answered;  // empty: thrown
    };
    // Positions in the messages count from 1 and include the callbacks. The query with a single
    // callback lacks its fourth argument, and the failure goes to the callback in third place,
    // since that is the last one passed. Text thrown while a value is decoded, such as "unknown
    // mode slow", follows the prefix that names the argument.
    const Case cases[] = {
        {"query",
         {5, JSON::array(), first, second},
         "Argument 1 of \"query\": type must be string, but is number",
         second},
        {"query",
         {"SELECT 1", "not a list", first, second},
         "Argument 2 of \"query\": type must be array, but is string",
         second},
        {"query", {"SELECT 1", JSON::array(), first}, "Argument 4 of \"query\" is not a function", first},
        {"send", {JSON{{"count", 1}}, first, second}, "Argument 1 of \"send\": key 'name' not found", second},
        {"send",
         {JSON{{"name", "x"}, {"mode", "slow"}}, first, second},
         "Argument 1 of \"send\": unknown mode slow",
         second},
        {"batch",
         {JSON::array({JSON{{"name", 3}}}), first},
         "Argument 1 of \"batch\": type must be string, but is number",
         first},
        {"log", {}, "Argument 1 of \"log\": the value is missing", nullptr},
        {"log", {TestArgument::undefined()}, "Argument 1 of \"log\": the value is missing", nullptr},
        {"log", {first}, "Argument 1 of \"log\" is a function, not a value", first},
        {"register", {42}, "Argument 1 of \"register\" is not a function", nullptr},
    };
    for (const auto& c : cases) {
        // The rows share the two callbacks, so the count is taken just before each call instead of
        // being assumed to be zero.
        auto before = c.answered ? c.answered->callCount() : 0;
        if (c.answered) {
            // A refused call has no result, even for "send", which returns a token when it runs.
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
    // Each method of the plugin records itself as its first step, so an empty list proves that
    // none of the cases got past decoding.
    EXPECT_TRUE(plugin.calls().empty());
}

TEST_F(BinderTest, OptionalArgumentsAcceptMissingUndefinedAndNull) {
    // A connection without a plugin starts empty, so the test can bind a lambda of its own under
    // any name.
    TestConnection optional;
    std::vector<std::optional<int>> seen;
    optional.bind("limit", [&](std::optional<int> limit) { seen.push_back(limit); });
    optional.invoke("limit", {});
    optional.invoke("limit", {TestArgument::undefined()});
    optional.invoke("limit", {nullptr});
    // The method has one parameter, so the second argument is dropped without an error and 7
    // arrives.
    optional.invoke("limit", {7, "ignored extra"});
    EXPECT_EQ(seen, (std::vector<std::optional<int>>{std::nullopt, std::nullopt, std::nullopt, 7}));
    EXPECT_THROW(optional.invoke("limit", {"seven"}), CumulexError);
    // The name alone decides: a function with another parameter type is still refused as a
    // duplicate.
    EXPECT_THROW(optional.bind("limit", [](int) {}), CumulexError);
    EXPECT_THROW(optional.invoke("unknown"), std::out_of_range);
}

TEST_F(BinderTest, IntegersArriveExactlyOrTheMethodIsNotCalled) {
    TestConnection integers;
    std::vector<std::string> seen;
    // The pointer parameter only carries the type T and is never dereferenced. The echo encodes
    // the value it received, so a number that was wrapped or truncated on the way would show in
    // the recorded text. An empty optional is written as "undefined".
    auto bindEcho = [&]<class T>(const char* name, T*) {
        integers.bind(name, [&seen](T value) {
            auto json = encodeValue(value);
            seen.push_back(json ? json->dump() : "undefined");
        });
    };
    bindEcho("int8", static_cast<std::int8_t*>(nullptr));
    bindEcho("uint8", static_cast<std::uint8_t*>(nullptr));
    bindEcho("uint16", static_cast<std::uint16_t*>(nullptr));
    bindEcho("int32", static_cast<std::int32_t*>(nullptr));
    bindEcho("uint32", static_cast<std::uint32_t*>(nullptr));
    bindEcho("int64", static_cast<std::int64_t*>(nullptr));
    bindEcho("uint64", static_cast<std::uint64_t*>(nullptr));
    bindEcho("bytes", static_cast<std::vector<std::uint8_t>*>(nullptr));
    bindEcho("optionalInt", static_cast<std::optional<int>*>(nullptr));

    constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
    constexpr auto uint64Max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* method;
        JSON value;
        const char* arrives;  // nullptr: refused
    };
    // An integer must fit its type: int8 takes -128 and 127 but refuses -129 and 128. A
    // floating-point value is refused even when it is whole, as 1.0 is for uint8, and so are
    // booleans and strings. The cast comes before the addition in the int64 case, so
    // 9223372036854775808 is formed without signed overflow. One bad element refuses a whole byte
    // list: [1, 300] does not arrive as [1].
    const Case cases[] = {
        {"int8", -128, "-128"},
        {"int8", 127, "127"},
        {"int8", 128, nullptr},
        {"int8", -129, nullptr},
        {"uint8", 0, "0"},
        {"uint8", 255, "255"},
        {"uint8", 256, nullptr},
        {"uint8", -1, nullptr},
        {"uint8", 1.9, nullptr},
        {"uint8", 1.0, nullptr},
        {"uint8", 1e3, nullptr},
        {"uint8", true, nullptr},
        {"uint8", "1", nullptr},
        {"uint8", nullptr, nullptr},
        {"uint16", 65535, "65535"},
        {"uint16", 65536, nullptr},
        {"int32", -2147483648LL, "-2147483648"},
        {"int32", 2147483647, "2147483647"},
        {"int32", 2147483648LL, nullptr},
        {"int32", 1e100, nullptr},
        {"int32", -1e100, nullptr},
        {"uint32", 4294967295LL, "4294967295"},
        {"uint32", -1, nullptr},
        {"int64", int64Max, "9223372036854775807"},
        {"int64", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {"int64", static_cast<std::uint64_t>(int64Max) + 1, nullptr},
        {"int64", 1.9, nullptr},
        {"int64", 1e100, nullptr},
        {"int64", false, nullptr},
        {"uint64", uint64Max, "18446744073709551615"},
        {"uint64", 0, "0"},
        {"uint64", -1, nullptr},
        {"uint64", 1e100, nullptr},
        {"uint64", 18446744073709551616.0, nullptr},
        {"bytes", JSON::array({0, 127, 255}), "[0,127,255]"},
        {"bytes", JSON::array(), "[]"},
        {"bytes", JSON::array({256, -1, 1.9, 300, true, 1e3}), nullptr},
        {"bytes", JSON::array({1, 300}), nullptr},
        {"bytes", JSON::array({1, true}), nullptr},
        {"bytes", JSON::array({1, 2.5}), nullptr},
        {"bytes", "AQI=", nullptr},
        {"optionalInt", nullptr, "undefined"},
        {"optionalInt", 7, "7"},
        {"optionalInt", 7.5, nullptr},
    };
    for (const auto& c : cases) {
        seen.clear();
        auto failures = first->callCount();
        // The callback is one argument more than the echo takes, so it is never decoded as a
        // value, yet a refusal is still answered through it.
        integers.invoke(c.method, {c.value, first});
        std::string what = std::string(c.method) + " " + c.value.dump();
        if (c.arrives) {
            EXPECT_EQ(seen, std::vector<std::string>{c.arrives}) << what;
            // An unchanged count shows that an accepted value did not also produce a failure.
            EXPECT_EQ(first->callCount(), failures) << what;
        } else {
            EXPECT_TRUE(seen.empty()) << what;
            ASSERT_EQ(first->callCount(), failures + 1) << what;
            // Only the code is compared, since the message differs with the kind of refusal.
            EXPECT_EQ(first->lastValue().value_or(JSON()).value("code", ""), "INVALID_ARGUMENTS") << what;
        }
    }
}

}  // namespace
}  // namespace outside::cumulex::testing
