// Text by Unicode and locale rules: canonical composition (NFC), case folding, locale-aware comparison,
// plural categories and compact numbers, all from one engine (ICU), so every screen sorts, searches and
// counts the same way.
//
// Texts are UTF-8; each ill-formed sequence in them reads as U+FFFD. A locale is an identifier such as
// "en", "de_DE" or "tr-TR" (either separator); the empty identifier is the root locale, and an unknown
// one gets the root locale's rules. The current locale is the environment's (LANG, LC_ALL) until a host
// or a test sets another.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include "Platform/Foundation/Export.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::foundation {

// The identifier of the current locale.
PLATFORM_FOUNDATION_EXPORT std::string currentLocale();
// Makes `identifier` the current locale for the rest of the process.
PLATFORM_FOUNDATION_EXPORT void setCurrentLocale(std::string identifier);

// `text` in Normalization Form C (canonical composition). UTF-8 of NFC text orders as its code points.
PLATFORM_FOUNDATION_EXPORT std::string normalizedNFC(std::string_view text);

// `text` case-folded by the locale-independent full folding ("Straße" and "STRASSE" both give
// "strasse"; "I" gives "i"), for comparisons that ignore case without a locale.
PLATFORM_FOUNDATION_EXPORT std::string foldedCase(std::string_view text);
// `text` case-folded by the rules of `locale`: as above, except that Turkish and Azerbaijani fold
// "I" to dotless "ı" and "İ" to "i".
PLATFORM_FOUNDATION_EXPORT std::string foldedCase(std::string_view text, std::string_view locale);

// `text` lower-cased by the default rules (root locale): "ÉCOLE" gives "école", "Straße" stays "straße"
// (unlike folding). For stored sort keys that must not depend on the user's locale.
PLATFORM_FOUNDATION_EXPORT std::string lowercased(std::string_view text);

// How `left` orders against `right` by the collation of `locale` with no options: canonically
// equivalent texts are equivalent; case and accents count.
PLATFORM_FOUNDATION_EXPORT std::weak_ordering localizedCompare(std::string_view left, std::string_view right,
                                                               std::string_view locale);

// The plural categories of the locale data (CLDR).
enum class PluralCategory { zero, one, two, few, many, other };
// The category's keyword: "zero", "one", "two", "few", "many" or "other".
PLATFORM_FOUNDATION_EXPORT std::string_view pluralKeyword(PluralCategory category);
// The plural category `locale` uses for the count `number`.
PLATFORM_FOUNDATION_EXPORT PluralCategory pluralCategory(std::int64_t number, std::string_view locale);

// `number` in the short compact notation of `locale` ("999", "1K", "1.5K", "1.2M" in English).
PLATFORM_FOUNDATION_EXPORT std::string compactNumber(std::int64_t number, std::string_view locale);

}  // namespace platform::foundation
