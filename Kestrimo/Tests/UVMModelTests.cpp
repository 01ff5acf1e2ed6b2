/*
 * Checks how the view tree, the app record and the free-form values travel between JSON text and
 * memory, by round trips and by deliberately damaged documents. The record tests mostly build a
 * valid document, change one part, dump it to text and decode that text, so the parser and the
 * record reader are exercised together. Failures are compared by error kind, coding path or a
 * short outcome string. The free-value tests also hold two readers, one over parsed values and one
 * over raw text, to the same results. The helpers return fresh documents and the tests share no
 * mutable state, so they can run in any order.
 */
#include "Kestrimo/UVM/DecodingError.h"
#include "Kestrimo/UVM/EncodingError.h"
#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Kestrimo/UVM/FreeJSONText.h"
#include "Kestrimo/UVM/UVMAppType.h"
#include "Kestrimo/UVM/UVMError.h"
#include "Kestrimo/UVM/UVMRoot.h"
#include "Platform/Foundation/JSON.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kestrimo {
namespace {

using platform::foundation::JSON;

// Meant for text known to be well formed: the result is unwrapped with no branch for a refused
// parse. A test that expects refusal calls parseJSON itself and checks the result.
JSON parsed(const std::string& text) { return platform::foundation::parseJSON(text).value(); }

// A valid document whose parts a test replaces.
JSON validRoot() {
    // The child has no name and an empty regions object, which lets the round trip show that both
    // come back as explicit nulls.
    return parsed(R"({"view": {"definition": "rvl/layout", "name": "root", "properties": {"direction": "column"},
                               "regions": {"components": {"name": "body", "components": [
                                   {"definition": "rvl/text", "properties": {"text": "$hello"}, "regions": {}}]}}},
                      "target": "mobile", "apiName": "Home", "id": "home-1"})");
}

// Folds the outcome into one string so that a single table can expect either error family.
// UVMError carries its key along, as in "UVMError:definition", while a DecodingError is reduced to
// its kind. Exceptions of other types pass through to the test.
std::string decodeFailure(const JSON& document) {
    try {
        // The changed document goes through text again, so what is tested is the full decode from
        // bytes and not a shortcut over the value in memory.
        UVMRoot::decode(document.dump());
    } catch (const UVMError& error) {
        return "UVMError:" + error.key();
    } catch (const DecodingError& error) {
        // A kind added to the enum needs its own case here; without one, control leaves the switch
        // and the failure is reported as "decoded".
        switch (error.kind()) {
            case DecodingError::Kind::typeMismatch: return "typeMismatch";
            case DecodingError::Kind::valueNotFound: return "valueNotFound";
            case DecodingError::Kind::keyNotFound: return "keyNotFound";
            case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
        }
    }
    // Success has a string of its own, so a document that should have failed shows up as a plain
    // mismatch in the table.
    return "decoded";
}

// The reading half checks values down to the nested child; the writing half pins the exact JSON,
// including members that the input left out.
TEST(UVMRootTest, ReadsAndWritesTheWholeTree) {
    const auto root = UVMRoot::decode(validRoot().dump());
    EXPECT_EQ(root.target, "mobile");
    EXPECT_EQ(root.apiName, "Home");
    EXPECT_EQ(root.id, "home-1");
    EXPECT_EQ(root.view.definition, "rvl/layout");
    // ASSERT rather than EXPECT, because the lines below dereference the optional and index the
    // vector.
    ASSERT_TRUE(root.view.regions.components.has_value());
    ASSERT_EQ(root.view.regions.components->components.size(), 1u);
    const auto& child = root.view.regions.components->components[0];
    // The leading "$" is kept as ordinary text; reading does not resolve or strip it.
    EXPECT_EQ(*child.properties.at("text").stringValue(), "$hello");
    EXPECT_FALSE(child.regions.components.has_value());

    auto written = parsed(root.encode());
    // The input child had no name and no components, yet both are written as null, so the output
    // shape stays the same whether or not they were set.
    EXPECT_EQ(written["view"]["regions"]["components"]["components"][0],
              parsed(R"({"definition": "rvl/text", "name": null, "properties": {"text": "$hello"},
                         "regions": {"components": null}})"));
    // A view has an id in memory, but it is left out of the JSON.
    EXPECT_FALSE(written["view"].contains("id"));
    // Decoding the output and encoding it again must change nothing. Both sides are compared as
    // parsed values, so spacing and member order in the text do not matter.
    EXPECT_EQ(parsed(UVMRoot::decode(root.encode()).encode()), written);
}

