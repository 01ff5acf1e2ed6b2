/*
 * Checks composition, case folding, collation, plural categories and compact numbers against
 * tables of inputs and expected results. Each table test runs its rows through one loop and
 * streams the input or locale into the failure message, so a failing row can be found without a
 * debugger. Non-ASCII text is written as escapes, which keeps composed and decomposed spellings
 * apart in the source. Locales are passed as arguments; one test also sets the current locale and
 * puts the old one back. Another repeats collation on several threads and compares the results
 * with single-threaded ones.
 */
#include "Platform/Foundation/UnicodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

namespace platform::foundation {
namespace {

TEST(UnicodeTextTest, ComposesCanonically) {
    // In the last row the space ends the hex escape: without it the "c" of "cut" would be read as
    // another hex digit. It also shows that only the stray lead byte is replaced and the character
    // after it survives.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"e\u0301clair", "\u00E9clair"},
        {"\u00E9clair", "\u00E9clair"},
        {"A\u030A", "\u00C5"},
        {"\u212B", "\u00C5"},                        // the Angstrom sign is a singleton
        {"a\u0323\u0302", "\u1EAD"},                  // marks in canonical order
        {"a\u0302\u0323", "\u1EAD"},                  // the same marks the other way round
        {"\u1100\u1161\u11A8", "\uAC01"},              // Hangul jamo
        {"\u1E9B\u0323", "\u1E9B\u0323"},              // stays: no composite of all three
        {"\xC3 cut", "\uFFFD cut"},                    // ill-formed byte
    };
    for (const auto& [text, composed] : cases) {
        EXPECT_EQ(normalizedNFC(text), composed) << ::testing::PrintToString(text);
    }
}

TEST(UnicodeTextTest, FoldsCaseWithAndWithoutALocale) {
    struct Case {
        std::string text;
        std::optional<std::string> locale;
        std::string folded;
    };
    // Rows pair the same letter with and without a Turkic locale: "I" folds to "i" by default but
    // to dotless U+0131 under "tr". Tags appear with both "-" and "_" before the region.
    const Case cases[] = {
        {"Stra\u00DFe", std::nullopt, "strasse"},
        {"STRASSE", std::nullopt, "strasse"},
        {"Stra\u00DFe", "de", "strasse"},
        {"STRASSE", "de_DE", "strasse"},
        {"\u1E9E", "de-DE", "ss"},  // capital sharp s
        {"I", std::nullopt, "i"},
        {"I", "en", "i"},
        {"Hello, World 42!", "en", "hello, world 42!"},
        {"I", "tr", "\u0131"},
        {"ISTANBUL", "tr-TR", "\u0131stanbul"},
        {"\u0130", std::nullopt, "i\u0307"},
        {"\u0130stanbul", "tr_TR", "istanbul"},
        {"\u0130", "az", "i"},
        {"\u0131", std::nullopt, "\u0131"},
        {"\u03A3\u0391\u03C2", std::nullopt, "\u03C3\u03B1\u03C3"},  // final sigma folds to sigma
        {"A\xFF", std::nullopt, "a\uFFFD"},
        {"", "tr", ""},
    };
    for (const auto& c : cases) {
        // A missing locale selects the one-argument overload, which is a different call from
        // passing an empty locale string.
        const auto folded = c.locale ? foldedCase(c.text, *c.locale) : foldedCase(c.text);
        EXPECT_EQ(folded, c.folded) << ::testing::PrintToString(c.text) << " in " << c.locale.value_or("no locale");
    }
}

TEST(UnicodeTextTest, ComparesByTheLocalesCollation) {
    struct Case {
        std::string left, right, locale;
        std::weak_ordering order;
    };
    const Case cases[] = {
        {"e\u0301", "\u00E9", "en", std::weak_ordering::equivalent},
        {"same", "same", "", std::weak_ordering::equivalent},
        {"a", "B", "en", std::weak_ordering::less},  // bytes would say greater
        {"a", "A", "en", std::weak_ordering::less},  // case counts
        {"\u00E9", "f", "en", std::weak_ordering::less},
        {"\u00E9", "e", "en", std::weak_ordering::greater},  // accents count
        {"\u00E4", "z", "de", std::weak_ordering::less},
        {"\u00E4", "z", "sv", std::weak_ordering::greater},  // Swedish sorts a-umlaut after z
        {"chata", "hrad", "en", std::weak_ordering::less},
        {"chata", "hrad", "cs_CZ", std::weak_ordering::greater},  // Czech "ch" follows "h"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedCompare(c.left, c.right, c.locale), c.order)
            << ::testing::PrintToString(c.left) << " / " << ::testing::PrintToString(c.right) << " in " << c.locale;
    }
}

TEST(UnicodeTextTest, ThreadsCompareAtTheSameTime) {
    const std::vector<std::string> names = {"\u00C5ngstr\u00F6m", "zebra", "\u00E4pple", "Apple", "e\u0301t\u00E9",
                                            "\u00E9t\u00E9",       "chata", "hrad",      "Zulu",  "apple"};
    // Each call sorts its own copy, so threads only read `names`. The sort must be stable: the two
    // spellings of "été" compare equivalent, and only their input order makes the result
    // repeatable.
    auto sorted = [&names](const char* locale) {
        auto copy = names;
        std::stable_sort(copy.begin(), copy.end(),
                         [locale](const auto& a, const auto& b) { return localizedCompare(a, b, locale) < 0; });
        return copy;
    };
    // The expected orders are computed before any thread starts.
    const auto swedish = sorted("sv");
    const auto czech = sorted("cs");
    std::vector<std::thread> threads;
    // Sized up front so the elements never move; each thread writes only its own.
    std::vector<std::vector<std::string>> results(8);
    for (std::size_t i = 0; i < results.size(); ++i) {
        // `i` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 50; ++round) results[i] = sorted(i % 2 ? "sv" : "cs");
        });
    }
    // Joining comes before the results are read, and a thread still joinable when destroyed would
    // terminate the program.
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], i % 2 ? swedish : czech) << i;
}

