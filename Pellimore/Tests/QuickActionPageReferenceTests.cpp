/*
 * Checks how quick actions are recognised and how their page references are written and read back.
 * The tests cover the name suffixes, the properties read from a page reference, the kind of a
 * QuickAction, and the JSON text made by createdStandardQuickActionJSON. References are mostly
 * obtained through the real DestinationFactory, by way of readPageReference, so these tests also
 * depend on how the factory reads JSON.
 */
#include "Pellimore/Services/QuickActionService/PageReferenceQuickAction.h"
#include "Pellimore/Services/QuickActionService/QuickActionKind.h"
#include "Pellimore/Services/QuickActionService/QuickActionPageRef.h"
#include "Pellimore/Services/QuickActionService/QuickActionUtils.h"
#include "Pellimore/Services/QuickActionService/StandardQuickActionJSON.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/PageReferenceDestination.h"
#include "Tessaline/QuickAction.h"

#include <gtest/gtest.h>

namespace pellimore {
namespace {

using platform::foundation::JSON;
using tessaline::PageReference;

// The page reference that the destination factory reads from `json`.
PageReference readPageReference(const JSON& json) {
    // The JSON is turned into text first because the factory is given text, as it would be with
    // the output of createdStandardQuickActionJSON.
    auto destination = tessaline::DestinationFactory::create(json.dump(), std::nullopt, {});
    auto representable = dynamic_cast<const tessaline::PageReferenceRepresentable*>(destination.get());
    // The cast gives null for a destination of another kind; throwing fails the running test with
    // a reason instead of dereferencing null.
    if (!representable) throw std::runtime_error("not a page reference destination");
    return representable->pageReference();
}

TEST(QuickActionUtilsTest, SuffixTestsAreExactAndCaseSensitive) {
    struct Case {
        const char* name;
        bool view, create, edit;
    };
    // The near misses matter most: "Account.editor" contains ".edit" but does not end with it,
    // "view" lacks the dot, and ".view" passes with nothing before the suffix.
    const Case cases[] = {
        {"Case.view", true, false, false},       {"Case.View", false, false, false},
        {"Account.create", false, true, false},  {"Account.edit", false, false, true},
        {"Account.editor", false, false, false}, {".view", true, false, false},
        {"view", false, false, false},           {"", false, false, false},
    };
    for (const auto& testCase : cases) {
        // Adds the name to failure messages, since all rows share the same expectations.
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(QuickActionUtils::actionNameRepresentsViewAction(testCase.name), testCase.view);
        EXPECT_EQ(QuickActionUtils::actionNameRepresentsCreateAction(testCase.name), testCase.create);
        EXPECT_EQ(QuickActionUtils::actionNameRepresentsEditAction(testCase.name), testCase.edit);
    }
}

TEST(PageReferenceQuickActionTest, ActionNamePropertiesFollowTheAttribute) {
    struct Case {
        const char* label;
        JSON attributes;
        std::optional<std::string> actionName;
        bool view, create, edit, global;
    };
    // "MyGlobal.Action" counts as global, so the match is not tied to the start of the name. A
    // missing actionName and the number 7 both give no name, and then all four tests are false.
    const Case cases[] = {
        {"view", {{"actionName", "Case.view"}}, "Case.view", true, false, false, false},
        {"create", {{"actionName", "Account.create"}}, "Account.create", false, true, false, false},
        {"edit", {{"actionName", "Account.edit"}}, "Account.edit", false, false, true, false},
        {"global at start", {{"actionName", "Global.NewTask"}}, "Global.NewTask", false, false, false, true},
        {"global in the middle", {{"actionName", "MyGlobal.Action"}}, "MyGlobal.Action", false, false, false, true},
        {"missing", JSON::object(), std::nullopt, false, false, false, false},
        {"not text", {{"actionName", 7}}, std::nullopt, false, false, false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        auto reference = readPageReference({{"type", "standard__quickAction"}, {"attributes", testCase.attributes}});
        EXPECT_EQ(actionName(reference), testCase.actionName);
        EXPECT_EQ(isViewAction(reference), testCase.view);
        EXPECT_EQ(isCreateAction(reference), testCase.create);
        EXPECT_EQ(isEditAction(reference), testCase.edit);
        EXPECT_EQ(isGlobalQuickAction(reference), testCase.global);
        // Holds for every row, even without an action name, so the type alone decides it.
        EXPECT_TRUE(isStandardQuickAction(reference));
    }
}

TEST(PageReferenceQuickActionTest, RecordAndObjectComeOnlyFromTheState) {
    // The record and object are placed among the attributes on purpose: the accessors must not
    // fall back to them when there is no state.
    auto withoutState = readPageReference(
        {{"type", "standard__quickAction"},
         {"attributes", {{"actionName", "Case.New"}, {"recordId", "500A"}, {"objectApiName", "Case"}}}});
    EXPECT_FALSE(recordId(withoutState));
    EXPECT_FALSE(objectApiName(withoutState));

    // The number 3 is not text, so the object name reads as absent, while the valid record ID
    // beside it is still returned.
    auto withState =
        readPageReference({{"type", "standard__quickAction"}, {"state", {{"recordId", "500A"}, {"objectApiName", 3}}}});
    EXPECT_EQ(recordId(withState), "500A");
    EXPECT_FALSE(objectApiName(withState));

    // One extra character after the type name is enough to fail, so the type is compared whole and
    // not as a prefix.
    auto otherType = readPageReference({{"type", "standard__quickActionX"}});
    EXPECT_FALSE(isStandardQuickAction(otherType));
}

TEST(QuickActionKindTest, ViewAndCreateFollowTheActionName) {
    // The attributes are empty objects, so the kind can come only from the action's name.
    tessaline::QuickAction view("Case.view", JSON::object(), std::nullopt, std::nullopt, {});
    tessaline::QuickAction create("Case.create", JSON::object(), std::nullopt, std::nullopt, {});
    EXPECT_TRUE(isViewAction(view));
    EXPECT_FALSE(isCreateAction(view));
    EXPECT_TRUE(isCreateAction(create));
    EXPECT_FALSE(isViewAction(create));
}

TEST(StandardQuickActionJSONTest, WritesTheDocumentedShape) {
    auto text = createdStandardQuickActionJSON("Case.New", "Case", "500A");
    ASSERT_TRUE(text);
    // Parsed values are compared so that key order does not matter. The extra parentheses keep the
    // macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(JSON::parse(*text), (JSON{{"type", "standard__quickAction"},
                                        {"attributes", {{"actionName", "Case.New"}}},
                                        {"state", {{"recordId", "500A"}, {"objectApiName", "Case"}}}}));
    // Parsing would accept indented text as well, so the compact form needs its own check.
    EXPECT_EQ(text->find('\n'), std::string::npos);
}