// Three groups of rules are pinned here. A required member that is missing or null gives UVMError
// "definition", whichever member it is. A value of the wrong JSON type gives typeMismatch. Null
// properties give valueNotFound, although leaving properties out altogether is accepted, as the
// next test shows.
TEST(UVMRootTest, ReadFailuresFollowTheMemberRules) {
    struct Case {
        std::string name;
        std::function<void(JSON&)> change;
        std::string expected;
    };
    // The callbacks edit the document in place. Assigning nullptr stores a JSON null, which keeps
    // the member present, whereas erase removes it; the two are separate cases because a reader
    // may treat them differently. The last case wraps the whole document in an array, so every
    // member is intact but the top level has the wrong type.
    const std::vector<Case> cases{
        {"root id missing", [](JSON& d) { d.erase("id"); }, "UVMError:definition"},
        {"root target null", [](JSON& d) { d["target"] = nullptr; }, "UVMError:definition"},
        {"root apiName missing", [](JSON& d) { d.erase("apiName"); }, "UVMError:definition"},
        {"view null", [](JSON& d) { d["view"] = nullptr; }, "UVMError:definition"},
        {"view missing", [](JSON& d) { d.erase("view"); }, "UVMError:definition"},
        {"view without regions", [](JSON& d) { d["view"].erase("regions"); }, "UVMError:definition"},
        {"view definition null", [](JSON& d) { d["view"]["definition"] = nullptr; }, "UVMError:definition"},
        {"child without definition",
         [](JSON& d) { d["view"]["regions"]["components"]["components"][0].erase("definition"); },
         "UVMError:definition"},
        {"target a number", [](JSON& d) { d["target"] = 5; }, "typeMismatch"},
        {"name an array", [](JSON& d) { d["view"]["name"] = JSON::array(); }, "typeMismatch"},
        {"properties null", [](JSON& d) { d["view"]["properties"] = nullptr; }, "valueNotFound"},
        {"properties an array", [](JSON& d) { d["view"]["properties"] = JSON::array(); }, "typeMismatch"},
        {"child properties null",
         [](JSON& d) { d["view"]["regions"]["components"]["components"][0]["properties"] = nullptr; }, "valueNotFound"},
        {"components not an array", [](JSON& d) { d["view"]["regions"]["components"]["components"] = 3; },
         "typeMismatch"},
        {"view a string", [](JSON& d) { d["view"] = "rvl/text"; }, "typeMismatch"},
        {"top level an array", [](JSON& d) { d = JSON::array({d}); }, "typeMismatch"},
    };
    for (const auto& testCase : cases) {
        // Built anew for each case so that one case's damage does not leak into the next.
        auto document = validRoot();
        testCase.change(document);
        EXPECT_EQ(decodeFailure(document), testCase.expected) << testCase.name;
    }
    // Malformed text cannot be made by editing a JSON value, so this case sits outside the table.
    EXPECT_THROW(UVMRoot::decode("{not json"), DecodingError);
}

// Defaults differ by member: a view without a name has no name, while components without a name
// get an empty string. Writing then keeps that difference visible as null against "".
TEST(UVMRootTest, AbsentOptionalMembersReadAsDefaultsAndWriteAsNull) {
    const auto root = UVMRoot::decode(R"({"view": {"definition": "rvl/list", "regions": {"components": {}}},
                                          "target": "t", "apiName": "a", "id": "i"})");
    EXPECT_FALSE(root.view.name.has_value());
    EXPECT_TRUE(root.view.properties.empty());
    ASSERT_TRUE(root.view.regions.components.has_value());
    // Compared with an optional holding "", so an absent name would fail here even though both
    // might look empty to a reader.
    EXPECT_EQ(root.view.regions.components->name, std::optional<std::string>(""));
    EXPECT_TRUE(root.view.regions.components->components.empty());

    const auto view = parsed(root.encode())["view"];
    EXPECT_TRUE(view["name"].is_null());
    EXPECT_EQ(view["properties"], JSON::object());
    EXPECT_EQ(view["regions"]["components"], parsed(R"({"name": "", "components": []})"));

    // An empty regions object means no components at all, unlike the empty components object
    // above, which yields a present but empty value.
    const auto bare =
        UVMRoot::decode(R"({"view": {"definition": "d", "regions": {}}, "target": "t", "apiName": "a", "id": "i"})");
    EXPECT_EQ(parsed(bare.encode())["view"]["regions"], parsed(R"({"components": null})"));

    // Built in memory without a name, components write null. The empty string above is therefore a
    // default of reading, and writing does not add it.
    UVMRoot made(UVMView("rvl/text", std::nullopt, {}, UVMRegions(UVMComponents(std::nullopt, {}))), "t", "a", "i");
    EXPECT_EQ(parsed(made.encode())["view"]["regions"]["components"], parsed(R"({"name": null, "components": []})"));
}

