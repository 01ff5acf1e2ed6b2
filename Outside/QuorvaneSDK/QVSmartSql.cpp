/*
 * Rewrites the braced references of a smart query into table names and column or JSON expressions,
 * copying the text around them unchanged. Names and paths are checked against a small character
 * set before they enter the SQL, since they are pasted in as text.
 */
#include "Outside/QuorvaneSDK/QVSmartSql.h"

#include "Outside/QuorvaneSDK/VaultlynError.h"

#include <algorithm>

namespace outside::quorvanesdk {

namespace {

bool isNameCharacter(char c, bool allowDash) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           (allowDash && c == '-');
}

bool isName(std::string_view text, bool allowDash) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [allowDash](char c) { return isNameCharacter(c, allowDash); });
}

}  // namespace

bool isSoupName(std::string_view name) { return isName(name, true); }

std::string soupPathExpression(std::string_view table, std::string_view path) {
    const auto column = [table](const char* name) {
        return table.empty() ? std::string(name) : std::string(table) + "." + name;
    };
    // Both start with "_", which isName accepts, so they must be caught before they are taken for
    // JSON paths.
    if (path == "_soup") return column("soup");
    if (path == "_soupEntryId") return column("id");
    // Keeps quotes and spaces out of the literal built below. Path "a.b" of table "t1" gives
    // json_extract(t1.soup, '$.a.b').
    if (!isName(path, false)) throw VaultlynError(VaultlynError::Kind::invalidQuery);
    return "json_extract(" + column("soup") + ", '$." + std::string(path) + "')";
}

std::string translateSmartSql(std::string_view smartSql, const SoupTableLookup& tables) {
    std::string sql;
    std::size_t index = 0;
    while (index < smartSql.size()) {
        const auto open = smartSql.find('{', index);
        if (open == std::string_view::npos) {
            sql += smartSql.substr(index);
            break;
        }
        const auto close = smartSql.find('}', open);
        if (close == std::string_view::npos) throw VaultlynError(VaultlynError::Kind::invalidQuery);
        sql += smartSql.substr(index, open - index);
        const auto reference = smartSql.substr(open + 1, close - open - 1);
        const auto colon = reference.find(':');
        // Without a colon the count is npos, and substr then takes the whole reference as the
        // soup.
        const auto soup = reference.substr(0, colon);
        if (!isSoupName(soup)) throw VaultlynError(VaultlynError::Kind::invalidQuery);
        const auto table = tables(soup);
        if (!table) throw VaultlynError(VaultlynError::Kind::unknownSoup);
        // With A stored in t1, "SELECT {A:_soupEntryId} FROM {A}" becomes "SELECT t1.id FROM t1".
        // "{A:}" has an empty path and is refused as invalid.
        sql += colon == std::string_view::npos ? *table : soupPathExpression(*table, reference.substr(colon + 1));
        index = close + 1;
    }
    return sql;
}

}  // namespace outside::quorvanesdk
