/*
 * Checks by table how fillFormat puts text arguments into a format's placeholders, and how
 * isFillableFormat judges the same format from the argument count. Each row goes through both, so
 * text and verdict are held together: a format judged not fillable still yields text, with its
 * unfilled placeholders left empty or as written. The last test covers the overload that takes a
 * translation and an English text, and fills the English one when the translation is refused.
 */
#include "Platform/Foundation/FormatFiller.h"

#include <gtest/gtest.h>

namespace platform::foundation {
namespace {

TEST(FormatFillerTest, FillsPlainAndPositionalPlaceholdersAndReadsNoMissingArgument) {
    struct Case {
        std::string format;
        std::vector<std::string> arguments;
        std::string filled;
        // False does not mean that fillFormat fails: it still returns the text in filled. Unused
        // arguments leave a format fillable.
        bool fillable;
    };
    // In "%@ %1$@ %@" with a and b, the first "%@" takes a, "%1$@" takes a by position, and the
    // last "%@" takes b, the second in order. In "%%@" the pair "%%" becomes one "%", so the "@"
    // after it is plain text.
    const Case cases[] = {
        {"", {}, "", true},
        {"No %1$@ selected yet.", {"report"}, "No report selected yet.", true},
        {"%@ of %@", {"3", "7"}, "3 of 7", true},
        {"%2$@ before %1$@", {"a", "b"}, "b before a", true},
        {"%1$@ and %1$@", {"x"}, "x and x", true},
        {"%@ %1$@ %@", {"a", "b"}, "a a b", true},  // positions do not move the order
        {"%@", {"%1$@ %%"}, "%1$@ %%", true},       // arguments are not formats
        {"100%%", {}, "100%", true},
        {"%%@", {"x"}, "%@", true},
        {"no placeholder", {"unused"}, "no placeholder", true},
        {"%10$@", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten", true},
        // Too few arguments: the placeholders past them stay empty.
        {"%@ and %@", {"one"}, "one and ", false},
        {"%2$@!", {"one"}, "!", false},
        {"%@", {}, "", false},
        {"%999999$@", {}, "", false},
        // Other conversions, and a "%" that begins nothing, stay as written.
        {"%d items", {"3"}, "%d items", false},  // integers only where the caller asks for them
        {"%s", {"x"}, "%s", false},
        {"%1$s", {"x"}, "%1$s", false},
        {"%ld %n %x", {"x"}, "%ld %n %x", false},
        {"%-10@", {"x"}, "%-10@", false},
        {"%0$@", {"x"}, "%0$@", false},
        {"%1$", {"x"}, "%1$", false},
        {"%99999999999999999999$@", {"x"}, "%99999999999999999999$@", false},
        {"50% off", {}, "50% off", false},
        {"%@%", {"a"}, "a%", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fillFormat(c.format, c.arguments), c.filled) << c.format;
        EXPECT_EQ(isFillableFormat(c.format, c.arguments.size()), c.fillable) << c.format;
    }
}

TEST(FormatFillerTest, IntegerConversionsAskedForTakeTheirArgumentsAsDecimalTexts) {
    struct Case {
        std::string format;
        std::vector<std::string> arguments;
        std::string filled;
        bool fillable;
    };
    // Positions leave the running order alone here too: in "%1$ld and %2$d, %ld" the last
    // conversion is the first without a position, so it takes 5. Arguments are put in as they
    // stand, so "%ld" given x yields x.
    const Case cases[] = {
        {"%d items", {"3"}, "3 items", true},
        {"%1$ld and %2$d, %ld", {"5", "6"}, "5 and 6, 5", true},
        {"%d%%", {"40"}, "40%", true},
        {"%@ of %d", {"a", "2"}, "a of 2", true},
        {"%d and %d", {"1"}, "1 and ", false},
        {"%ld %n %x", {"x"}, "x %n %x", false},
        {"%lld %1$lu %i", {"x"}, "%lld %1$lu %i", false},
    };
    constexpr auto integers = FormatConversions::objectsAndIntegers;
    for (const auto& c : cases) {
        EXPECT_EQ(fillFormat(c.format, c.arguments, integers), c.filled) << c.format;
        EXPECT_EQ(isFillableFormat(c.format, c.arguments.size(), integers), c.fillable) << c.format;
    }
}

TEST(FormatFillerTest, ATranslationTheFillerRefusesFallsBackToTheEnglishText) {
    struct Case {
        std::string translation;
        std::vector<std::string> arguments;
        std::string filled;
    };
    const std::string english = "No %1$@ selected yet.";
    // A refusal drops the whole translation: "100% %@" has a usable "%@", but its lone "%" makes
    // the result the English text, filled with the same arguments.
    const Case cases[] = {
        {"Keine %1$@ ausgew\u00E4hlt.", {"Liste"}, "Keine Liste ausgew\u00E4hlt."},
        {"Aucun %@ choisi.", {"rapport"}, "Aucun rapport choisi."},
        {"Nothing picked yet.", {"report"}, "Nothing picked yet."},  // a translation may leave it out
        {"%s picked %n", {"report"}, "No report selected yet."},
        {"%1$@ and %2$@", {"report"}, "No report selected yet."},
        {"%@ %@", {"report"}, "No report selected yet."},
        {"100% %@", {"report"}, "No report selected yet."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fillFormat(c.translation, english, c.arguments), c.filled) << c.translation;
    }
}

}  // namespace
}  // namespace platform::foundation