// The ids belong to the objects in memory: two reads of the same bytes differ in them, while a
// copy keeps those of its source, nested children included.
TEST(UVMRootTest, EveryReadDrawsNewIdsAndCopiesKeepThem) {
    const auto bytes = validRoot().dump();
    const auto first = UVMRoot::decode(bytes);
    const auto second = UVMRoot::decode(bytes);
    EXPECT_NE(first.view.id, second.view.id);
    EXPECT_NE(first.view.regions.components->components[0].id, second.view.regions.components->components[0].id);
    // Equal output despite different ids, which holds because ids are not written. Writing them
    // would make encoding the same document give different text on each read.
    EXPECT_EQ(first.encode(), second.encode());

    const UVMRoot copy = first;
    EXPECT_EQ(copy.view.id, first.view.id);
    EXPECT_EQ(copy.view.regions.components->components[0].id, first.view.regions.components->components[0].id);
}

// A layout document exactly `depth` levels deep: views nested in views as far as they fit (each adds
// four levels), the rest made up by arrays in the innermost view's properties.
std::string layoutOfDepth(std::size_t depth) {
    // Three levels are fixed: the root object, the innermost view and its properties. Each box
    // adds four: the view, its regions, the components object and the components array. For depth
    // 12, (12 - 3) / 4 gives 2 boxes, leaving 12 - 3 - 8 = 1 array, and 3 + 8 + 1 = 12. The depth
    // must be at least 3, since the unsigned subtraction would wrap below that.
    const std::size_t views = (depth - 3) / 4;
    const std::size_t arrays = depth - 3 - 4 * views;
    const auto innermost = R"({"definition": "leaf", "properties": {"list": )" +
                           testsupport::nestedJSON(arrays, "[", "]", "true") + R"(}, "regions": {}})";
    return R"({"target": "t", "apiName": "a", "id": "i", "view": )" +
           testsupport::nestedJSON(views, R"({"definition": "box", "regions": {"components": {"components": [)", "]}}}",
                                   innermost) +
           "}";
}

// Uses the parser's own limit, so the test follows if that limit changes. Depths at or under it
// must read completely, and deeper ones must fail as text that is no JSON.
TEST(UVMRootTest, ReadsNestingUpToTheParseLimitAndRefusesDeeperAsNoJSON) {
    using platform::foundation::kMaxJSONDepth;
    // The three depths leave different remainders modulo 4, so the padding arrays below the
    // innermost view vary in number and the limit is not tested against one shape alone.
    for (std::size_t depth : {kMaxJSONDepth - 3, kMaxJSONDepth - 1, kMaxJSONDepth}) {
        const auto root = UVMRoot::decode(layoutOfDepth(depth));
        // Starts at 1 for the root's own view and follows the first child until a view has no
        // components. The innermost view is not a box, hence the extra 1 in the expected count.
        std::size_t views = 1;
        for (const UVMView* view = &root.view; view->regions.components;
             view = &view->regions.components->components[0]) {
            ++views;
        }
        EXPECT_EQ(views, (depth - 3) / 4 + 1) << depth;
        // Reading the output again at the limit itself also shows that writing adds no nesting;
        // one extra level would make this decode throw.
        EXPECT_EQ(parsed(UVMRoot::decode(root.encode()).encode()), parsed(root.encode())) << depth;
    }
    // One level too many is the tightest case; three too many moves the excess to another mix of
    // views and arrays.
    for (std::size_t depth : {kMaxJSONDepth + 1, kMaxJSONDepth + 3}) {
        try {
            UVMRoot::decode(layoutOfDepth(depth));
            // Reached when decode returns normally, which would otherwise let the test pass
            // unnoticed.
            ADD_FAILURE() << depth << ": decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << depth;
        }
    }
}

