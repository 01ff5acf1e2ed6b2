// Texts of the offline screens and the primer. Both functions ask the host's (main) bundle first, so a
// host can replace any text, then Quintarel's own bundle, through the shared label lookup
// (platform::foundation::localizedLabel and localizedLabelWithFormat): a main-bundle text that begins
// with "$" counts as missing.
//
// Counted texts: when a format has integer arguments, the last one chooses the plural form. The string
// tables hold a plural key as "<key>.<category>" entries ("Record_Numbers.one", "Record_Numbers.other"),
// the category being the current locale's plural rule for that count (ICU); a table without the
// category's entry is asked for "<key>.other", and one without plural entries for "<key>" itself.
//
// Thread safety: free functions reading bundles only; any thread.
#pragma once

#include "Quintarel/Export.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

// One argument of a format: a text for "%@", or an integer for "%d" and "%ld" (also accepted by "%@").
struct QUINTAREL_EXPORT FormatArgument {
    FormatArgument(std::string text) : text(std::move(text)) {}
    FormatArgument(const char* text) : text(text) {}
    template <std::integral Integer>
    FormatArgument(Integer number) : text(std::to_string(number)), count(static_cast<std::int64_t>(number)) {}

    std::string text;
    std::optional<std::int64_t> count;  // set for integers only
};

// The main bundle's text for `key`; else Quintarel's own text; else `value`.
QUINTAREL_EXPORT std::string localized(const std::string& key, const std::string& value);

// The main bundle's text for `key` (or its plural entry) filled with `arguments` ("%@", "%d", "%ld",
// their positional forms, "%%"); when the main bundle has none, one the filler refuses, or one whose
// filled form begins with "$", Quintarel's own text filled instead, the key itself being the format when
// neither bundle has the key.
QUINTAREL_EXPORT std::string localizedWithFormat(const std::string& key, const std::vector<FormatArgument>& arguments);

}  // namespace quintarel
