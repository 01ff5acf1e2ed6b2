/*
 * Maps each language to its raw value, its picker label and its locale.
 */
#include "Tarvelle/Sources/DebugPlugin/Views/Language.h"

namespace tarvelle {

std::string rawValue(Language language) {
    switch (language) {
        case Language::english: return "english";
        case Language::french: return "french";
        case Language::spanish: return "spanish";
    }
    // Reached only by a value outside the enumerators, which is treated as English.
    return "english";
}

std::string label(Language language) {
    auto text = rawValue(language);
    // Shifts an ASCII lowercase letter to upper case, so "french" becomes "French"; it relies on
    // each raw value being non-empty and starting with a to z.
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

std::optional<corvessa::Locale> alternateLocale(std::optional<Language> language) {
    if (!language) return std::nullopt;
    switch (*language) {
        case Language::english: return corvessa::Locale("en-US");
        case Language::french: return corvessa::Locale("fr-FR");
        case Language::spanish: return corvessa::Locale("es-ES");
    }
    return std::nullopt;
}

}  // namespace tarvelle