// A reader started inside a larger document must report the outer keys as well as its own, so the
// error can be located from the outermost root.
TEST(UVMRootTest, ErrorsDeepInTheTreeCarryTheWholePathFromTheReadersRoot) {
    auto document = validRoot();
    // The fault is put in the second of two children one level further down, so the path has two
    // different indexes, 0 and 1, and a reader that mixed up levels or positions would be caught.
    document["view"]["regions"]["components"]["components"][0]["regions"] = parsed(
        R"({"components": {"components": [{"definition": "x", "regions": {}}, {"definition": 7, "regions": {}}]}})");
    try {
        // The braces make a root path holding "body"; the reader's own keys are added after it.
        UVMRoot::fromJSON(document, {JSONCodingKeys("body")});
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        // "components" appears twice in a row at each level because the regions member and the
        // array inside it share that name.
        const std::vector<std::string> expected{"body",    "view",       "regions",    "components", "components", "0",
                                                "regions", "components", "components", "1",          "definition"};
        std::vector<std::string> keys;
        for (const auto& key : error.codingPath()) keys.push_back(key.stringValue);
        EXPECT_EQ(keys, expected);
        // Position 9 is the second array index. Its key holds the number as well as the text "1",
        // so callers can tell an index from a member name.
        EXPECT_EQ(error.codingPath()[9].intValue, std::optional<std::int64_t>(1));
        EXPECT_EQ(error.description(),
                  "typeMismatch at \"body.view.regions.components.components.0.regions.components."
                  "components.1.definition\": Expected to decode a string but found a number instead.");
    }
}

// Numbers follow their container. As an object member, a number with an exact 64-bit integer value
// becomes an integer however it is spelled, so 1.0 and 7e0 read as 1 and 7. As an array element it
// becomes a double, so 1 reads as 1.0. Nulls disappear from both.
TEST(FreeJSONCodingTest, ObjectMembersAndArrayElementsReadByTheirOwnRules) {
    const auto properties = FreeJSONCoding::decodeObject(parsed(
        R"({"a": 1, "b": 1.0, "c": 1.5, "d": [1, 2.5], "e": null, "f": true, "g": 7e0, "h": 18446744073709551615,
            "i": -9223372036854775808, "s": "x", "o": {"n": null, "k": 2}, "z": [null, 1, null], "w": [[1, 2], [3]]})"));
    EXPECT_EQ(properties.at("a"), FreeJSONValue(1));
    EXPECT_EQ(properties.at("b"), FreeJSONValue(1));
    EXPECT_EQ(properties.at("c"), FreeJSONValue(1.5));
    EXPECT_EQ(properties.at("d"), FreeJSONValue(FreeJSONArray{1.0, 2.5}));
    // A null member is dropped from the object and not kept as an explicit null.
    EXPECT_EQ(properties.count("e"), 0u);
    EXPECT_EQ(properties.at("f"), FreeJSONValue(true));
    EXPECT_EQ(properties.at("g"), FreeJSONValue(7));
    // Too large for a signed 64-bit integer, so it falls back to a double and is compared with the
    // same literal rounded to double.
    EXPECT_EQ(properties.at("h"), FreeJSONValue(18446744073709551615.0));
    // The lowest signed value still reads as an integer; the lower bound is inclusive.
    EXPECT_EQ(properties.at("i"), FreeJSONValue(std::int64_t{INT64_MIN}));
    EXPECT_EQ(properties.at("s"), FreeJSONValue("x"));
    EXPECT_EQ(properties.at("o"), FreeJSONValue(FreeJSONObject{{"k", 2}}));
    // Dropping nulls closes the gaps: the 1 was at index 1 and is now at index 0.
    EXPECT_EQ(properties.at("z"), FreeJSONValue(FreeJSONArray{1.0}));
    EXPECT_EQ(properties.at("w"), FreeJSONValue(FreeJSONArray{FreeJSONArray{1.0, 2.0}, FreeJSONArray{3.0}}));
}

