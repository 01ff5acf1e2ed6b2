/*
 * Checks how a record from an adapter's answer is reduced to a name, a subtitle, an id and a
 * stamp, and how the resulting model and the record request pass through JSON. The tests climb
 * from a single value, through the pair of texts, to the whole record, all fed by accountRecord.
 * Parsing an adapter's record reports an unusable one as an empty result, while reading the
 * model's own JSON form throws.
 */
#include "Quintarel/Classes/Domain/Models/DastrelRecordModel.h"
#include "Quintarel/Classes/Domain/Models/GetRecordsRequestConfiguration.h"

#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintarel {
namespace {

using platform::foundation::JSON;

// Field values sit under a "value" key, and a relationship puts a whole nested record there, as
// Owner does below.
JSON plain(JSON value) { return JSON{{"value", std::move(value)}}; }

// A record of the adapter's answer with plain fields, a relationship and a missing relationship.
JSON accountRecord() {
    return JSON{{"apiName", "Account"},
                {"id", "001A"},
                {"systemModstamp", "2024-03-05T10:15:30.000Z"},
                {"fields",
                 {{"Name", plain("Acme &amp; Co")},
                  {"Phone", plain("<b>555</b> 1234")},
                  {"Rating", plain(5)},
                  {"Active", plain(true)},
                  {"Site", plain(nullptr)},
                  {"Brand", plain("Tom & Jerry <3")},
                  {"Owner", plain(JSON{{"apiName", "User"}, {"id", "005A"}, {"fields", {{"Alias", plain("jdoe")}}}})},
                  {"Parent", plain(nullptr)}}}};
}

// Entities are decoded and tags removed, but a bare & or <3 stays. Numbers, booleans and null give
// empty text. "Owner.Alias" goes through Owner's value and its fields to "jdoe"; a doubled dot or
// a further part changes nothing, while "Name.Alias" is empty because Name holds text and has no
// nested fields.
TEST(DastrelRecordModelTest, NameTakesThePlainTextOfTheNamedValue) {
    const JSON fields = accountRecord()["fields"];
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Name", "Acme & Co"},
        {"Phone", "555 1234"},
        {"Brand", "Tom & Jerry <3"},
        {"Rating", ""},
        {"Active", ""},
        {"Site", ""},
        {"Missing", ""},
        {"Owner.Alias", "jdoe"},
        {"Owner.Alias.Extra", "jdoe"},
        {"Owner..Alias", "jdoe"},
        {"Owner.Missing", ""},
        {"Parent.Name", ""},
        {"Name.Alias", ""},
        {"", ""},
    };
    for (const auto& [inputField, expected] : cases) {
        EXPECT_EQ(DastrelRecordModel::Name::parse(fields, inputField).value, expected) << inputField;
    }
}

TEST(DastrelRecordModelTest, FieldsTakeTheFirstTwoInputFields) {
    const JSON fields = accountRecord()["fields"];
    struct Case {
        std::vector<std::string> inputFields;
        std::string name;
        std::string subTitle;
    };
    // Position decides, not success: in the last row Missing leaves the name empty, Name fills the
    // subtitle and Phone is ignored.
    const std::vector<Case> cases = {
        {{}, "", ""},
        {{"Name"}, "Acme & Co", ""},
        {{"Name", "Owner.Alias"}, "Acme & Co", "jdoe"},
        {{"Missing", "Name", "Phone"}, "", "Acme & Co"},
    };
    for (const Case& c : cases) {
        const DastrelRecordModel::Fields parsed = DastrelRecordModel::Fields::parse(fields, c.inputFields);
        EXPECT_EQ(parsed.name.value, c.name);
        EXPECT_EQ(parsed.subTitle.value, c.subTitle);
    }
}

TEST(DastrelRecordModelTest, RecordNeedsApiNameIdAndFields) {
    const auto parsed = DastrelRecordModel::parse(accountRecord(), {"Name"});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (DastrelRecordModel{"Account", {{"Acme & Co"}, {""}}, "001A", "2024-03-05T10:15:30.000Z"}));

    // The stamp is the one key that may be absent; it then becomes empty text.
    JSON withoutStamp = accountRecord();
    withoutStamp.erase("systemModstamp");
    ASSERT_TRUE(DastrelRecordModel::parse(withoutStamp, {"Name"}));
    EXPECT_EQ(DastrelRecordModel::parse(withoutStamp, {"Name"})->systemModstamp, "");

    for (const char* key : {"apiName", "id", "fields"}) {
        JSON missing = accountRecord();
        missing.erase(key);
        EXPECT_FALSE(DastrelRecordModel::parse(missing, {"Name"})) << key;
        JSON mistyped = accountRecord();
        // A number is wrong for all three keys, so this covers the type check as well as the
        // presence check.
        mistyped[key] = 7;
        EXPECT_FALSE(DastrelRecordModel::parse(mistyped, {"Name"})) << key;
    }
    EXPECT_FALSE(DastrelRecordModel::parse(JSON::array(), {"Name"}));
}

// The model's own form stores texts under name and subTitle, not under the adapter's field names,
// so it must be read with get and not with parse. Here the stamp is required too.
TEST(DastrelRecordModelTest, OwnJSONFormRoundTripsAndRequiresEveryKey) {
    const DastrelRecordModel model{"Contact", {{"Ada"}, {"Lovelace"}}, "003A", "2024-01-31T09:15:00.123Z"};
    const JSON encoded = model;
    EXPECT_EQ(encoded, JSON::parse(R"({"apiName":"Contact","id":"003A","systemModstamp":"2024-01-31T09:15:00.123Z",
        "fields":{"name":{"value":"Ada"},"subTitle":{"value":"Lovelace"}}})"));
    EXPECT_EQ(encoded.get<DastrelRecordModel>(), model);
    for (const char* key : {"apiName", "fields", "id", "systemModstamp"}) {
        JSON missing = encoded;
        missing.erase(key);
        EXPECT_THROW((void)missing.get<DastrelRecordModel>(), JSON::exception) << key;
    }
    // The requirement reaches into the nested object: a lost subtitle throws instead of turning
    // into empty text.
    JSON noSubtitle = encoded;
    noSubtitle["fields"].erase("subTitle");
    EXPECT_THROW((void)noSubtitle.get<DastrelRecordModel>(), JSON::exception);
}

TEST(GetRecordsRequestConfigurationTest, EncodesOneEntryWithIdsAndFields) {
    const GetRecordsRequestConfiguration configuration{{{{"001A", "001B"}, {"Account.Name"}}}};
    const JSON encoded = configuration;
    EXPECT_EQ(encoded, JSON::parse(R"({"records":[{"recordIds":["001A","001B"],"optionalFields":["Account.Name"]}]})"));
    EXPECT_EQ(encoded.get<GetRecordsRequestConfiguration>(), configuration);
    // An entry without optionalFields is rejected, as is an object without records.
    EXPECT_THROW((void)JSON::parse(R"({"records":[{"recordIds":[]}]})").get<GetRecordsRequestConfiguration>(),
                 JSON::exception);
    EXPECT_THROW((void)JSON::object().get<GetRecordsRequestConfiguration>(), JSON::exception);
}

}  // namespace
}  // namespace quintarel
