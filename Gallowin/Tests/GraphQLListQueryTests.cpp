// The GraphQL document of a record-list query: its fixed frame, the node selection, the where clause
// with groups, literals and ready filter objects, the order clause, and the names the grammar refuses.
#include "Gallowin/Domain/Service/GraphQLListQuery.h"
#include "Gallowin/Domain/Service/GraphQLNameError.h"
#include "Gallowin/Domain/Service/GraphQLSyntax.h"

#include <gtest/gtest.h>

namespace gallowin::graphql {
namespace {

using kestrimo::FreeJSONObject;

// The requested size does not reach the document: 0, 10 and 1000 give the same text, with the page
// fixed at 200. Without an order clause the separator after the where clause still stands, hence
// the ", )" in the expected text.
TEST(GraphQLListQueryTest, DocumentFrameAsksForTheFirst200WhateverTheSize) {
    // The comparison is exact, so blanks count too, such as the two before "{ value". The adjacent
    // raw literals join into one string with nothing between them.
    const std::string expected =
        R"(query { uiapi { query { Account(first: 200, where: {IsDeleted: {eq: false}}, ) @category(name: "recordQuery") )"
        R"({ edges { node { Id Name @category(name: "StringValue")  { value, displayValue }  }}}}}})";
    for (std::int64_t size : {0, 10, 1000}) {
        EXPECT_EQ(buildQuery({"Account", {{"Name", "StringValue"}}, size, std::nullopt, std::nullopt}), expected)
            << size;
    }
    const auto ordered =
        buildQuery({"Account", {{"Name", "StringValue"}}, 5, OrderByClause{{{"LastViewedDate", "DESC"}}}, std::nullopt});
    EXPECT_NE(ordered.find(R"(where: {IsDeleted: {eq: false}}, orderBy: { LastViewedDate: {order: DESC, nulls: LAST}  }) @category)"),
              std::string::npos)
        << ordered;
}

// "Id " leads the selection even when no field is asked for, so a field named Id appears twice.
// The type decides the rest: IDValue and DateTimeValue get no category, and Reference gets a
// category but no value pair. The type name is written as a string literal, so quotes and
// backslashes in it are escaped.
TEST(GraphQLListQueryTest, NodeSelection) {
    const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
        {{}, "Id "},
        {{{"Name", "StringValue"}}, R"(Id Name @category(name: "StringValue")  { value, displayValue } )"},
        {{{"Id", "IDValue"}}, "Id Id  { value, displayValue } "},
        {{{"LastModifiedDate", "DateTimeValue"}}, "Id LastModifiedDate  { value, displayValue } "},
        {{{"Owner", "Reference"}}, R"(Id Owner @category(name: "Reference") )"},
        {{{"Name", "Str\"ing\\"}}, R"(Id Name @category(name: "Str\"ing\\") )"},
    };
    for (const auto& [fields, expected] : cases) EXPECT_EQ(nodeSelection(fields), expected);
}