// The object read straight from text is the one decodeObject reads from the parsed value, for every
// value kind; text the parser refuses, and a top level that is no object, give nothing on both paths.
TEST(FreeJSONTextTest, ReadsWhatDecodingTheParsedValueReads) {
    using testsupport::nestedJSON;
    // Texts with embedded zero bytes are built with an explicit length, because a plain literal
    // would end at the first zero: 8 + 1 + 8 = 17 bytes for the two objects around a zero. Some
    // literals are split before a "b" because a hex escape would otherwise swallow that letter as
    // another digit. The nesting cases come in neighbouring pairs, 255 and 256 objects, then 255
    // and 256 arrays inside one object.
    const std::string cases[] = {
        "{}",
        R"({"data": {"uiapi": {"query": {"Account": {"edges": [{"node": {"Id": "001", "Name": {"value": "A"}}}]}}}}})",
        R"({"i": 9223372036854775807, "j": -9223372036854775808, "u": 9223372036854775808,
            "m": 18446744073709551615, "big": 18446744073709551616, "e": 1e400, "ne": -1e400})",
        R"({"z": -0, "zf": -0.0, "f": 7.0, "g": 7e0, "h": 0.1, "a": [-0, -0.0, 7, 9223372036854775807, 1e400]})",
        R"({"n": null, "a": [null, 1, null, [null], {"n": null}], "o": {"n": null, "k": 2}})",
        R"({"k": 1, "k": 2, "d": {"x": 1}, "d": null, "c": [1], "c": {"y": true}, "v": null, "v": "last"})",
        R"({"s": "caf\u00e9 \ud83d\ude00 \"q\" \\ \n \u0000 end", "\u00e9": "key", "": "empty key"})",
        R"({"t": true, "f": false, "b": "x", "order": {"b": 1, "a": 2, "C": 3, "_": 4}})",
        R"({"lone": "\ud800"})",
        "{\"bad\": \"\xFF\"}",
        R"({"a": 1} trailing)",
        R"({"a": 1,})",
        R"([{"a": 1}])",
        R"("text")",
        "null",
        "",
        nestedJSON(255, R"({"k":)", "}", "1"),
        nestedJSON(256, R"({"k":)", "}", "1"),
        R"({"k":)" + nestedJSON(255, "[", "]", "1") + "}",
        R"({"k":)" + nestedJSON(256, "[", "]", "1") + "}",
        // Whitespace, a byte order mark, and structure the grammar refuses.
        " \t\r\n{ \"a\" : [ 1 , { } , [ ] ] , \"b\" : { \"c\" : \"d\" } } \r\n",
        "\xEF\xBB\xBF{\"a\": 1}",
        "\xEF\xBB{\"a\": 1}",
        "  ",
        R"({"a" 1})",
        R"({"a":})",
        R"({,})",
        R"({"a": [1 2]})",
        R"({"a": [1,]})",
        R"({"a": 1}})",
        R"({"a": 1)",
        R"({"a": "open)",
        R"({'a': 1})",
        R"({a: 1})",
        R"({"a": tru})",
        R"({"a": truex})",
        R"({"a": True})",
        R"({"a": nul})",
        R"({"a": NaN, "b": Infinity})",
        std::string("{\"a\": 1} \0 trailing", 19),
        std::string("{\"a\": 1}\0{\"b\": 2}", 17),
        std::string("{\"a\": 1\0}", 9),
        std::string("\0{}", 3),
        // Numbers: every form the grammar allows, and the near misses it refuses.
        R"({"a": 1E5, "b": 1e-5, "c": -1.5e+3, "d": 0.1e1, "e": 1e-400, "f": 4.9e-324, "g": 2.2250738585072014e-308,
            "h": 123456789012345678901234567890, "i": -9223372036854775809, "j": 0.30000000000000004,
            "k": 9007199254740993, "l": -0, "m": 0, "n": 1.7976931348623157e308, "o": [1E5, -0, 0.1e1, 1e-400]})",
        R"({"a": 01})",
        R"({"a": -})",
        R"({"a": 1.})",
        R"({"a": .5})",
        R"({"a": +1})",
        R"({"a": 1e})",
        R"({"a": 1e+})",
        R"({"a": 1.e5})",
        R"({"a": 0x1})",
        R"({"a": -a})",
        // Escapes, surrogates and UTF-8 in values and keys.
        R"({"e": "\" \\ \/ \b \f \n \r \t \u00E9 \u00e9 \uD83D\uDE00 \u0000"})",
        R"({"e": "\x"})",
        R"({"e": "\u12"})",
        R"({"e": "\u12G4"})",
        R"({"e": "\udc00"})",
        R"({"e": "\ud800\u0041"})",
        R"({"e": "\ud800x"})",
        "{\"e\": \"a\xF0\x9F\x98\x80"
        "b\xE2\x82\xAC\xC3\xA9\"}",
        "{\"\xF0\x9F\x98\x80\": 1}",
        "{\"e\": \"\xC0\xAF\"}",
        "{\"e\": \"\xED\xA0\x80\"}",
        "{\"e\": \"\xF4\x90\x80\x80\"}",
        "{\"e\": \"\xE2\x82\"}",
        "{\"e\": \"\x80\"}",
        "{\"\xFF\": 1}",
        "{\"e\": \"a\x01"
        "b\"}",
        "{\"e\": \"a\tb\"}",
        std::string("{\"e\": \"a\0b\"}", 12),
    };
    for (const auto& text : cases) {
        const auto json = platform::foundation::parseJSON(text);
        // Refused text and a top level that is no object both become nullopt, which is the single
        // answer the text reader gives for either.
        const auto expected =
            json && json->is_object() ? std::optional<FreeJSONObject>(FreeJSONCoding::decodeObject(*json)) : std::nullopt;
        const auto read = parseFreeJSONObject(text);
        // Stops the test on a mismatch, since the comparisons below dereference both optionals.
        ASSERT_EQ(read.has_value(), expected.has_value()) << text;
        // Both readers refused the text, so there is no content to compare.
        if (!read) continue;
        EXPECT_EQ(*read, *expected) << text;
        // Written back, the texts match too: a double's sign (-0.0) shows there, not in ==.
        EXPECT_EQ(FreeJSONCoding::encodeObject(*read, {}).dump(), FreeJSONCoding::encodeObject(*expected, {}).dump())
            << text;
    }
}

