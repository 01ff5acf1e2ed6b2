/*
 * Checks how a record is read, compared, encoded and decoded, and how a quick action is turned
 * into one. Field entries come in two shapes: nested, an object whose "value" is reached by a
 * dotted path, and flat, where the entry is the value itself and is reached through a role in the
 * field map. Small helpers build the records, and the tests share no state.
 */
#include "Ravensel/Extensions/QuickActionRecord.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include "Kestrimo/UVM/DecodingError.h"
#include "Kestrimo/UVM/EncodingError.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

using kestrimo::FreeJSONObject;
using kestrimo::FreeJSONValue;
using platform::foundation::JSON;

// Puts a value into the nested shape: wrapped("Acme") is {"value": "Acme"}.
FreeJSONObject wrapped(FreeJSONValue value) { return FreeJSONObject{{"value", std::move(value)}}; }

// The default for the field map is an absent map, not an empty one, so a record made with fields
// alone encodes it as null.
RecordRepresentation recordWith(FreeJSONObject fields,
                                std::optional<std::map<std::string, std::string>> fieldmap = {}) {
    return RecordRepresentation("001A", "Account", std::nullopt, std::nullopt, {}, std::move(fields),
                                std::move(fieldmap));
}

// An Account in the nested shape: Name, an Owner relationship (User with Name), a Parent whose "value" is a
// plain text, and a Region whose "value" is an object without "fields"; plus a flat "Phone".
RecordRepresentation nestedAccount() {
    // The related record sits under "value" and keeps its own entries under "fields", each wrapped
    // again.
    FreeJSONObject owner{{"apiName", "User"}, {"fields", FreeJSONObject{{"Name", wrapped("Ann")}}}};
    return recordWith(
        {
            {"Name", wrapped("Acme")},
            {"Owner", wrapped(owner)},
            {"Parent", wrapped("Acme Holdings")},
            {"Region", wrapped(FreeJSONObject{{"code", "EU"}})},
            {"Phone", "555-0100"},
            {"Empty", FreeJSONObject{}},
        },
        std::map<std::string, std::string>{{"mainField", "Phone"}, {"subField1", "Missing"}});
}

TEST(RecordRepresentationTest, FieldPathsWalkNestedRecordsAndStopAtThePlainValue) {
    const auto record = nestedAccount();
    // "Owner.Name" goes from Owner to its value, finds "fields" there, and goes on to Name and its
    // value "Ann". The value of Region is an object without "fields", so it counts as plain and is
    // returned whole. In "Name." the value is found before the empty last part matters.
    struct Case {
        const char* path;
        std::optional<FreeJSONValue> expected;
    } cases[] = {
        {"Name", FreeJSONValue("Acme")},
        {"Owner.Name", FreeJSONValue("Ann")},
        {"Owner", std::nullopt},  // ends on a related record
        {"Owner.Email", std::nullopt},
        {"Parent.Name", FreeJSONValue("Acme Holdings")},  // plain value found first; the rest is not read
        {"Region", FreeJSONValue(FreeJSONObject{{"code", "EU"}})},
        {"Phone", std::nullopt},  // flat entry: no "value" object
        {"Empty", std::nullopt},  // object without "value"
        {"", std::nullopt},
        {"Name.", FreeJSONValue("Acme")},
    };
    // The quotes in the message keep the empty path visible.
    for (const auto& c : cases) EXPECT_EQ(record.getValueForFieldAPI(c.path), c.expected) << "'" << c.path << "'";
}

TEST(RecordRepresentationTest, MappedFieldsReadTheFlatEntryWithoutFallingBack) {
    auto record = nestedAccount();
    // The role "mainField" leads to the entry "Phone", which is returned as it stands, with no
    // "value" object expected.
    EXPECT_EQ(record.getValueForMappedField("mainField"), FreeJSONValue("555-0100"));
    EXPECT_EQ(record.getValueForMappedField("Phone"), std::nullopt);  // not a role: dotted lookup, flat value
    EXPECT_EQ(record.getValueForMappedField("Owner.Name"), FreeJSONValue("Ann"));
    // A role whose field is missing gives nothing, even though `fields` has an entry named like the role.
    auto shadowed = recordWith({{"subField1", "shadow"}}, std::map<std::string, std::string>{{"subField1", "Missing"}});
    EXPECT_EQ(shadowed.getValueForMappedField("subField1"), std::nullopt);
}

