/*
 * Covers two ways of reading list rows from JSON: decoding a whole list response into a
 * ListRepresentation, and picking rows out of a GraphQL response with the object list and timed
 * list parsers. The decoder accepts rows with members left out but throws a DecodingError when one
 * has the wrong type. The GraphQL parsers instead skip edges they cannot use, and return an empty
 * optional when there is no list of edge objects. Both parsers run on the same response and field
 * map, so their results can be compared directly.
 */
#include "Ravensel/Providers/DataProvider/Models/ListRepresentation.h"
#include "Ravensel/Providers/Parsers/ObjectListGraphQLParser.h"
#include "Ravensel/Providers/Parsers/RecursiveValueForKey.h"
#include "Ravensel/Providers/Parsers/TimedListGraphQLParser.h"

#include "Kestrimo/UVM/DecodingError.h"
#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

using kestrimo::FreeJSONObject;
using platform::foundation::JSON;

// The argument is spliced in as raw JSON and stands for the whole outer "records" value, which is
// itself an object with an inner "records" list. The info block around it is valid, so a failure
// comes from the argument.
ListRepresentation decodeList(const std::string& records) {
    auto text = R"({"info": {"label": "Recent", "listReference": {"id": "00B1", "objectApiName": "Account"},
                            "displayColumns": [{"fieldApiName": "Name", "label": "Name"}]},
                   "records": )" +
                records + "}";
    return ListRepresentation::fromJSON(JSON::parse(text), kestrimo::CodingPath());
}

// A missing or null id becomes an empty string, and a field whose value is null is dropped: the
// second row keeps "Name" and loses "Gone".
TEST(ListRepresentationTest, ReadsAWholeResponseWithLenientRows) {
    auto list = decodeList(R"({"records": [{}, {"id": null, "fields": {"Gone": null, "Name": "Acme"}},
                                            {"id": "001B"}]})");
    EXPECT_EQ(list.info.label, "Recent");
    EXPECT_EQ(list.info.listReference.objectApiName, "Account");
    ASSERT_EQ(list.records.records.size(), 3u);
    EXPECT_EQ(list.records.records[0], ListRecord("", {}));
    EXPECT_EQ(list.records.records[1], ListRecord("", {{"Name", "Acme"}}));
    EXPECT_EQ(list.records.records[2].id, "001B");
}

// Leniency ends at "fields": null there is an error, although a null id is accepted. One bad row
// discards the whole response instead of being skipped.
TEST(ListRepresentationTest, ABadRowOrAMissingInnerListFailsTheWholeResponse) {
    using Kind = kestrimo::DecodingError::Kind;
    struct Case {
        const char* records;
        Kind kind;
    } cases[] = {
        {R"({"records": [{"id": "1", "fields": null}]})", Kind::valueNotFound},
        {R"({"records": [{"id": 7}]})", Kind::typeMismatch},
        {R"({"records": [{"fields": []}]})", Kind::typeMismatch},
        {R"({})", Kind::keyNotFound},
        {R"([])", Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        try {
            decodeList(c.records);
            // Reached only when decoding did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "decoded: " << c.records;
        } catch (const kestrimo::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.records;
        }
    }
}

FreeJSONObject freeJSON(const char* text) { return kestrimo::FreeJSONCoding::decodeObject(JSON::parse(text)); }

// "edges" is found four objects below the top, and its own value may be a list. "hidden" exists
// only inside a list element, so the search returns null just as it does for an absent key.
TEST(RecursiveValueForKeyTest, SearchesNestedObjectsButNotLists) {
    auto response = freeJSON(R"({"data": {"uiapi": {"query": {"Account": {"edges": [1]}}}},
                                 "list": [{"hidden": true}], "top": "here"})");
    ASSERT_NE(recursiveValueForKey(response, "edges"), nullptr);
    EXPECT_EQ(*recursiveValueForKey(response, "top"), kestrimo::FreeJSONValue("here"));
    EXPECT_EQ(recursiveValueForKey(response, "hidden"), nullptr);
    EXPECT_EQ(recursiveValueForKey(response, "absent"), nullptr);
}

