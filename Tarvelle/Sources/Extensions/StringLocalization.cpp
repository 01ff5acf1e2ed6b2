/*
 * Looks up display texts by key and fills their placeholders.
 */
#include "Tarvelle/Sources/Extensions/StringLocalization.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Platform/Foundation/FormatFiller.h"

namespace tarvelle {

std::string localized(std::string_view key) {
    if (auto text = platform::foundation::textOf(*platform::foundation::Bundle::main(), key)) return *text;
    return std::string(key);
}

// The lookup's fallback applies here too: a key missing from the table is itself used as the
// format, so its placeholders are still filled.
std::string localizedWithFormat(std::string_view key, const std::vector<std::string>& arguments) {
    return platform::foundation::fillFormat(localized(key), arguments);
}

}  // namespace tarvelle