// Records that differ only in their fields are equal, so code that has to notice a changed field
// value cannot rely on ==.
TEST(RecordRepresentationTest, EqualityComparesIdentityAndIconOnly) {
    auto make = [](const char* id, std::optional<std::string> iconUrl, FreeJSONObject fields) {
        return RecordRepresentation(id, "Account", std::move(iconUrl), "#FFF", {}, std::move(fields), std::nullopt);
    };
    EXPECT_EQ(make("1", "u", {{"Name", "A"}}), make("1", "u", {{"Name", "B"}}));
    // An absent icon URL and an empty one are different values.
    EXPECT_NE(make("1", std::nullopt, {}), make("1", "", {}));
    EXPECT_NE(make("1", "u", {}), make("2", "u", {}));
    auto otherColor = make("1", "u", {});
    otherColor.setIconColor(std::nullopt);
    EXPECT_NE(make("1", "u", {}), otherColor);
}

// Decodes from an empty coding path. Text that is not valid JSON fails in the parser, before any
// field is looked at.
RecordRepresentation decode(const char* text) {
    return RecordRepresentation::fromJSON(platform::foundation::parseJSONOrThrow(text), kestrimo::CodingPath());
}

TEST(RecordRepresentationTest, DecodingIsLenientForIconsAndFieldMapAndStrictForTheRest) {
    auto record = decode(R"({"recordId": "001A", "objectType": "Account", "iconUrl": 7, "iconColor": "#FFF",
        "displayFields": [{"fieldApiName": "Name", "label": "Account Name"}],
        "fields": {"Gone": null, "Count": 3, "Name": {"value": "Acme"}},
        "fieldmap": {"mainField": 1}})");
    // A value of the wrong kind, here the number 7, makes the icon URL absent instead of failing
    // the record.
    EXPECT_FALSE(record.iconUrl());
    EXPECT_EQ(record.iconColor(), "#FFF");
    // The null entry "Gone" is dropped, and the count stays an integer.
    EXPECT_EQ(record.fields(), (FreeJSONObject{{"Count", std::int64_t{3}}, {"Name", wrapped("Acme")}}));
    // One value that is not a text discards the whole field map, not just that role.
    EXPECT_FALSE(record.fieldmap());
    ASSERT_EQ(record.displayFields().size(), 1u);
    EXPECT_EQ(record.displayFields()[0], ListDisplayColumns("Name", "Account Name"));

    using Kind = kestrimo::DecodingError::Kind;
    // A missing key and a null are told apart: no "fields" gives keyNotFound, "fields": null gives
    // valueNotFound. A numeric record id is a typeMismatch, with no conversion to text, and a
    // column without "fieldApiName" fails the whole record.
    struct Failure {
        const char* text;
        Kind kind;
    } failures[] = {
        {R"({"recordId": "1", "objectType": "A", "displayFields": []})", Kind::keyNotFound},
        {R"({"recordId": "1", "objectType": "A", "displayFields": [], "fields": null})", Kind::valueNotFound},
        {R"({"recordId": 1, "objectType": "A", "displayFields": [], "fields": {}})", Kind::typeMismatch},
        {R"({"objectType": "A", "displayFields": [], "fields": {}})", Kind::keyNotFound},
        {R"({"recordId": "1", "objectType": "A", "displayFields": [{"label": "x"}], "fields": {}})", Kind::keyNotFound},
    };
    for (const auto& failure : failures) {
        try {
            decode(failure.text);
            // Reports the case without ending the loop, so the remaining texts are still tried.
            ADD_FAILURE() << "decoded: " << failure.text;
        } catch (const kestrimo::DecodingError& error) {
            EXPECT_EQ(error.kind(), failure.kind) << failure.text;
        }
    }
}

