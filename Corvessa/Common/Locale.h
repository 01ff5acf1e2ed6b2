// A locale, named by its identifier ("en_US", "zh-Hant-TW").
//
// `urlFragment` is the form written into URLs (lower case, "_" becomes "-": "en-us"); `cacheKeySuffix`
// the form appended to store keys (lower case, "-" becomes "_": "en_us"). Coded in JSON as the identifier
// text. Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace corvessa {

class CORVESSA_EXPORT Locale {
public:
    Locale() = default;
    explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

    const std::string& identifier() const { return identifier_; }
    std::string urlFragment() const;
    std::string cacheKeySuffix() const;

    auto operator<=>(const Locale&) const = default;

private:
    std::string identifier_;
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const Locale& locale);
// Throws nlohmann::json::exception when the value is not a text.
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, Locale& locale);

}  // namespace corvessa

template <>
struct CORVESSA_EXPORT std::hash<corvessa::Locale> {
    std::size_t operator()(const corvessa::Locale& locale) const noexcept {
        return std::hash<std::string>{}(locale.identifier());
    }
};