// Only the first and last of the five edges are usable. The three between them lack a node, lack
// an "Id", or have a number as "Id".
const char* kResponse = R"({"data": {"uiapi": {"query": {"Event": {"edges": [
    {"node": {"Id": "00U1", "Subject": {"value": "Call", "displayValue": "Call Ann"},
              "StartDateTime": {"value": "2024-03-31T08:00:00.000Z", "displayValue": "31/03/2024 10:00"},
              "Count": {"value": 3}, "OwnerId": "005A", "Flag": {"value": true, "displayValue": null}}},
    {"cursor": "no node"},
    {"node": {"Subject": {"value": "no id"}}},
    {"node": {"Id": 42}},
    {"node": {"Id": "00U2", "Subject": {"value": "Visit"}, "StartDateTime": {"displayValue": "tomorrow"}}}
]}}}}})";

// Maps each requested field to its type name. "Missing" is in no node, so it shows what an absent
// field turns into.
const std::map<std::string, std::string> kFields = {
    {"Subject", "StringValue"}, {"StartDateTime", "DateTimeValue"}, {"Count", "IntValue"},
    {"OwnerId", "IDField"},     {"Flag", "BooleanValue"},           {"Missing", "StringValue"},
};

// The display text is preferred over the value ("Call Ann", not "Call"), and a string value stands
// in when there is no display text ("Visit"). Values that are not strings, such as 3 and true,
// give an empty text. A row has an entry for every requested field, so readers need not check for
// missing keys.
TEST(GraphQLParserTest, MakesOneRowPerUsableEdgeWithATextPerField) {
    auto rows = ObjectListGraphQLParser().parseResponse(freeJSON(kResponse), kFields);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0], ListRecord("00U1", {{"Subject", "Call Ann"},
                                              {"StartDateTime", "31/03/2024 10:00"},
                                              {"Count", ""},
                                              {"OwnerId", "005A"},
                                              {"Flag", ""},
                                              {"Missing", ""}}));
    EXPECT_EQ((*rows)[1], ListRecord("00U2", {{"Subject", "Visit"},
                                              {"StartDateTime", "tomorrow"},
                                              {"Count", ""},
                                              {"OwnerId", ""},
                                              {"Flag", ""},
                                              {"Missing", ""}}));
}

// StartDateTime comes from the raw value while Subject keeps its display text. There is no
// fallback to the display text: "tomorrow" in the second row becomes empty.
TEST(GraphQLParserTest, TheTimedParserReadsTheRawDateTimeValue) {
    auto rows = TimedListGraphQLParser().parseResponse(freeJSON(kResponse), kFields);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].fields.at("StartDateTime"), kestrimo::FreeJSONValue("2024-03-31T08:00:00.000Z"));
    EXPECT_EQ((*rows)[0].fields.at("Subject"), kestrimo::FreeJSONValue("Call Ann"));
    EXPECT_EQ((*rows)[1].fields.at("StartDateTime"), kestrimo::FreeJSONValue(""));  // no "value"
}

// An empty optional means that no usable list was found, and 0 means that a list was found without
// usable rows. A single element that is not an object, like the 5 here, rejects the whole list,
// while an edge object with a bad node is merely skipped.
TEST(GraphQLParserTest, ResponsesWithoutAListOfEdgeObjects) {
    struct Case {
        const char* response;
        std::optional<std::size_t> rows;
    } cases[] = {
        {R"({"data": {}})", std::nullopt},
        {R"({"data": {"edges": []}})", 0},
        {R"({"data": [{"edges": [{"node": {"Id": "1"}}]}]})", std::nullopt},  // only inside a list
        {R"({"edges": "none"})", std::nullopt},
        {R"({"edges": [{"node": {"Id": "1"}}, 5]})", std::nullopt},
        {R"({"edges": [{"node": "x"}]})", 0},
    };
    for (const auto& c : cases) {
        auto rows = ObjectListGraphQLParser().parseResponse(freeJSON(c.response), kFields);
        // Has to be an assertion, because the code below dereferences c.rows whenever rows has a
        // value.
        ASSERT_EQ(rows.has_value(), c.rows.has_value()) << c.response;
        if (rows) {
            EXPECT_EQ(rows->size(), *c.rows) << c.response;
        }
    }
}

}  // namespace
}  // namespace ravensel