// Writing keeps more than reading does: an explicit null and an integer inside an array are both
// written, but reading them back drops the null and turns the integer into a double.
TEST(FreeJSONCodingTest, WritesNestingAndExplicitNullAndRefusesHostObjects) {
    const FreeJSONObject properties{{"nested", FreeJSONArray{FreeJSONArray{1.0, 2.0}, FreeJSONArray{3}}},
                                    {"gone", FreeJSONValue::Null{}},
                                    {"flag", false},
                                    {"count", 3}};
    const auto written = FreeJSONCoding::encodeObject(properties, {});
    EXPECT_EQ(written, parsed(R"({"nested": [[1.0, 2.0], [3]], "gone": null, "flag": false, "count": 3})"));
    const auto readBack = FreeJSONCoding::decodeObject(written);
    EXPECT_EQ(readBack.count("gone"), 0u);
    EXPECT_EQ(readBack.at("nested"), FreeJSONValue(FreeJSONArray{FreeJSONArray{1.0, 2.0}, FreeJSONArray{3.0}}));

    // A host object is a program object held inside a free value. It has no JSON form, so writing
    // must throw and say where it was found.
    const FreeJSONValue handler(FreeJSONValue::HostObject{std::make_shared<int>(7)});
    try {
        // The empty braces are an empty root path, so the reported path begins at the view's own
        // "properties" member.
        UVMView("rvl/button", std::nullopt, {{"rvlButtonHandling", handler}}, UVMRegions(std::nullopt)).toJSON({});
        ADD_FAILURE() << "a host object was written";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.debugDescription(), "Invalid JSON value");
        EXPECT_EQ(error.codingPath(),
                  (std::vector<JSONCodingKeys>{JSONCodingKeys("properties"), JSONCodingKeys("rvlButtonHandling")}));
        // The offending value travels with the error, so a handler can inspect it.
        EXPECT_TRUE(error.value().has_value());
    }
    try {
        // The host object is at index 1 of an array that is itself at index 1, and the caller
        // starts at "list"; the expected path is therefore list, 1, 1.
        FreeJSONCoding::encodeArray(FreeJSONArray{1.0, FreeJSONArray{true, handler}}, {JSONCodingKeys("list")});
        ADD_FAILURE() << "a host object was written";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.codingPath(),
                  (std::vector<JSONCodingKeys>{JSONCodingKeys("list"), JSONCodingKeys(std::int64_t{1}),
                                               JSONCodingKeys(std::int64_t{1})}));
        EXPECT_EQ(error.codingPath().back().intValue, std::optional<std::int64_t>(1));
    }
}