TEST(StandardQuickActionJSONTest, AwkwardInputsRoundTripThroughTheFactory) {
    // The inputs mix quotes, backslashes, braces and control characters, which would break the
    // JSON or alter the values if one were left unescaped.
    const std::string action = "O'Brien\\\".\"view\nx";
    const std::string object = "a/b?x\"}";
    const std::string record = "\t500\\A\r\n";
    auto text = createdStandardQuickActionJSON(action, object, record);
    ASSERT_TRUE(text);

    // The text is read back twice, here by the page reference's own conversion and below by the
    // factory, so a fault in one reader cannot hide behind the other.
    auto decoded = JSON::parse(*text).get<QuickActionPageRef>();
    EXPECT_EQ(decoded, (QuickActionPageRef{"standard__quickAction",
                                           {{"actionName", action}},
                                           {{"recordId", record}, {"objectApiName", object}}}));

    auto destination = tessaline::DestinationFactory::create(*text, std::nullopt, {});
    auto pageDestination = destination.as<tessaline::PageReferenceDestination>();
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(pageDestination, nullptr);
    const auto& reference = pageDestination->pageReference();
    EXPECT_TRUE(isStandardQuickAction(reference));
    EXPECT_EQ(actionName(reference), action);
    EXPECT_EQ(recordId(reference), record);
    EXPECT_EQ(objectApiName(reference), object);
}

TEST(StandardQuickActionJSONTest, InvalidUTF8GivesNothing) {
    // The byte 0xFF never occurs in valid UTF-8, so serialising fails and the function returns
    // nothing.
    EXPECT_FALSE(createdStandardQuickActionJSON("Case.\xff", "Case", "500A"));
}

TEST(QuickActionPageRefTest, ReadingRequiresAllThreeKeys) {
    const JSON complete = {{"type", "t"}, {"attributes", {{"a", "1"}}}, {"state", {{"s", "2"}}}};
    EXPECT_EQ(complete.get<QuickActionPageRef>(), (QuickActionPageRef{"t", {{"a", "1"}}, {{"s", "2"}}}));
    // Each round removes one key from a fresh copy, so a failure points to that key alone.
    for (const char* key : {"type", "attributes", "state"}) {
        SCOPED_TRACE(key);
        JSON partial = complete;
        partial.erase(key);
        EXPECT_THROW(partial.get<QuickActionPageRef>(), JSON::exception);
    }
    JSON nonTextState = complete;
    // The state is still an object here, but its value is the number 2; the conversion must reject
    // it rather than turn it into text.
    nonTextState["state"] = {{"s", 2}};
    EXPECT_THROW(nonTextState.get<QuickActionPageRef>(), JSON::exception);
}

}  // namespace
}  // namespace pellimore
