// Translates a smart query into the SQL of the document store: "{Soup}" names the soup's table and
// "{Soup:path}" the value at the JSON path of its entries ("{Soup:_soup}" the whole entry). Values never
// appear in the query: they are bound to its "?" placeholders.
//
// A soup name or path holds only letters, digits, "_", "." and "-" (paths: no "-"); anything else, an
// unclosed "{" or an unknown soup is an invalid query.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace outside::quorvanesdk {

// The table of a soup, or nothing for an unknown soup.
using SoupTableLookup = std::function<std::optional<std::string>(std::string_view soupName)>;

// Whether `name` may name a soup: letters, digits, "_", "." and "-" only, at least one.
OUTSIDE_QUORVANE_SDK_EXPORT bool isSoupName(std::string_view name);

// The SQL expression of the value at `path` of `table`'s entries (columns unqualified for an empty
// table, as index expressions need them). Throws VaultlynError invalidQuery for a
// path with other characters.
OUTSIDE_QUORVANE_SDK_EXPORT std::string soupPathExpression(std::string_view table, std::string_view path);

// `smartSql` translated. Throws VaultlynError: unknownSoup, or invalidQuery.
OUTSIDE_QUORVANE_SDK_EXPORT std::string translateSmartSql(std::string_view smartSql, const SoupTableLookup& tables);

}  // namespace outside::quorvanesdk
