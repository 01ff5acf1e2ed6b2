/*
 * Checks how the two record models of offline priming read and write their JSON, how they compare,
 * and how the first describes itself. PrimingRecordRepresentation takes its date either as the
 * server's ISO text or as the number its own encoding writes, while PrimedRecordModel reads only
 * the number. Refused input surfaces as JSON::exception in both, so the failure tables expect that
 * one type. Each test builds its own values, and stamp() turns ISO literals into the dates they
 * are compared with, so the tests can run in any order.
 */
#include "Platform/Foundation/ISO8601.h"
#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Domain/Models/PrimedRecordModel.h"
#include "Quintarel/Classes/Domain/Models/PrimingRecordRepresentation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quintarel {
namespace {

using platform::foundation::Date;
using platform::foundation::JSON;

// Dereferences the parse result unchecked, so the text must be a valid date with fractional
// seconds.
Date stamp(const char* text) { return *platform::foundation::parseISO8601FractionalInternetDateTime(text); }

// Only the id and the date are required. The other three fields fall back to empty or false when
// absent or null, but a value of the wrong type refuses the whole entry, and unknown keys such as
// "x" are ignored. The number 731326530 counts seconds from 2001-01-01 UTC and is the same instant
// as 2024-03-05T10:15:30Z; the same date as text without a fraction is refused.
TEST(PrimingRecordRepresentationTest, DecodesServerAndCachedForms) {
    struct Case {
        const char* json;
        bool decodes;
        // The expected name, subTitle and status are read only for rows that decode; refused rows
        // carry fillers.
        const char* name;
        const char* subTitle;
        bool status;
    } cases[] = {
        {R"({"id":"a1","systemModstamp":"2024-03-05T10:15:30.000Z"})", true, "", "", false},
        {R"({"id":"a1","systemModstamp":"2024-03-05T10:15:30.000Z","name":"N","subTitle":"S","status":true,"x":1})",
         true, "N", "S", true},
        {R"({"id":"a1","systemModstamp":"2024-03-05T10:15:30.000Z","name":null,"subTitle":null,"status":null})",
         true, "", "", false},
        {R"({"id":"a1","systemModstamp":731326530})", true, "", "", false},
        {R"({"id":"a1","systemModstamp":"2024-03-05T10:15:30Z"})", false, "", "", false},
        {R"({"id":"a1","systemModstamp":"2024-03-05T10:15:30.000Z","status":"true"})", false, "", "", false},
        {R"({"id":"a1","systemModstamp":"2024-03-05T10:15:30.000Z","name":5})", false, "", "", false},
        {R"({"id":"a1","systemModstamp":"2024-03-05T10:15:30.000Z","subTitle":false})", false, "", "", false},
        {R"({"id":"a1","systemModstamp":null})", false, "", "", false},
        {R"({"id":"a1"})", false, "", "", false},
        {R"({"id":7,"systemModstamp":"2024-03-05T10:15:30.000Z"})", false, "", "", false},
        {R"({"systemModstamp":"2024-03-05T10:15:30.000Z"})", false, "", "", false},
    };
    for (const auto& c : cases) {
        if (!c.decodes) {
            EXPECT_THROW(PrimingRecordRepresentation::decode(JSON::parse(c.json)), JSON::exception) << c.json;
            continue;
        }
        const auto record = PrimingRecordRepresentation::decode(JSON::parse(c.json));
        EXPECT_EQ(record->id(), "a1");
        EXPECT_EQ(record->systemModstamp(), stamp("2024-03-05T10:15:30.000Z")) << c.json;
        EXPECT_EQ(record->name(), c.name) << c.json;
        EXPECT_EQ(record->subTitle(), c.subTitle) << c.json;
        EXPECT_EQ(record->status(), c.status) << c.json;
    }
}

// The range is checked on the UTC instant, not on the written year: midnight of 0000-01-01 at
// +01:00 is 23:00 UTC the day before, so it is refused. The numeric rows step just past each edge,
// 0.01 s before the first instant and 0.001 s after the last, then go far beyond, with integers at
// the 64-bit limits as well as floating-point values.
TEST(PrimingRecordRepresentationTest, StampsOutsideTheWritableYearsAreRefusedAndTheEdgesDescribed) {
    struct Case {
        const char* stamp;
        // The three spaces after "a1" come from the empty name and subTitle, whose separators
        // stay. At the upper edge the .999 is cut off; rounding it would give the year 10000.
        const char* description;  // nullptr: refused
    } cases[] = {
        {"-63145526400", "a1   false at 0000-01-01 00:00:00 +0000"},
        {"252423993599.999", "a1   false at 9999-12-31 23:59:59 +0000"},
        {"-63145526400.01", nullptr},
        {"252423993600", nullptr},
        {"1e300", nullptr},
        {"-1e300", nullptr},
        {"18446744073709551615", nullptr},
        {"-9223372036854775808", nullptr},
        {R"("0000-01-01T00:00:00.000+01:00")", nullptr},
    };
    for (const auto& c : cases) {
        // The stamp is spliced in as raw JSON, which is why the text row brings its own quotes.
        const auto json = JSON::parse(std::string(R"({"id":"a1","systemModstamp":)") + c.stamp + "}");
        if (!c.description) {
            EXPECT_THROW(PrimingRecordRepresentation::decode(json), JSON::exception) << c.stamp;
            continue;
        }
        EXPECT_EQ(PrimingRecordRepresentation::decode(json)->description(), c.description) << c.stamp;
    }
}

TEST(PrimingRecordRepresentationTest, CachedCopyReadsBackTheSameEntry) {
    const auto server = PrimingRecordRepresentation::decode(JSON::parse(
        R"({"id":"a1","systemModstamp":"2024-03-05T10:15:30.123+01:00","name":"Acme &amp;","subTitle":"S","status":true})"));
    // Going through dump and parse puts the date through its decimal text, so the equality below
    // also shows that the milliseconds survive it.
    const JSON cached = JSON::parse(server->encode().dump());
    EXPECT_TRUE(cached.at("systemModstamp").is_number());
    EXPECT_EQ(cached.size(), 5u);
    const auto reread = PrimingRecordRepresentation::decode(cached);
    EXPECT_EQ(reread->id(), server->id());
    EXPECT_EQ(reread->systemModstamp(), server->systemModstamp());
    // The entity stays as it came: neither decoding nor encoding unescapes it.
    EXPECT_EQ(reread->name(), "Acme &amp;");
    EXPECT_EQ(reread->subTitle(), "S");
    EXPECT_TRUE(reread->status());

    const auto bare = std::make_shared<PrimingRecordRepresentation>("b2", stamp("2024-03-05T10:15:30.000Z"), "", "", false);
    // Empty fields are written out rather than left out, so a cached entry has the same five keys
    // whatever it holds.
    EXPECT_EQ(bare->encode(), JSON::parse(R"({"id":"b2","systemModstamp":731326530.0,"name":"","subTitle":"","status":false})"));
}

// Two entries decoded from identical text are still unequal, because == on the elements tells
// objects apart, not contents. The order operators work on the entries themselves and look at the
// date.
TEST(PrimingRecordRepresentationTest, EqualityIsIdentityAndOrderIsTheStamp) {
    const char* json = R"({"id":"a1","systemModstamp":"2024-03-05T10:15:30.000Z"})";
    const std::vector<PrimingRecord> twins = JSON::parse(std::string("[") + json + "," + json + "]");
    EXPECT_NE(twins[0], twins[1]);
    EXPECT_EQ(twins[0], twins[0]);
    EXPECT_FALSE(*twins[0] < *twins[1]);
    EXPECT_FALSE(*twins[1] < *twins[0]);
    // With equal stamps both <= and >= hold although the elements are unequal, so a tie in the
    // order must not be taken for the same entry.
    EXPECT_TRUE(*twins[0] <= *twins[1] && *twins[0] >= *twins[1]);

    twins[1]->setSystemModstamp(stamp("2024-03-05T10:15:30.001Z"));
    EXPECT_TRUE(*twins[0] < *twins[1]);
    EXPECT_TRUE(*twins[1] > *twins[0]);
    EXPECT_FALSE(*twins[1] <= *twins[0]);
}

TEST(PrimingRecordRepresentationTest, DescriptionNamesTheFieldsAndTheUTCTime) {
    // 11:15:30.500 at +01:00 is printed as 10:15:30 +0000: shifted to UTC, with the half second
    // dropped.
    const PrimingRecordRepresentation record("a1", stamp("2024-03-05T11:15:30.500+01:00"), "Acme", "Boston", true);
    EXPECT_EQ(record.description(), "a1 Acme Boston true at 2024-03-05 10:15:30 +0000");
}

// This model is stricter than the priming entry: all four keys must be present and a null subtitle
// throws. Its key is "subtitle", so the other model's "subTitle" counts as missing, and an ISO
// text date is refused.
TEST(PrimedRecordModelTest, JSONFormAndItsFailures) {
    const PrimedRecordModel record{"a1", "Acme", "Boston", stamp("2024-05-06T07:08:09.123Z")};
    const JSON encoded = record;
    EXPECT_EQ(encoded.size(), 4u);
    EXPECT_TRUE(encoded.at("lastModifiedDate").is_number());
    EXPECT_EQ(JSON::parse(encoded.dump()).get<PrimedRecordModel>(), record);

    const char* failing[] = {
        R"({"id":"a1","name":"n","lastModifiedDate":1})",
        R"({"id":"a1","name":"n","subTitle":"s","lastModifiedDate":1})",
        R"({"id":"a1","name":"n","subtitle":null,"lastModifiedDate":1})",
        R"({"id":"a1","name":"n","subtitle":"s","lastModifiedDate":"2024-05-06T07:08:09.123Z"})",
        R"({"name":"n","subtitle":"s","lastModifiedDate":1})",
        R"({"id":"a1","name":"n","subtitle":"s"})",
    };
    for (const char* json : failing) EXPECT_THROW(JSON::parse(json).get<PrimedRecordModel>(), JSON::exception) << json;
}

// Records with the same date but different contents are unequal, yet neither is less than the
// other.
TEST(PrimedRecordModelTest, EqualityTakesAllFieldsAndOrderTheDateOnly) {
    const Date date = stamp("2024-05-06T07:08:09.123Z");
    const PrimedRecordModel base{"a1", "Acme", "Boston", date};
    struct Case {
        PrimedRecordModel other;
        // The flags are seen from base: a record 0.001 s later makes base the lesser one.
        bool equal;
        bool less;
        bool greater;
    } cases[] = {
        {{"a1", "Acme", "Boston", date}, true, false, false},
        {{"a1", "Acme", "Chicago", date}, false, false, false},
        {{"b2", "Other", "", date}, false, false, false},
        {{"a1", "Acme", "Boston", date.addingSeconds(0.001)}, false, true, false},
        {{"a1", "Acme", "Boston", date.addingSeconds(-0.001)}, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.other.id << c.other.subtitle;
        EXPECT_EQ(base < c.other, c.less) << c.other.id << c.other.subtitle;
        EXPECT_EQ(base > c.other, c.greater) << c.other.id << c.other.subtitle;
        // <= is expected to be the negation of >, not "less or equal by ==": for the Chicago row
        // == is false while <= and >= are both true.
        EXPECT_EQ(base <= c.other, !c.greater);
        EXPECT_EQ(base >= c.other, !c.less);
    }
}

}  // namespace
}  // namespace quintarel