// The keyed forms check presence and type before reading. The IfPresent form forgives a missing
// member and nothing else: a member that is present but null still throws.
TEST(FreeJSONCodingTest, KeyedReadsFailOnMissingNullOrWrongMembers) {
    const auto container = parsed(R"({"object": {"a": 1}, "array": [1], "null": null})");
    EXPECT_EQ(FreeJSONCoding::decodeObject(container, "object", {}).size(), 1u);
    EXPECT_EQ(FreeJSONCoding::decodeArray(container, "array", {}).size(), 1u);
    EXPECT_FALSE(FreeJSONCoding::decodeObjectIfPresent(container, "missing", {}).has_value());
    EXPECT_THROW(FreeJSONCoding::decodeObjectIfPresent(container, "null", {}), DecodingError);
    EXPECT_THROW(FreeJSONCoding::decodeObject(container, "missing", {}), DecodingError);
    EXPECT_THROW(FreeJSONCoding::decodeObject(container, "array", {}), DecodingError);
    EXPECT_THROW(FreeJSONCoding::decodeArray(container, "object", {}), DecodingError);
    // The element form has no key to look up, but it checks the type just the same, and here it is
    // given the number 1.
    EXPECT_THROW(FreeJSONCoding::decodeObjectElement(parsed("[1]")[0], {}), DecodingError);
}

// A small interface and one implementation, giving the next test two static types for the same
// object.
struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string greet() const = 0;
};
struct EnglishGreeter final : Greeter {
    std::string greet() const override { return "hello"; }
};

// Lookup goes by the type the pointer had when it was wrapped, not by the object's dynamic type.
// Code that wants to find an object through an interface must therefore store it as that
// interface.
TEST(FreeJSONValueTest, AHostObjectIsFoundOnlyAsTheTypeItWasStoredAs) {
    auto english = std::make_shared<EnglishGreeter>();
    // The conversion to the interface pointer happens before wrapping; without it the value would
    // be stored as the concrete type, as on the next line.
    const FreeJSONValue asInterface{FreeJSONValue::HostObject(std::shared_ptr<Greeter>(english))};
    const FreeJSONValue asConcrete{FreeJSONValue::HostObject(english)};

    ASSERT_NE(asInterface.hostObject()->as<Greeter>(), nullptr);
    EXPECT_EQ(asInterface.hostObject()->as<Greeter>()->greet(), "hello");
    // No downcast is tried, although the object really is of this type.
    EXPECT_EQ(asInterface.hostObject()->as<EnglishGreeter>(), nullptr);
    // Nor is there an upcast to the base class.
    EXPECT_EQ(asConcrete.hostObject()->as<Greeter>(), nullptr);
    EXPECT_EQ(asConcrete.hostObject()->as<EnglishGreeter>(), english);
    EXPECT_EQ(asInterface.hostObject()->as<int>(), nullptr);
    // Both values wrap the same object, but the stored type takes part in equality, so they
    // differ. The line below shows that a separate wrapper with the same type and pointer is
    // equal.
    EXPECT_NE(asInterface, asConcrete);
    EXPECT_EQ(asInterface, FreeJSONValue(FreeJSONValue::HostObject(std::shared_ptr<Greeter>(english))));
}

// The first route sets its optional members; the second has just an id and a null label, so one
// document covers both extremes.
JSON validApp() {
    return parsed(R"({"appType": "tabbar", "apiName": "App", "label": "App", "logo": "logo.png", "id": "app",
                      "routes": [{"id": "home", "label": "Home", "iconColor": "#fff", "iconURL": "/i.png",
                                  "pageRef": {"type": "standard__objectPage", "attributes": {"objectApiName": "Account"},
                                              "state": {}}},
                                 {"id": "more", "label": null}]})");
}

