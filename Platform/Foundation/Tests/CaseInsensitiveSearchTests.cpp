#include "Platform/Foundation/CaseInsensitiveSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform::foundation {
namespace {

TEST(CaseInsensitiveSearchTest, FindsTheFirstMatchOnWholeCharactersOfTheOriginalText) {
    struct Case {
        std::string text;
        std::string term;
        std::optional<TextRange> range;
    };
    const Case cases[] = {
        {"ACME and Acme", "acme", TextRange{0, 4}},
        {"the Acme", "ACME", TextRange{4, 8}},
        {"Zürich ZÜRICH", "züRICH", TextRange{0, 7}},       // "ü" is two bytes
        {"Hôtel Éclair", "éclair", TextRange{7, 14}},
        {"Straße", "STRASSE", TextRange{0, 7}},              // full folding: "ß" is "ss"
        {"Maße", "s", std::nullopt},                         // no "s" of its own: the one inside "ß" is skipped
        {"Strasse Straße", "ß", TextRange{4, 6}},             // "ß" folds to "ss", which the first word holds
        {"日本語テキスト", "テキ", TextRange{9, 15}},
        {"anything", "", std::nullopt},
        {"", "a", std::nullopt},
        {"short", "longer term", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rangeOfCaseInsensitive(c.text, c.term), c.range) << c.text << " / " << c.term;
    }
}

TEST(CaseInsensitiveSearchTest, IgnoresTheLocaleTurkishDotlessI) {
    // Without a locale "I" folds to "i", never to dotless "ı".
    EXPECT_EQ(rangeOfCaseInsensitive("KIRMIZI", "kirmizi"), (TextRange{0, 7}));
    EXPECT_EQ(rangeOfCaseInsensitive("KIRMIZI", "kırmızı"), std::nullopt);
}

}  // namespace
}  // namespace platform::foundation
