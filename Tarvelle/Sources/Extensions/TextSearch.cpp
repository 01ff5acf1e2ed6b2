/*
 * Searches one text for another after folding both.
 */
#include "Tarvelle/Sources/Extensions/TextSearch.h"

#include "Platform/Foundation/UnicodeText.h"

namespace tarvelle {

bool localizedCaseInsensitiveContains(std::string_view text, std::string_view term) {
    const auto locale = platform::foundation::currentLocale();
    // Both sides must be folded with the same locale, or equal letters could fold differently.
    return platform::foundation::foldedCase(text, locale).find(platform::foundation::foldedCase(term, locale)) !=
           std::string::npos;
}

}  // namespace tarvelle
