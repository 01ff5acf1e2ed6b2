/*
 * Pins the JSON form of a page reference in both directions, and the text form of a list of them.
 * Encoding is compared as parsed JSON, so key order and spacing do not matter there, while the
 * list text has to equal the JSON dump character for character. Decoding is strict about the three
 * known members and indifferent to others.
 */
#include "Corvessa/MHC/PageRef.h"
#include "Corvessa/MHC/PageReferenceRoute.h"
#include "Corvessa/Tests/PageRefSamples.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvessa {
namespace {

using platform::foundation::JSON;

using testing::kQuickAction;

TEST(PageRefTests, EncodesAllThreeKeysEvenWhenEmpty) {
    EXPECT_EQ(JSON(kQuickAction), JSON::parse(R"({"type":"standard__quickAction","attributes":{"actionName":"Edit"},
                                                 "state":{"recordId":"001x"}})"));
    // Empty maps must be written as {} and not left out, because the decoding refuses a reference
    // that lacks either of them.
    EXPECT_EQ(JSON(PageRef{"native__packletHome", {}, {}}),
              JSON::parse(R"({"type":"native__packletHome","attributes":{},"state":{}})"));
    EXPECT_EQ(JSON(kQuickAction).get<PageRef>(), kQuickAction);
    EXPECT_EQ(PageReferenceRoute{kQuickAction}.pageReference, kQuickAction);
}

// One JSON text and what it decodes to; the name labels a failure.
struct DecodeCase {
    const char* name;
    const char* json;
    std::optional<PageRef> expected;  // nothing: the decoding fails
};

// Each refusal differs from a valid reference in one respect, such as a missing member, null, or a
// value that is no text. Nothing is converted: the number 1 does not become "1", and a list of
// pairs is not taken for an object. Empty texts are valid, even as a key.
TEST(PageRefTests, DecodesOnlyTextTypeAndTwoObjectsOfTexts) {
    const DecodeCase cases[] = {
        {"all three", R"({"type":"t","attributes":{"a":"1"},"state":{"s":"2"}})",
         PageRef{"t", {{"a", "1"}}, {{"s", "2"}}}},
        {"other members ignored", R"({"type":"t","attributes":{},"state":{},"extra":[1],"id":7})",
         PageRef{"t", {}, {}}},
        {"empty texts", R"({"type":"","attributes":{"":""},"state":{}})", PageRef{"", {{"", ""}}, {}}},
        {"no type", R"({"attributes":{},"state":{}})", std::nullopt},
        {"no attributes", R"({"type":"t","state":{}})", std::nullopt},
        {"no state", R"({"type":"t","attributes":{}})", std::nullopt},
        {"null attributes", R"({"type":"t","attributes":null,"state":{}})", std::nullopt},
        {"null state", R"({"type":"t","attributes":{},"state":null})", std::nullopt},
        {"type a number", R"({"type":1,"attributes":{},"state":{}})", std::nullopt},
        {"type null", R"({"type":null,"attributes":{},"state":{}})", std::nullopt},
        {"attribute a number", R"({"type":"t","attributes":{"a":1},"state":{}})", std::nullopt},
        {"state value a boolean", R"({"type":"t","attributes":{},"state":{"s":true}})", std::nullopt},
        {"state value null", R"({"type":"t","attributes":{},"state":{"s":null}})", std::nullopt},
        {"nested object", R"({"type":"t","attributes":{"a":{"b":"c"}},"state":{}})", std::nullopt},
        {"attributes as pairs", R"({"type":"t","attributes":[["a","1"]],"state":{}})", std::nullopt},
        {"state a text", R"({"type":"t","attributes":{},"state":"s"})", std::nullopt},
        {"an array", R"([{"type":"t","attributes":{},"state":{}}])", std::nullopt},
        {"a text", R"("t")", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing stays outside the expectation, so the exception counted below can only come from
        // the decoding.
        const JSON json = JSON::parse(c.json);
        if (c.expected) {
            EXPECT_EQ(json.get<PageRef>(), *c.expected);
        } else {
            EXPECT_THROW(json.get<PageRef>(), JSON::exception);
        }
    }
}

// The lists cover no entry, one, several, and one full of characters that need care: quotes,
// backslash, control characters, multi-byte UTF-8 and a NUL. That last text is built with its
// length of 6, since a plain literal would end at "nul".
TEST(PageRefTests, ListTextIsTheDumpOfTheListAndRefusesWhatTheDumpRefuses) {
    const std::vector<std::vector<PageRef>> lists = {
        {},
        {kQuickAction},
        {PageRef{"native__packletHome", {}, {}}, kQuickAction},
        {PageRef{"t \"quoted\" \\", {{"k\n", "tab\there"}, {"caf\xC3\xA9", "\xE2\x82\xAC \x01"}},
                 {{"", ""}, {"z", std::string("nul\0in", 6)}}}},
    };
    for (const auto& list : lists) EXPECT_EQ(pageRefsJSONText(list), JSON(list).dump());

    // Each list holds text that is not UTF-8: a byte that never occurs in it, a three-byte
    // character cut after two bytes, and an overlong form. They sit in a type, an attribute value
    // and a state key, and once behind a valid entry, so each place has to be checked.
    const std::vector<PageRef> invalid[] = {
        {PageRef{"bad \xFF", {}, {}}},
        {kQuickAction, PageRef{"t", {{"a", "cut \xE2\x82"}}, {}}},
        {PageRef{"t", {}, {{"key \xC0\xAF", "v"}}}},
    };
    for (const auto& list : invalid) EXPECT_THROW(pageRefsJSONText(list), JSON::exception);
}

}  // namespace
}  // namespace corvessa
