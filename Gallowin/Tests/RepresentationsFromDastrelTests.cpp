// Records and object descriptions made from the record data service's JSON answers: required members,
// theme defaults, and the flattening of field values through related records.
#include "Gallowin/Domain/Service/RVLModelExtensions/ObjectRepresentationFromDastrel.h"
#include "Gallowin/Domain/Service/RVLModelExtensions/RecordRepresentationFromDastrel.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace gallowin {
namespace {

using platform::foundation::JSON;

// A missing themeInfo, a themeInfo that is a string, a null labelPlural, a numeric apiName or an
// array answer loses the whole object. Inside themeInfo the rules are softer: an absent color and
// an iconUrl of 5 both become empty strings, and the member beside them survives. An unknown
// member such as extra is ignored.
TEST(ObjectRepresentationFromDastrelTest, RequiredMembersAndThemeDefaults) {
    struct Case {
        std::string answer;
        std::optional<std::array<std::string, 5>> expected;  // type, label, plural, iconUrl, iconColor
    };
    const Case cases[] = {
        {R"({"apiName":"Account","label":"Account","labelPlural":"Accounts","extra":1,
            "themeInfo":{"color":"7F8DE1","iconUrl":"https://x/a.png"}})",
         std::array<std::string, 5>{"Account", "Account", "Accounts", "https://x/a.png", "7F8DE1"}},
        {R"({"apiName":"A","label":"L","labelPlural":"P","themeInfo":{"iconUrl":"u"}})",
         std::array<std::string, 5>{"A", "L", "P", "u", ""}},
        {R"({"apiName":"A","label":"L","labelPlural":"P","themeInfo":{"color":"c","iconUrl":5}})",
         std::array<std::string, 5>{"A", "L", "P", "", "c"}},
        {R"({"apiName":"A","label":"L","labelPlural":"P"})", std::nullopt},
        {R"({"apiName":"A","label":"L","labelPlural":"P","themeInfo":"dark"})", std::nullopt},
        {R"({"apiName":"A","label":"L","labelPlural":null,"themeInfo":{}})", std::nullopt},
        {R"({"apiName":7,"label":"L","labelPlural":"P","themeInfo":{}})", std::nullopt},
        {R"(["A"])", std::nullopt},
    };
    for (const auto& c : cases) {
        auto info = objectRepresentation(JSON::parse(c.answer));
        // An ASSERT because the lines below rely on both optionals agreeing: after it, a set info
        // implies that c.expected can be dereferenced.
        ASSERT_EQ(info.has_value(), c.expected.has_value()) << c.answer;
        if (!info) continue;
        const std::array<std::string, 5> got{info->objectType(), info->label(), info->labelPlural(),
                                             info->theme().iconUrl(), info->theme().iconColor()};
        EXPECT_EQ(got, *c.expected) << c.answer;
    }
}

// Keys start with the root's apiName and continue with field names, so Email inside Manager inside
// Owner becomes "Account.Owner.Manager.Email". The nested record's own apiName, "User", does not
// enter the key and may be absent. String values are kept; the number, boolean and null are
// dropped, as are a bare "555" and a field with just a displayValue. Missing or non-object fields
// give an empty map, but a missing apiName or a missing or numeric id gives no record.
TEST(RecordRepresentationFromDastrelTest, FieldsFlattenUnderDottedKeys) {
    struct Case {
        std::string answer;
        std::optional<kestrimo::FreeJSONObject> fields;
    };
    const Case cases[] = {
        {R"({"apiName":"Account","id":"001A","fields":{
              "Name":{"value":"Acme","displayValue":null},"NumberOfEmployees":{"value":12},
              "IsActive":{"value":true},"Site":{"value":null},"Phone":"555","Fax":{},"Rating":{"displayValue":"Hot"}}})",
         kestrimo::FreeJSONObject{{"Account.Name", "Acme"}}},
        {R"({"apiName":"Account","id":"001A","fields":{
              "Owner":{"value":{"apiName":"User","fields":{"Name":{"value":"Ann"},
                "Manager":{"value":{"fields":{"Email":{"value":"m@x"}}}}}}},
              "Parent":{"value":{"apiName":"Account","id":"001B"}}}})",
         kestrimo::FreeJSONObject{{"Account.Owner.Name", "Ann"}, {"Account.Owner.Manager.Email", "m@x"}}},
        {R"({"apiName":"Account","id":"001A"})", kestrimo::FreeJSONObject{}},
        {R"({"apiName":"Account","id":"001A","fields":[]})", kestrimo::FreeJSONObject{}},
        {R"({"apiName":"Account","fields":{}})", std::nullopt},
        {R"({"id":"001A","fields":{}})", std::nullopt},
        {R"({"apiName":"Account","id":1})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto record = recordRepresentation(JSON::parse(c.answer));
        ASSERT_EQ(record.has_value(), c.fields.has_value()) << c.answer;
        if (!record) continue;
        EXPECT_EQ(record->fields(), *c.fields) << c.answer;
        // Fixed values work here because the accepted cases share one id and one apiName; a new
        // accepted case must use them too.
        EXPECT_EQ(record->recordId(), "001A");
        EXPECT_EQ(record->objectType(), "Account");
        // The data service answer sets none of the presentation members, so they stay unset rather
        // than empty.
        EXPECT_FALSE(record->iconUrl() || record->iconColor() || record->fieldmap());
        EXPECT_TRUE(record->displayFields().empty());
    }
}

// The prefix comes from the argument, since this answer has no apiName. The map is merged into,
// not replaced: a colliding key takes the new value and unrelated keys stay.
TEST(RecordRepresentationFromDastrelTest, AddFieldsOverwritesAnEarlierKey) {
    std::map<std::string, std::string> results{{"Account.Name", "Old"}, {"Other", "kept"}};
    addFields(results, "Account", JSON::parse(R"({"fields":{"Name":{"value":"New"}}})"));
    EXPECT_EQ(results, (std::map<std::string, std::string>{{"Account.Name", "New"}, {"Other", "kept"}}));
}

}  // namespace
}  // namespace gallowin