TEST(RecordRepresentationTest, EncodingWritesAbsentOptionalsAsNullAndRoundTrips) {
    auto record = nestedAccount();
    record.setIconUrl("https://example.invalid/icon.png");
    auto json = record.toJSON();
    EXPECT_EQ(json["iconColor"], nullptr);
    EXPECT_EQ(json["fieldmap"]["mainField"], "Phone");
    auto read = RecordRepresentation::fromJSON(json, kestrimo::CodingPath());
    EXPECT_EQ(read, record);
    // Equality covers only identity and icon, so the fields and the field map need checks of their
    // own.
    EXPECT_EQ(read.fields(), record.fields());
    EXPECT_EQ(read.fieldmap(), record.fieldmap());

    const auto columns = RecordRepresentation("1", "A", std::nullopt, "#fff", {ListDisplayColumns("Name", "Name")},
                                              {{"Name", FreeJSONValue("Acme")}}, std::nullopt);
    // Comparing the dumped text also fixes the order of the keys, which a comparison of JSON
    // values might not show.
    EXPECT_EQ(columns.toJSON().dump(),
              R"({"recordId":"1","objectType":"A","iconUrl":null,"iconColor":"#fff",)"
              R"("displayFields":[{"fieldApiName":"Name","label":"Name"}],"fields":{"Name":"Acme"},"fieldmap":null})");

    auto bare = recordWith({});
    auto bareJSON = bare.toJSON();
    for (const char* key : {"iconUrl", "iconColor", "fieldmap"}) {
        // Presence is checked apart from null, because a key left out and a key written as null
        // are different output.
        ASSERT_TRUE(bareJSON.contains(key)) << key;
        EXPECT_TRUE(bareJSON[key].is_null()) << key;
    }
}

TEST(RecordRepresentationTest, AHostObjectInFieldsFailsTheEncoding) {
    // A host object has no JSON form. The encoding throws instead of leaving the entry out.
    auto record = recordWith({{"handler", FreeJSONValue::HostObject{std::make_shared<int>(1)}}});
    try {
        record.toJSON();
        ADD_FAILURE() << "encoded a host object";
    } catch (const kestrimo::EncodingError& error) {
        EXPECT_EQ(error.debugDescription(), "Invalid JSON value");
    }
}

tessaline::QuickAction quickAction(JSON attributes) {
    return tessaline::QuickAction("NewCase", std::move(attributes), std::nullopt, std::nullopt, {});
}

TEST(QuickActionRecordTest, CopiesDisplayAttributesIntoThreeFlatFields) {
    // The action's name serves as both record id and object type. Missing attributes become empty
    // texts, so the three field keys are there in any case.
    auto bare = asRecord(quickAction(JSON::object()));
    EXPECT_EQ(bare.recordId(), "NewCase");
    EXPECT_EQ(bare.objectType(), "NewCase");
    EXPECT_FALSE(bare.iconUrl());
    EXPECT_FALSE(bare.iconColor());
    EXPECT_FALSE(bare.fieldmap());
    EXPECT_EQ(bare.fields(), (FreeJSONObject{{"label", ""}, {"width", ""}, {"height", ""}}));

    // Numbers keep their kind, 24 as an integer and 24.5 as a floating-point value, and "extra" is
    // not carried over.
    auto full = asRecord(quickAction(JSON::parse(
        R"({"label": "New Case", "imageURL": "https://example.invalid/case.png", "primaryColor": 5,
            "iconWidth": 24, "iconHeight": 24.5, "extra": true})")));
    EXPECT_EQ(full.iconUrl(), "https://example.invalid/case.png");
    EXPECT_FALSE(full.iconColor());  // not a text
    EXPECT_EQ(full.fields(), (FreeJSONObject{{"label", "New Case"}, {"width", std::int64_t{24}}, {"height", 24.5}}));
    EXPECT_TRUE(full.displayFields().empty());
}

}  // namespace
}  // namespace ravensel