// Here absent members are left out of the output, unlike the view tree, which writes them as null.
TEST(UVMAppTypeTest, ReadsRoutesAndWritesOnlyPresentMembers) {
    const auto app = UVMAppType::decode(validApp().dump());
    ASSERT_EQ(app.routes().size(), 2u);
    const auto& home = app.routes()[0];
    ASSERT_TRUE(home.pageRef().has_value());
    EXPECT_EQ(home.pageRef()->attributes().at("objectApiName"), "Account");
    // The input's "state" member is missing from this output: the page reference keeps its type
    // and attributes and drops the rest.
    EXPECT_EQ(home.pageRef()->toJSON(),
              parsed(R"({"type": "standard__objectPage", "attributes": {"objectApiName": "Account"}})"));
    const auto& more = app.routes()[1];
    // A null label reads the same as a missing one, and is then omitted when written.
    EXPECT_FALSE(more.label().has_value());
    EXPECT_EQ(more.toJSON(), parsed(R"({"id": "more"})"));
    EXPECT_EQ(UVMAppType::decode(app.toJSON().dump()).toJSON(), app.toJSON());

    // The routes array may be empty.
    auto empty = validApp();
    empty["routes"] = JSON::array();
    EXPECT_TRUE(UVMAppType::decode(empty.dump()).routes().empty());
}

// Missing and null are told apart here, as keyNotFound and valueNotFound, where the view tree
// reports one error for both. Being optional does not excuse a wrong type: a numeric iconURL fails
// the document, and so does a fault in just one route.
TEST(UVMAppTypeTest, AnyBadMemberFailsTheWholeDocument) {
    struct Case {
        std::string name;
        std::function<void(JSON&)> change;
        DecodingError::Kind expected;
    };
    // Attributes must be strings: adding a number or a null beside the valid entry fails the read
    // and is not skipped.
    const std::vector<Case> cases{
        {"logo missing", [](JSON& d) { d.erase("logo"); }, DecodingError::Kind::keyNotFound},
        {"label null", [](JSON& d) { d["label"] = nullptr; }, DecodingError::Kind::valueNotFound},
        {"routes an object", [](JSON& d) { d["routes"] = JSON::object(); }, DecodingError::Kind::typeMismatch},
        {"route without id", [](JSON& d) { d["routes"][1].erase("id"); }, DecodingError::Kind::keyNotFound},
        {"route id null", [](JSON& d) { d["routes"][1]["id"] = nullptr; }, DecodingError::Kind::valueNotFound},
        {"attribute a number", [](JSON& d) { d["routes"][0]["pageRef"]["attributes"]["count"] = 5; },
         DecodingError::Kind::typeMismatch},
        {"attribute null", [](JSON& d) { d["routes"][0]["pageRef"]["attributes"]["x"] = nullptr; },
         DecodingError::Kind::valueNotFound},
        {"page ref without type", [](JSON& d) { d["routes"][0]["pageRef"].erase("type"); },
         DecodingError::Kind::keyNotFound},
        {"page ref without attributes", [](JSON& d) { d["routes"][0]["pageRef"].erase("attributes"); },
         DecodingError::Kind::keyNotFound},
        {"iconURL a number", [](JSON& d) { d["routes"][0]["iconURL"] = 1; }, DecodingError::Kind::typeMismatch},
        {"pageRef a string", [](JSON& d) { d["routes"][0]["pageRef"] = "x"; }, DecodingError::Kind::typeMismatch},
    };
    for (const auto& testCase : cases) {
        auto document = validApp();
        testCase.change(document);
        try {
            UVMAppType::decode(document.dump());
            ADD_FAILURE() << testCase.name << ": decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), testCase.expected) << testCase.name;
        }
    }
    // The first text is valid JSON with the wrong top level, the second is no JSON at all; both
    // surface as DecodingError.
    EXPECT_THROW(UVMAppType::decode("[]"), DecodingError);
    EXPECT_THROW(UVMAppType::decode(""), DecodingError);
}

}  // namespace
}  // namespace kestrimo
