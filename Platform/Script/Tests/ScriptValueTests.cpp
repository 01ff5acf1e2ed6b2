/*
 * Runs script snippets through the fixture's context and checks how values, text, JSON, calls and
 * exceptions cross between C++ and script. Most tests evaluate an expression inside onQueue and
 * compare the resulting ScriptValue with what script semantics give. Where script must see a
 * native value, the test first stores it as a property of the global object and then evaluates
 * code that names it. Failures cross in both directions: script errors arrive as ScriptException
 * or through the context's exception handler, and native throws are caught by script.
 */
#include "Platform/Foundation/JSON.h"
#include "Platform/Script/Tests/ScriptFixture.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::script {
namespace {

using foundation::JSON;
using ScriptValueTest = ScriptFixture;

// Each row lists every predicate that must hold, so a predicate that wrongly says yes fails the
// row as surely as one that wrongly says no. An array must answer both isObject and isArray,
// giving "oa", and a function gives "of".
TEST_F(ScriptValueTest, KindsAndConversionsFollowScript) {
    struct Case {
        const char* expression;
        const char* kinds;  // u n b # s o f a: undefined null boolean number string object function array
        const char* text;
        bool truthy;
    };
    const Case cases[] = {
        {"undefined", "u", "undefined", false},
        {"null", "n", "null", false},
        {"true", "b", "true", true},
        {"0", "#", "0", false},
        {"1.5", "#", "1.5", true},
        {"''", "s", "", false},
        {"'text'", "s", "text", true},
        {"({})", "o", "[object Object]", true},
        {"[1, 2]", "oa", "1,2", true},
        {"(function f() {})", "of", "function f() {}", true},
    };
    onQueue([&] {
        for (const auto& c : cases) {
            // The parentheses make the text an expression; without them a leading brace would
            // start a block instead of an object literal.
            ScriptValue value = context->evaluate(std::string("(") + c.expression + ")");
            // Letters are appended in the order of the checks below, so the expected strings must
            // keep that order: "oa" matches, "ao" would not.
            std::string kinds;
            if (value.isUndefined()) kinds += 'u';
            if (value.isNull()) kinds += 'n';
            if (value.isBoolean()) kinds += 'b';
            if (value.isNumber()) kinds += '#';
            if (value.isString()) kinds += 's';
            if (value.isObject()) kinds += 'o';
            if (value.isFunction()) kinds += 'f';
            if (value.isArray()) kinds += 'a';
            EXPECT_EQ(kinds, c.kinds) << c.expression;
            EXPECT_EQ(value.toString(), c.text) << c.expression;
            EXPECT_EQ(value.toBool(), c.truthy) << c.expression;
        }
        // NaN is unequal to itself, so this needs isnan rather than EXPECT_EQ.
        EXPECT_TRUE(std::isnan(context->evaluate("'x'").toNumber()));
        EXPECT_EQ(context->evaluate("'12'").toNumber(), 12);
    });
    // A default-constructed value is given no context and is used here outside onQueue. It must
    // still read as undefined, and it has no JSON form.
    ScriptValue empty;
    EXPECT_TRUE(empty.isUndefined());
    EXPECT_EQ(empty.toString(), "undefined");
    EXPECT_FALSE(empty.toJSON());
}

// The two conversions differ in where a script error goes. toString returns an empty string and
// passes the error to the context's handler, while toStringOrThrow throws it to the C++ caller and
// leaves the handler alone.
TEST_F(ScriptValueTest, StringConversionThatThrowsIsReportedOrThrown) {
    std::vector<std::string> reported;
    context->setExceptionHandler([&](const ScriptException& exception) { reported.push_back(exception.description()); });
    onQueue([&] {
        ScriptValue value = context->evaluate("({toString() { throw new TypeError('no text'); }})");
        EXPECT_EQ(value.toString(), "");
        EXPECT_EQ(reported, std::vector<std::string>{"no text"});
        try {
            value.toStringOrThrow();
            ADD_FAILURE() << "no exception";
        } catch (const ScriptException& exception) {
            // The description is the bare message. The thrown script object travels along in
            // value(), and its own conversion adds the type name.
            EXPECT_EQ(exception.description(), "no text");
            ASSERT_TRUE(exception.value());
            EXPECT_EQ(exception.value()->toString(), "TypeError: no text");
        }
        // Still one entry, the one from toString above: an error that was thrown to the caller is
        // not reported a second time.
        EXPECT_EQ(reported.size(), 1u);
        // An error object that is merely a value converts like any other object; what counts is
        // whether the conversion itself throws.
        EXPECT_EQ(context->evaluate("new TypeError('bad')").toStringOrThrow(), "TypeError: bad");
    });
}

TEST_F(ScriptValueTest, JSONRoundTripsThroughScript) {
    // The values sit at edges of the conversion: a surrogate pair, empty containers, a string with
    // an embedded NUL (5 + 1 + 7 = 13 characters, hence the explicit length), and
    // 9007199254740991, which is 2^53 - 1, the last integer before doubles begin to skip some. The
    // fractions -2.5 and -0.125 are exact in binary, so plain equality is enough.
    const JSON cases[] = {
        JSON::parse(R"({"text": "h\u00e9llo \ud83d\ude00", "nested": {"list": [1, -2.5, true, null, "x"]}})"),
        JSON::array(),
        JSON::object(),
        JSON(std::string("with \0 inside", 13)),
        JSON(9007199254740991),
        JSON(-0.125),
        JSON(nullptr),
        JSON(false),
    };
    onQueue([&] {
        for (const auto& json : cases) {
            auto back = ScriptValue::fromJSON(*context, json).toJSON();
            // ASSERT rather than EXPECT, because the next line dereferences the optional.
            ASSERT_TRUE(back) << json.dump();
            EXPECT_EQ(*back, json);
        }
        // Script sees real objects, not text.
        ScriptValue object = ScriptValue::fromJSON(*context, JSON{{"a", JSON::array({1, 2})}});
        EXPECT_TRUE(object.property("a").isArray());
        EXPECT_EQ(object.property("a").toString(), "1,2");
    });
}

TEST_F(ScriptValueTest, ToJSONSeesWhatStringifySees) {
    onQueue([&] {
        // Stringify drops object members that are undefined or functions, so a and f vanish. Array
        // elements cannot vanish without shifting the others, so the same kinds of value, and NaN,
        // become null there.
        auto stringified = context->evaluate("({a: undefined, f() {}, b: [undefined, NaN, () => 1]})").toJSON();
        ASSERT_TRUE(stringified);
        EXPECT_EQ(*stringified, JSON::parse(R"({"b": [null, null, null]})"));
        // Stringify escapes a lone surrogate; other text comes back as UTF-8.
        EXPECT_EQ(context->evaluate("['x\\ud800', 'h\\u00e9']").toJSONText(), "[\"x\\ud800\",\"h\u00e9\"]");
        // At top level stringify gives undefined for these, which is no JSON text at all, so the
        // result is an empty optional and not JSON null.
        EXPECT_FALSE(context->evaluate("undefined").toJSON());
        EXPECT_FALSE(context->evaluate("(function () {})").toJSON());
        // A cycle makes stringify throw a TypeError, which must surface as an exception and not as
        // an empty optional.
        EXPECT_THROW(context->evaluate("var cycle = {}; cycle.self = cycle; cycle").toJSON(), ScriptException);
    });
}

// The JSON text of every kind of value is byte for byte what the engine's own JSON.stringify gives as a
// script string, read out through the replacing UTF-8 conversion. The cases run in one context, large
// texts between small ones, so a reused conversion buffer cannot leak bytes from one text into the next.
TEST_F(ScriptValueTest, JSONTextIsTheEnginesStringifyByteForByte) {
    // Backslashes are doubled so that the script parser, not the C++ compiler, reads the escapes.
    // Some rows have results that are easy to misjudge: 2 ** 53 + 1 rounds to 9007199254740992, -0
    // prints as 0, and holes and symbols in arrays become null. Integer-like keys come first in
    // ascending order, so the mixed object lists 2, 10, b, a, -1, x y. A Map gives {}, a typed
    // array gives an object keyed by index, and Object.create contributes just its own enumerable
    // member.
    const char* cases[] = {
        "null",
        "true",
        "false",
        "0",
        "-0",
        "1.5",
        "-2.5e-7",
        "2 ** 53 + 1",
        "-(2 ** 63)",
        "123456789012345678901234567890",
        "1e21",
        "Number.MAX_VALUE",
        "Number.MIN_VALUE",
        "NaN",
        "Infinity",
        "-Infinity",
        "Array.from({length: 200}, (_, i) => ({id: 'r' + i, name: 'Account ' + i, n: i * 0.1, ok: i % 2 == 0}))",
        "''",
        "'text'",
        "'h\\u00e9 \\u00ff'",
        "'\\u20ac \\u4e2d'",
        "'\\ud83d\\ude00'",
        "'x\\ud800y'",
        "'\\udc00'",
        "'\\ude00\\ud83d'",
        "'a\\u0000b\\u0001\\u001f\\u007f'",
        "'\"quoted\" back\\\\slash /'",
        "'\\b\\f\\n\\r\\t'",
        "'\\u2028\\u2029 </script>'",
        "'x'.repeat(1500000)",
        "'\\u00e9'.repeat(1000000) + '\\ud800'",
        "[]",
        "({})",
        "({b: 1, a: 2, 10: 'ten', 2: 'two', '-1': 'minus', 'x y': null})",
        "({nested: {deep: [1, [2, [3, {k: 'v'}]]]}})",
        "[1, , 3, undefined, () => 1, Symbol('s'), NaN, -0]",
        "({u: undefined, f() {}, s: Symbol('s'), [Symbol('k')]: 1, kept: 0})",
        "new Date(Date.UTC(2020, 1, 29, 12, 30, 15, 250))",
        "({toJSON() { return {made: 'by toJSON', n: -0}; }})",
        "[new Boolean(false), new Number(-0), new String('wrapped')]",
        "new Map([[1, 2]])",
        "new Uint8Array([1, 2, 3])",
        "Object.create({inherited: 1}, {own: {value: 2, enumerable: true}, hidden: {value: 3}})",
        "({get computed() { return 'got'; }})",
        "({'\\ud800key': '\\udfffvalue', '\\u00e9': '\\u00e9'})",
        "'short after long'",
        "undefined",
        "(function () {})",
        "Symbol('alone')",
    };
    onQueue([&] {
        for (const char* expression : cases) {
            ScriptValue value = context->evaluate(std::string("(") + expression + ")");
            // Both sides must serialize the same object, so the value is handed to script through
            // the global object instead of evaluating the expression twice.
            context->globalObject().setProperty("value", value);
            ScriptValue stringified = context->evaluate("JSON.stringify(value)");
            // Stays empty when stringify returns undefined, as for a function or a lone symbol;
            // toJSONText must then be empty too. Calling toString without the isString check would
            // yield the text "undefined" instead.
            std::optional<std::string> expected;
            if (stringified.isString()) expected = stringified.toString();
            EXPECT_EQ(value.toJSONText(), expected) << expression;
        }
    });
}

TEST_F(ScriptValueTest, JSONTextKeepsTheEnginesStringifyWhenScriptReplacesIt) {
    onQueue([&] {
        // Replaces the function on the original JSON object and then the global name itself, so a
        // conversion that looked up either one at call time would return the replacement's text.
        context->evaluate("JSON.stringify = () => 'replaced'; JSON = {stringify: () => 'replaced too'};");
        EXPECT_EQ(context->evaluate("({a: [1, -0, 'x']})").toJSONText(), R"({"a":[1,0,"x"]})");
        EXPECT_FALSE(context->evaluate("undefined").toJSONText());
        // Stringify throws a TypeError for a BigInt, and that must still come through as an
        // exception after the replacement.
        EXPECT_THROW(context->evaluate("({big: 1n})").toJSONText(), ScriptException);
    });
}

TEST_F(ScriptValueTest, TextCrossesAsUTF8AndBadSequencesBecomeReplacementCharacters) {
    onQueue([&] {
        ScriptValue emoji = ScriptValue::makeString(*context, "\U0001F600");
        context->globalObject().setProperty("emoji", emoji);
        // U+1F600 takes four bytes in UTF-8 but two UTF-16 units, and script's length counts
        // units.
        EXPECT_EQ(context->evaluate("emoji.length").toNumber(), 2);
        // The literal is split because a hex escape takes as many hex digits as follow, so the b
        // would otherwise join \xff. The stray \xff becomes one replacement character, and the
        // cut-off sequence \xe2\x82 becomes two, one for each byte.
        EXPECT_EQ(ScriptValue::makeString(*context,
                                          "a\xff"
                                          "b\xe2\x82")
                      .toString(),
                  "a\uFFFD"
                  "b\uFFFD\uFFFD");
        // Plain text has no escape for a lone surrogate, so it is replaced here, whereas JSON text
        // keeps it as an escape.
        EXPECT_EQ(context->evaluate("'x\\ud800y'").toString(), "x\uFFFDy");
        // The explicit length keeps the comparison from stopping at the embedded NUL.
        EXPECT_EQ(context->evaluate("'a\\u0000b'").toString(), std::string("a\0b", 3));
    });
}

TEST_F(ScriptValueTest, PropertiesMethodsAndCalls) {
    onQueue([&] {
        ScriptValue object = ScriptValue::makeObject(*context);
        object.setProperty("name", ScriptValue::makeString(*context, "first"));
        // The third argument makes the property resist both assignment and deletion, as the script
        // below tries.
        object.setProperty("fixed", ScriptValue::makeNumber(*context, 1), true);
        context->globalObject().setProperty("object", object);
        // This is not strict code, so the refused assignment and deletion pass silently; in strict
        // mode they would throw and the evaluation would fail.
        context->evaluate("object.name = 'second'; object.fixed = 2; delete object.fixed;");
        EXPECT_EQ(object.property("name").toString(), "second");
        EXPECT_EQ(object.property("fixed").toNumber(), 1);
        EXPECT_TRUE(object.hasProperty("fixed"));
        EXPECT_FALSE(object.hasProperty("absent"));
        EXPECT_TRUE(object.property("absent").isUndefined());
        // Reading a property of a value that is not an object gives undefined instead of failing.
        EXPECT_TRUE(ScriptValue::makeNumber(*context, 3).property("x").isUndefined());

        ScriptValue counter = context->evaluate("({n: 2, times(x) { return this.n * x; }})");
        // invokeMethod binds this to the object it is called on: 2 * 21 = 42.
        EXPECT_EQ(counter.invokeMethod("times", {ScriptValue::makeNumber(*context, 21)}).toNumber(), 42);
        ScriptValue times = counter.property("times");
        // A function fetched as a property has lost its object, so call takes this as a separate
        // argument: 2 * 5 = 10.
        EXPECT_EQ(times.call({ScriptValue::makeNumber(*context, 5)}, counter).toNumber(), 10);
        // The default-constructed value goes in as undefined, which stringify turns into null
        // inside an array.
        ScriptValue array = ScriptValue::makeArray(*context, {ScriptValue::makeNumber(*context, 1), ScriptValue()});
        EXPECT_EQ(*array.toJSON(), JSON::parse("[1, null]"));
        EXPECT_TRUE(array.strictEquals(array));
        // Strict equality of objects is identity, so a different array is unequal whatever it
        // holds.
        EXPECT_FALSE(array.strictEquals(ScriptValue::makeArray(*context, {})));
    });
}

TEST_F(ScriptValueTest, NativeFunctionsReceiveArgumentsAndActAsFunctions) {
    onQueue([&] {
        std::vector<std::size_t> counts;
        ScriptValue add = ScriptValue::makeFunction(*context, "add", [&](const std::vector<ScriptValue>& arguments) {
            counts.push_back(arguments.size());
            double sum = 0;
            for (const auto& argument : arguments) sum += argument.toNumber();
            return ScriptValue::makeNumber(*context, sum);
        });
        context->globalObject().setProperty("add", add);
        // The four ways of calling contribute 3 + 3 + 9 + 6 = 21. The null passed to call, apply
        // and bind is the this value, so it must not show up in the argument counts checked next.
        EXPECT_EQ(context->evaluate("add(1, 2) + add.call(null, 3) + add.apply(null, [4, 5]) + add.bind(null, 6)()")
                      .toNumber(),
                  21);
        EXPECT_EQ(counts, (std::vector<std::size_t>{2, 1, 2, 1}));
        EXPECT_EQ(context->evaluate("[typeof add, add instanceof Function, add.name].join()").toString(),
                  "function,true,add");
        EXPECT_TRUE(add.isFunction());
    });
}

// Whatever C++ type leaves the callback, script must be able to catch it. Native exceptions arrive
// as Error objects carrying the message, while a ScriptException that holds a value delivers that
// very value and its message goes unused.
TEST_F(ScriptValueTest, WhatANativeFunctionThrowsReachesScript) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* caught;  // what script sees in its catch block
    };
    // Made before the table, because the "value" row throws this object and script reads its code
    // back as E1.
    ScriptValue thrownObject = onQueue([&] { return context->evaluate("({code: 'E1'})"); });
    const Case cases[] = {
        {"standard", [] { throw std::runtime_error("disk full"); }, "Error:disk full"},
        {"script", [] { throw ScriptException("not allowed"); }, "Error:not allowed"},
        {"value", [&] { throw ScriptException("ignored", thrownObject); }, "Object:E1"},
        {"unknown", [] { throw 42; }, "Error:unknown native exception"},
    };
    onQueue([&] {
        for (const auto& c : cases) {
            // The property is overwritten on each pass, so the script text stays the same while
            // the fault behind it changes.
            context->globalObject().setProperty(
                "fails", ScriptValue::makeFunction(*context, "fails", [&c](const auto&) -> ScriptValue {
                    c.fault();
                    return ScriptValue();
                }));
            // If nothing were thrown, the result would be 'no exception', which matches no row.
            ScriptValue caught = context->evaluate(
                "try { fails(); 'no exception' } catch (e) { e instanceof Error ? 'Error:' + e.message : 'Object:' + "
                "e.code }");
            EXPECT_EQ(caught.toString(), c.caught) << c.name;
        }
    });
}

}  // namespace
}  // namespace platform::script
