/*
 * Derives two lower-case spellings of a locale identifier through one shared helper, and maps a
 * locale to and from a plain JSON string.
 */
#include "Corvessa/Common/Locale.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>
#include <cctype>

namespace corvessa {

namespace {

std::string lowerCasedReplacing(std::string text, char from, char to) {
    for (char& c : text) {
        // The unsigned char cast keeps bytes above 127 valid for tolower. With '-' to '_',
        // "zh-Hant-TW" gives "zh_hant_tw".
        c = c == from ? to : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

std::string Locale::urlFragment() const { return lowerCasedReplacing(identifier_, '_', '-'); }

std::string Locale::cacheKeySuffix() const { return lowerCasedReplacing(identifier_, '-', '_'); }

void to_json(platform::foundation::JSON& json, const Locale& locale) { json = locale.identifier(); }

void from_json(const platform::foundation::JSON& json, Locale& locale) { locale = Locale(json.get<std::string>()); }

}  // namespace corvessa
