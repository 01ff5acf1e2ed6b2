// The lookup of user-visible texts (labels): a key is asked of the main bundle (the host's) first, so
// that a host can replace any text, then of the calling library's own bundle. Three forms are used:
// - localizedString: main bundle, own bundle, else the key;
// - localizedToken: the "$" token of layout documents and fixed texts ("$rvl_view_more"): a text that
//   begins with "$" names a key; an answer that itself begins with "$" counts as missing;
// - localizedLabel and localizedLabelWithFormat: the main bundle with "$" and the key as its default,
//   then the own bundle with the caller's default (or the key) when that gives a text beginning with "$".
// Every table read is the bundle's default table ("Localizable") unless one is named. A key that no table
// answers, so that the caller's default or the key itself is shown, is noted missing (MissingResources.h)
// against the last table asked.
//
// Thread safety: reads bundles only; any thread.
#pragma once

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Export.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

// The marker that begins a token, and the default that stands for a text the main bundle lacks.
inline constexpr std::string_view kLabelTokenMarker = "$";

// `bundle`'s text for `key` in `table`; when it has none, the key is noted missing and nothing comes back.
// For lookups that ask one bundle only (`textOf(*Bundle::main(), key).value_or(...)`).
PLATFORM_FOUNDATION_EXPORT std::optional<std::string> textOf(const Bundle& bundle, std::string_view key,
                                                             std::string_view table = Bundle::kDefaultTable);

// The text for `key`: from the main bundle's table first, then from `ownBundle`'s, else `key` itself.
PLATFORM_FOUNDATION_EXPORT std::string localizedString(std::string_view key, const Bundle& ownBundle,
                                                       std::string_view table = Bundle::kDefaultTable);

// The text for `token`. A text that does not begin with "$" comes back unchanged and no table is read.
// Otherwise the key (the token without its "$") is looked up in the main bundle, then in
// `fallbackBundle` when one is given; the first answer that does not begin with "$" is the text. A token
// that no table answers, "$" alone included, comes back unchanged.
PLATFORM_FOUNDATION_EXPORT std::string localizedToken(std::string_view token, const Bundle* fallbackBundle);

// The main bundle's text for `key`; when it has none, or one that begins with "$", the own bundle's
// text, else `defaultValue`.
PLATFORM_FOUNDATION_EXPORT std::string localizedLabel(std::string_view key, const Bundle& ownBundle,
                                                      std::string_view defaultValue);

// The main bundle's text for `key` filled with `arguments` (FormatFiller.h, integer conversions
// included). When the main bundle has no text, one the filler refuses, or one whose filled form begins
// with "$", the own bundle's text filled instead, the key itself being the format when the own bundle has
// none either.
PLATFORM_FOUNDATION_EXPORT std::string localizedLabelWithFormat(std::string_view key, const Bundle& ownBundle,
                                                                const std::vector<std::string>& arguments);

}  // namespace platform::foundation
