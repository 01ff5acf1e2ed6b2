// The additional locale a page-reference prime may fetch labels for, in the picker's order; its label is
// shown as it is ("English"), its locale identifier is "en-US", "fr-FR" or "es-ES".
//
// Thread safety: values and pure functions.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Tarvelle/Export.h"

#include <array>
#include <optional>
#include <string>

namespace tarvelle {

enum class Language { english, french, spanish };

inline constexpr std::array<Language, 3> kAllLanguages{Language::english, Language::french, Language::spanish};

// "english", "french", "spanish".
TARVELLE_EXPORT std::string rawValue(Language language);
// The raw value with its first letter capitalised.
TARVELLE_EXPORT std::string label(Language language);
// None for no language; else the locale of the language's identifier.
TARVELLE_EXPORT std::optional<corvessa::Locale> alternateLocale(std::optional<Language> language);

}  // namespace tarvelle
