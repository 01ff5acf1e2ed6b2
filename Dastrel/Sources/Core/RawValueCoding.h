// Helpers for enumerations coded as fixed raw texts: a table of (case, text) pairs gives both
// directions.
//
// Thread safety: stateless.
#pragma once

#include "Platform/Foundation/JSON.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dastrel::rawvalue {

template <class E, std::size_t N>
std::string text(const std::pair<E, const char*> (&table)[N], E value) {
    for (const auto& [candidate, raw] : table) {
        if (candidate == value) return raw;
    }
    return table[0].second;
}

template <class E, std::size_t N>
std::optional<E> parse(const std::pair<E, const char*> (&table)[N], std::string_view raw) {
    for (const auto& [candidate, text] : table) {
        if (raw == text) return candidate;
    }
    return std::nullopt;
}

// Throws nlohmann::json::exception when `json` is not one of the raw texts.
template <class E, std::size_t N>
E decode(const std::pair<E, const char*> (&table)[N], const platform::foundation::JSON& json) {
    if (!json.is_string())
        throw platform::foundation::JSON::type_error::create(302, "expected an enumeration text", &json);
    auto value = parse(table, json.get_ref<const std::string&>());
    if (!value) throw platform::foundation::JSON::other_error::create(501, "unknown enumeration text", &json);
    return *value;
}

}  // namespace dastrel::rawvalue