// The IsDeleted condition comes first and the map's entries follow it in key order, so Flag
// precedes Ratio. Scalars are compared as quoted text: 5 becomes "5" and true becomes "true".
TEST(GraphQLListQueryTest, WhereClause) {
    const std::string base = "where: {IsDeleted: {eq: false}";
    const std::string dayFilter =
        R"({gte: {value: "2024-03-01T22:00:00.000Z"}, lt: {value: "2024-03-02T22:00:00.000Z"}})";
    // A group key whose value is an object becomes a list with one object per entry; with a plain
    // value, as in or: "x", it is an ordinary field name. An empty group adds no text, but the
    // comma after the base condition remains when nothing else follows.
    const std::pair<std::optional<FreeJSONObject>, std::string> cases[] = {
        {std::nullopt, base + "}"},
        {FreeJSONObject{}, base + "}"},
        {FreeJSONObject{{"Status", "Open"}}, base + R"(, Status: {eq: "Open"}})"},
        {FreeJSONObject{{"Count", 5}}, base + R"(, Count: {eq: "5"}})"},
        {FreeJSONObject{{"Ratio", 1.5}, {"Flag", true}}, base + R"(, Flag: {eq: "true"}, Ratio: {eq: "1.5"}})"},
        {FreeJSONObject{{"Name", "O\"Brien\\\nX"}}, base + R"(, Name: {eq: "O\"Brien\\\nX"}})"},
        {FreeJSONObject{{"or", FreeJSONObject{{"A", 1}, {"B", 2}}}}, base + R"(, or: [{A: {eq: "1"}}, {B: {eq: "2"}}]})"},
        {FreeJSONObject{{"and", FreeJSONObject{}}}, base + ", }"},
        {FreeJSONObject{{"and", FreeJSONObject{}}, {"or", FreeJSONObject{{"A", 1}}}}, base + R"(, or: [{A: {eq: "1"}}]})"},
        {FreeJSONObject{{"and", FreeJSONObject{{"or", FreeJSONObject{{"A", 1}}}}}},
         base + R"(, and: [{or: [{A: {eq: "1"}}]}]})"},
        {FreeJSONObject{{"or", "x"}}, base + R"(, or: {eq: "x"}})"},
        {FreeJSONObject{{"Start", dayFilter}}, base + ", Start: " + dayFilter + "}"},
        {FreeJSONObject{{"Status", R"({ne: "Closed"})"}}, base + R"(, Status: {ne: "Closed"}})"},
        // Filter-looking texts that are not exactly one input object are compared as strings.
        {FreeJSONObject{{"Status", R"({ne: "Closed"}}) { injected)"}},
         base + R"(, Status: {eq: "{ne: \"Closed\"}}) { injected"}})"},
        {FreeJSONObject{{"Status", "{ne: 1 # }"}}, base + R"(, Status: {eq: "{ne: 1 # }"}})"},
        {FreeJSONObject{{"Status", "{ne: $variable}"}}, base + R"(, Status: {eq: "{ne: $variable}"}})"},
        {FreeJSONObject{{"Status", R"({ne: """block"""})"}}, base + R"(, Status: {eq: "{ne: \"\"\"block\"\"\"}"}})"},
    };
    for (const auto& [where, expected] : cases) EXPECT_EQ(whereClause(where), expected);
}

// Entries keep the order in which they are given, so B stays before A, and nulls go last in both
// directions. An entry ends in a blank and the closing brace brings its own, which explains the
// double blank.
TEST(GraphQLListQueryTest, OrderByClause) {
    const std::pair<OrderByClause, std::string> cases[] = {
        {{}, "orderBy: {  }"},
        {{{{"LastViewedDate", "DESC"}}}, "orderBy: { LastViewedDate: {order: DESC, nulls: LAST}  }"},
        {{{{"B", "DESC"}}, {{"A", "ASC"}}},
         "orderBy: { B: {order: DESC, nulls: LAST} A: {order: ASC, nulls: LAST}  }"},
    };
    for (const auto& [orderBy, expected] : cases) EXPECT_EQ(orderByClause(orderBy), expected);
}

// Names and sort directions go into the document unquoted, so text outside the grammar could
// change its structure. The cases cover the object type, field names, where keys (also inside a
// group) and both halves of an order entry.
TEST(GraphQLListQueryTest, NamesOutsideTheGrammarAreRefused) {
    const ravensel::QueryData valid{"Account", {{"Name", "StringValue"}}, 1, std::nullopt, std::nullopt};
    struct Case {
        // The exact name the error must report, not the whole query or clause it stood in.
        std::string refused;
        std::function<void(ravensel::QueryData&)> bend;
    };
    const Case cases[] = {
        {"", [](auto& q) { q.objectType = ""; }},
        {"Account) { x", [](auto& q) { q.objectType = "Account) { x"; }},
        {"1Account", [](auto& q) { q.objectType = "1Account"; }},
        {"Na-me", [](auto& q) { q.fields = {{"Na-me", "StringValue"}}; }},
        {"Name }", [](auto& q) { q.fields = {{"Name }", "StringValue"}}; }},
        {"Café", [](auto& q) { q.whereMap = FreeJSONObject{{"Café", "x"}}; }},
        {"A B", [](auto& q) { q.whereMap = FreeJSONObject{{"or", FreeJSONObject{{"A B", 1}}}}; }},
        {"Name,", [](auto& q) { q.orderBy = OrderByClause{{{"Name,", "ASC"}}}; }},
        {"DESC}", [](auto& q) { q.orderBy = OrderByClause{{{"Name", "DESC}"}}}; }},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps one bent member from spoiling the next case.
        auto query = valid;
        c.bend(query);
        try {
            buildQuery(query);
            ADD_FAILURE() << c.refused;
        } catch (const GraphQLNameError& error) {
            EXPECT_EQ(error.name(), c.refused);
        }
    }
}

// A depth of 2 gives "{a: {a: 1}}". The braces balance at any depth, so a refusal can only come
// from the depth itself.
std::string nestedObject(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{a: ";
    return text + "1" + std::string(depth, '}');
}

// Acceptance decides whether a where value is inserted as it stands or quoted as a string, so the
// whole text must be one object. Blanks around it are allowed, while a second object, a top-level
// list, the number 01, an unknown escape or a raw line break in a string is refused. Nesting is
// bounded: 10 levels pass and 100 do not.
TEST(GraphQLSyntaxTest, InputObjects) {
    const std::pair<std::string, bool> cases[] = {
        {"{}", true},
        {R"(  {gte: {value: "a"}, lt: {value: "b\u00e9\n"}}  )", true},
        {"{in: [1, -2.5e3, true, null, ENUM, {a: []}]}", true},
        {"{a: 1} {b: 2}", false},
        {"{a: 1", false},
        {"{a 1}", false},
        {"{a: 01}", false},
        {"{a: 1.}", false},
        {R"({a: "unterminated})", false},
        {"{a: \"line\nbreak\"}", false},
        {R"({a: "\q"})", false},
        {"[1]", false},
        {nestedObject(10), true},
        {nestedObject(100), false},
    };
    for (const auto& [text, accepted] : cases) EXPECT_EQ(isInputObject(text), accepted) << text;
}

}  // namespace
}  // namespace gallowin::graphql