TEST(UnicodeTextTest, TheCurrentLocaleIsTheOneSet) {
    // Kept for the last line, so later tests in the same process see the locale they would have
    // had. The checks between are EXPECT, not ASSERT, so a failure still reaches the restore.
    const auto before = currentLocale();
    EXPECT_FALSE(before.empty());
    setCurrentLocale("tr_TR");
    EXPECT_EQ(currentLocale(), "tr_TR");
    EXPECT_EQ(foldedCase("I", currentLocale()), "\u0131");
    setCurrentLocale(before);
}

TEST(UnicodeTextTest, ChoosesThePluralCategoryOfTheLocale) {
    struct Case {
        const char* locale;
        std::int64_t number;
        PluralCategory category;
    };
    using enum PluralCategory;
    // Polish looks at the last two digits: 22 is few, but 12 is many. Arabic goes by the remainder
    // of 100 from 3 on: 103 leaves 3 and is few, while 100 and 102 leave 0 and 2 and are other.
    // With an empty locale even 1 is other.
    const Case cases[] = {
        {"en", 0, other},   {"en", 1, one},     {"en", 2, other},    {"en", 21, other},  {"en_US", 1, one},
        {"pl", 0, many},    {"pl", 1, one},     {"pl", 2, few},      {"pl", 4, few},     {"pl", 5, many},
        {"pl", 12, many},   {"pl", 22, few},    {"pl", 25, many},    {"ar", 0, zero},    {"ar", 1, one},
        {"ar", 2, two},     {"ar", 3, few},     {"ar", 10, few},     {"ar", 11, many},   {"ar", 99, many},
        {"ar", 100, other}, {"ar", 102, other}, {"ar-EG", 103, few}, {"", 1, other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pluralKeyword(pluralCategory(c.number, c.locale)), pluralKeyword(c.category))
            << c.number << " in " << c.locale;
    }
}

TEST(UnicodeTextTest, WritesCompactNumbers) {
    // Rounding can carry into the next unit: 999,999 would be 1000K and so becomes 1M. Japanese
    // groups by ten thousands, so 12,345 is 1.2 of U+4E07. German takes a decimal comma and a
    // no-break space before the unit.
    const std::tuple<const char*, std::int64_t, std::string> cases[] = {
        {"en", 0, "0"},
        {"en", 999, "999"},
        {"en", 1000, "1K"},
        {"en", 1500, "1.5K"},
        {"en", 999'999, "1M"},
        {"en", 1'234'567, "1.2M"},
        {"en", -1500, "-1.5K"},
        {"de", 1'500'000, "1,5\u00A0Mio."},
        {"ja", 12'345, "1.2\u4E07"},
    };
    for (const auto& [locale, number, text] : cases) {
        EXPECT_EQ(compactNumber(number, locale), text) << number << " in " << locale;
    }
}

}  // namespace
}  // namespace platform::foundation
