// The runner's reading of what a record page's scripts and the demo server answer: every member of its
// type whatever came, so that a page without a record, a failed scan or a record without the field is told.
#include "TestSupport/HostRunner/PageAnswers.h"

#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

using platform::foundation::JSON;

// Expected pages are compared as parsed values, so the line breaks and indents inside the raw
// strings below don't count.
JSON page(std::string_view text) { return JSON::parse(text); }

// A member that is missing or of the wrong type takes its type's empty value, except `id`, which
// becomes null and not "".
TEST(PageAnswersTest, TheRecordPageHasEveryMemberOfItsType) {
    // Also what an answer that is no object at all gives, such as null or a bare string.
    const JSON empty = page(R"({"id":null,"name":"","fields":{},"labels":[],"editable":[],"status":"","shown":""})");
    struct Case {
        const char* answer;
        JSON expected;
    };
    // Maps and lists are filtered entry by entry, not dropped whole: in the fifth case `fields`
    // loses the number under Phone but keeps Name, and `editable` [1,"Name",null] becomes
    // ["Name"]. `labels` given as a plain string is no list, so it becomes [].
    const std::vector<Case> cases{
        {R"({"id":null})", empty},
        {"null", empty},
        {R"("no page")", empty},
        {R"({"name":"Acme","fields":{"Phone":"(628) 555-0001"},"labels":["Phone"],"editable":["Phone"],
            "status":"Saved","shown":"yes"})",
         page(R"({"id":null,"name":"Acme","fields":{"Phone":"(628) 555-0001"},"labels":["Phone"],
                  "editable":["Phone"],"status":"Saved","shown":"yes"})")},
        {R"({"id":7,"name":["Acme"],"fields":{"Phone":5,"Name":"Acme"},"labels":"Phone","editable":[1,"Name",null],
            "status":{},"shown":true})",
         page(R"({"id":null,"name":"","fields":{"Name":"Acme"},"labels":[],"editable":["Name"],"status":"",
                  "shown":""})")},
        {R"({"id":"Account-1","fields":[]})",
         page(R"({"id":"Account-1","name":"","fields":{},"labels":[],"editable":[],"status":"","shown":""})")},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(recordPageOf(JSON::parse(testCase.answer)), testCase.expected) << testCase.answer;
    }
}

TEST(PageAnswersTest, AScanIsToldByItsFirstDocumentAndAFailedOneByNothing) {
    struct Case {
        // Unlike the page cases, the literals go in without JSON::parse, so the cut-off "[1,2" can
        // be a row too.
        JSON answer;
        std::optional<std::string> expected;
    };
    // The text is cut at its first line break: "Invoice 42\nTotal" with two blocks gives "Invoice
    // 42" (2 blocks), and the second document is ignored. A document whose members have wrong
    // types still counts as a scan, with empty text and 0 blocks; only an answer without a
    // document gives nothing.
    const std::vector<Case> cases{
        {R"({"documents":[{"text":"Invoice 42\nTotal","blocks":[{},{}]},{"text":"x"}]})",
         "\"Invoice 42\" (2 blocks)"},
        {R"({"documents":[{"text":"Total","blocks":[{}]}]})", "\"Total\" (1 block)"},
        {R"({"documents":[{"text":7,"blocks":"many"}]})", "\"\" (0 blocks)"},
        {R"({"failure":{"code":"SCAN_FAILED"}})", std::nullopt},
        {R"({"documents":[]})", std::nullopt},
        {R"({"documents":{"text":"x"}})", std::nullopt},
        {"[1,2", std::nullopt},
        {JSON(nullptr), std::nullopt},
        {JSON::object(), std::nullopt},
    };
    for (const auto& testCase : cases) EXPECT_EQ(scannedText(testCase.answer), testCase.expected) << testCase.answer;
}

TEST(PageAnswersTest, AStoredFieldIsItsTextValueOrNothing) {
    struct Case {
        // Empty when there is no record to read.
        std::optional<std::string> record;
        std::optional<std::string> expected;
    };
    // The text must sit under the field's `value`: a string directly under Phone gives nothing, as
    // does a null value.
    const std::vector<Case> cases{
        {R"({"id":"Account-1","fields":{"Phone":{"value":"(628) 555-0001","displayValue":null}}})", "(628) 555-0001"},
        {R"({"id":"Account-1","fields":{"Name":{"value":"Acme"}}})", std::nullopt},
        {R"({"id":"Account-1","fields":{"Phone":{"value":null}}})", std::nullopt},
        {R"({"id":"Account-1","fields":{"Phone":"(628) 555-0001"}})", std::nullopt},
        {R"({"id":"Account-1","fields":"Phone"})", std::nullopt},
        {R"({"id":"Account-1"})", std::nullopt},
        {"not JSON", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(storedFieldValue(testCase.record, "Phone"), testCase.expected) << testCase.record.value_or("none");
    }
}

}  // namespace
}  // namespace testsupport
