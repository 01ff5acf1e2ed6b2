#include "Quintarel/Classes/Presentation/Extensions/StringLocalization.h"

#include "Platform/Foundation/UnicodeText.h"
#include "Quintarel/Tests/TemporaryBundles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintarel {
namespace {

// A main bundle and a Quintarel bundle with the tables below, replacing the real ones for one test.
class StringLocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundles_.write(bundles_.mainFolder() / "Localizable.strings.json", R"({
            "BOTH": "From the host",
            "TOKEN": "$TOKEN",
            "MAIN_FORMAT": "Host says %@",
            "BAD_FORMAT": "Host %s",
            "DOLLAR_FORMAT": "%@ host",
            "Record_Numbers.one": "%d host record"
        })");
        bundles_.write(bundles_.ownFolder() / "Localizable.strings.json", R"({
            "BOTH": "From Quintarel",
            "OWN": "Quintarel only",
            "TOKEN": "Quintarel token",
            "BAD_FORMAT": "Quintarel %@",
            "DOLLAR_FORMAT": "Quintarel %@",
            "Record_Numbers.one": "%d Record",
            "Record_Numbers.other": "%d Records",
            "OTHER_ONLY.other": "%d things",
            "PRIMED_RECORDS_PROGRESS_PLURAL.one": "%d of %d record",
            "PRIMED_RECORDS_PROGRESS_PLURAL.other": "%d of %d records",
            "RECORD_COUNT_COMPACT": "%@ Records"
        })");
    }
    void TearDown() override { platform::foundation::setCurrentLocale(locale_); }

private:
    testing::TemporaryBundles bundles_;
    std::string locale_ = platform::foundation::currentLocale();
};

TEST_F(StringLocalizationTest, LocalizedAsksTheHostThenQuintarelThenTakesTheDefault) {
    struct Case {
        const char* key;
        const char* expected;
    };
    for (const auto& [key, expected] : std::vector<Case>{
             {"MY_OFFLINE_RECORDS_TITLE", "My Offline Records"},  // neither bundle knows it
             {"BOTH", "From the host"},                           // the host wins
             {"OWN", "Quintarel only"},
             {"TOKEN", "Quintarel token"},  // a host text beginning with "$" counts as missing
         }) {
        EXPECT_EQ(localized(key, "My Offline Records"), expected) << key;
    }
}

TEST_F(StringLocalizationTest, LocalizedWithFormatFillsTheFirstUsableTextOrTheKeyItself) {
    platform::foundation::setCurrentLocale("en_US");
    struct Case {
        const char* key;
        std::vector<FormatArgument> arguments;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"Unknown %@ and %d%%", {"text", 5}, "Unknown text and 5%"},  // a key no table has is its own format
        {"NO_SPECIFIERS", {"ignored"}, "NO_SPECIFIERS"},
        {"MAIN_FORMAT", {"hi"}, "Host says hi"},
        {"BAD_FORMAT", {"x"}, "Quintarel x"},          // the host's "%s" is refused, never printed
        {"DOLLAR_FORMAT", {"$1"}, "Quintarel $1"},     // the host's filled text begins with "$"
        {"Record_Numbers", {1}, "1 host record"},      // the host's plural entry wins
        {"Record_Numbers", {0}, "0 Records"},          // English: zero is "other"
        {"Record_Numbers", {2000}, "2000 Records"},
        {"OTHER_ONLY", {1}, "1 things"},               // no "one" entry: "other"
        {"PRIMED_RECORDS_PROGRESS_PLURAL", {1, 1}, "1 of 1 record"},  // the last count chooses
        {"PRIMED_RECORDS_PROGRESS_PLURAL", {1, 5}, "1 of 5 records"},
        {"RECORD_COUNT_COMPACT", {platform::foundation::compactNumber(1000, "en_US")}, "1K Records"},
        {"%2$@ %1$@ %3$@", {"a", "b"}, "b a "},  // a missing argument reads as nothing
    };
    for (const auto& [key, arguments, expected] : cases) EXPECT_EQ(localizedWithFormat(key, arguments), expected) << key;
}

TEST_F(StringLocalizationTest, PluralFormsFollowTheCurrentLocalesRules) {
    platform::foundation::setCurrentLocale("fr_FR");  // French: 0 and 1 are "one"
    EXPECT_EQ(localizedWithFormat("PRIMED_RECORDS_PROGRESS_PLURAL", {0, 0}), "0 of 0 record");
    EXPECT_EQ(localizedWithFormat("PRIMED_RECORDS_PROGRESS_PLURAL", {0, 2}), "0 of 2 records");
}

}  // namespace
}  // namespace quintarel
