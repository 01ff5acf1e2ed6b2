/*
 * Exercises the factory that turns the JSON text of a page reference into a destination. The tests
 * go through create() for text alone, and referenceOf() reaches the page reference behind the
 * result, so both the concrete type and the stored attributes can be checked. Unreadable text
 * gives an empty result, known page types give their own classes, and other types give a generic
 * destination. The last test calls the factory directly to pass an org and an original.
 */
#include "Platform/Foundation/JSON.h"
#include "Tessaline/DestinationFactory.h"

#include "Tessaline/Link.h"
#include "Tessaline/ObjectHome.h"
#include "Tessaline/PageReferenceDestination.h"
#include "Tessaline/Record.h"
#include "Tessaline/Settings.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>

namespace tessaline {
namespace {

using platform::foundation::JSON;

AnyDestination create(std::string_view text) { return DestinationFactory::create(text, std::nullopt, {}); }

// The cast to a reference throws std::bad_cast when the destination carries no page reference.
// Callers first assert the concrete type, and keep the destination in a local variable while they
// use the result.
const PageReference& referenceOf(const AnyDestination& destination) {
    return dynamic_cast<const PageReferenceRepresentable&>(*destination).pageReference();
}

TEST(DestinationFactoryTest, BadInputGivesNothing) {
    // The cases go from text that is not JSON, through JSON that is not an object and a type that
    // is missing or not a string, to known page types whose required attribute is missing, of the
    // wrong kind or unusable.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "type: standard__recordPage"},
        {"empty text", ""},
        {"top-level array", R"([{"type":"standard__recordPage"}])"},
        {"top-level string", R"("standard__recordPage")"},
        {"trailing comma", R"({"type":"x",})"},
        {"invalid UTF-8", "{\"type\":\"\xff\"}"},
        {"no type", R"({"attributes":{}})"},
        {"null type", R"({"type":null})"},
        {"numeric type", R"({"type":1})"},
        {"record without recordId", R"({"type":"standard__recordPage","attributes":{"objectApiName":"A"}})"},
        {"numeric recordId", R"({"type":"standard__recordPage","attributes":{"recordId":1}})"},
        {"object page without attributes", R"({"type":"standard__objectPage"})"},
        {"web page with empty url", R"({"type":"standard__webPage","attributes":{"url":""}})"},
        {"web page with a url that does not parse", R"({"type":"standard__webPage","attributes":{"url":"a b"}})"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(create(text));
    }
}

TEST(DestinationFactoryTest, RecordPageKeepsThePageReferenceAsRead) {
    auto onlyId = create(R"({"type":"standard__recordPage","attributes":{"recordId":"001"}})");
    // An assertion that ends the test, because the following lines dereference the pointer.
    ASSERT_NE(onlyId.as<Record>(), nullptr);
    EXPECT_EQ(onlyId.as<Record>()->id(), "001");
    EXPECT_FALSE(onlyId.as<Record>()->type());
    // The attributes hold only what the text held: no "actionName" is added, unlike in a Record
    // built through its constructor.
    EXPECT_EQ(referenceOf(onlyId).attributes(), (JSON{{"recordId", "001"}}));
    EXPECT_FALSE(referenceOf(onlyId).state());

    auto numericType = create(
        R"({"type":"standard__recordPage","attributes":{"recordId":"001","objectApiName":5,"n":[null]},"state":{"s":1}})");
    ASSERT_NE(numericType.as<Record>(), nullptr);
    EXPECT_FALSE(numericType.as<Record>()->type());
    // The number 5 gives the record no type, yet it stays in the attributes as it was read.
    EXPECT_EQ(referenceOf(numericType).attributes(),
              (JSON{{"recordId", "001"}, {"objectApiName", 5}, {"n", {nullptr}}}));
    EXPECT_EQ(referenceOf(numericType).state(), (JSON{{"s", 1}}));
}

TEST(DestinationFactoryTest, ObjectAndWebPages) {
    auto home = create(R"({"type":"standard__objectPage","attributes":{"objectApiName":"Case","actionName":"list"}})");
    ASSERT_NE(home.as<ObjectHome>(), nullptr);
    EXPECT_EQ(home.as<ObjectHome>()->type(), "Case");
    EXPECT_EQ(referenceOf(home).attributes()["actionName"], "list");

    auto link = create(R"({"type":"standard__webPage","attributes":{"url":"https://example.com/x"}})");
    ASSERT_NE(link.as<Link>(), nullptr);
    EXPECT_EQ(link.as<Link>()->url().absoluteString(), "https://example.com/x");
}

TEST(DestinationFactoryTest, OtherTypesBecomePageReferenceDestinations) {
    struct Case {
        const char* name;
        const char* text;
        const char* type;
        JSON attributes;
        // No value means that the page reference has no state, which is not the same as an empty
        // object.
        std::optional<JSON> state;
    };
    // Type names match by exact case, so the capital S keeps the second case from becoming a
    // Record despite its recordId. Attributes that are not an object become an empty object, and a
    // state that is not an object is dropped. An empty type is still a string, so it is accepted
    // where a missing one is not.
    const std::vector<Case> cases = {
        {"quick action", R"({"type":"standard__quickAction","attributes":{"a":1},"state":{"s":"t"}})",
         "standard__quickAction", JSON{{"a", 1}}, JSON{{"s", "t"}}},
        {"known type in another case", R"({"type":"Standard__recordPage","attributes":{"recordId":"001"}})",
         "Standard__recordPage", JSON{{"recordId", "001"}}, std::nullopt},
        {"attributes as array", R"({"type":"custom","attributes":[1,2]})", "custom", JSON::object(), std::nullopt},
        {"state as text", R"({"type":"custom","state":"x"})", "custom", JSON::object(), std::nullopt},
        {"empty type", R"({"type":""})", "", JSON::object(), std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto destination = create(testCase.text);
        ASSERT_NE(destination.as<PageReferenceDestination>(), nullptr);
        EXPECT_EQ(referenceOf(destination).type(), testCase.type);
        EXPECT_EQ(referenceOf(destination).attributes(), testCase.attributes);
        EXPECT_EQ(referenceOf(destination).state(), testCase.state);
    }
}

TEST(DestinationFactoryTest, NestingUpToTheParseLimitIsKeptAndDeeperGivesNothing) {
    using platform::foundation::kMaxJSONDepth;
    // The page reference and its attributes take two levels; the rest nests inside one attribute.
    const auto pageReference = [](std::size_t depth) {
        return R"({"type":"custom","attributes":{"deep":)" + testsupport::nestedJSON(depth - 2, "[", "]", "") + "}}";
    };
    for (std::size_t depth : {kMaxJSONDepth - 1, kMaxJSONDepth}) {
        SCOPED_TRACE(depth);
        auto destination = create(pageReference(depth));
        ASSERT_NE(destination.as<PageReferenceDestination>(), nullptr);
        // Walks the nested arrays by pointer, so no level is copied.
        const JSON* inner = &referenceOf(destination).attributes()["deep"];
        // Starts at 3 for the page reference, its attributes and the outermost array. For a depth
        // of 5 the value is [[[]]]: two steps inward reach the empty array and bring the count to
        // 5.
        std::size_t levels = 3;
        for (; !inner->empty(); inner = &(*inner)[0]) ++levels;
        EXPECT_EQ(levels, depth);
    }
    // One level past the limit pins the boundary, and the large depth checks that far deeper text
    // is refused in the same way. Both elements must have one type for the loop's list to be
    // deduced.
    for (std::size_t depth : {kMaxJSONDepth + 1, std::size_t{100000}}) {
        SCOPED_TRACE(depth);
        EXPECT_FALSE(create(pageReference(depth)));
    }
}

TEST(DestinationFactoryTest, OrgAndOriginalAreStored) {
    const Settings original(false, std::nullopt, {});
    auto destination = DestinationFactory::create(
        R"({"type":"standard__objectPage","attributes":{"objectApiName":"A"}})", Org("00D1", std::nullopt), original);
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->org()->id(), "00D1");
    EXPECT_NE(destination->original().as<Settings>(), nullptr);
}

}  // namespace
}  // namespace tessaline
