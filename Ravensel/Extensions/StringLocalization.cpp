/*
 * Resolves a text token through the platform's label lookup, with an optional second bundle.
 */
#include "Ravensel/Extensions/StringLocalization.h"

#include "Platform/Foundation/LabelLookup.h"

namespace ravensel {

std::string localized(std::string_view token, const std::optional<std::string>& fallbackBundleId) {
    using platform::foundation::Bundle;
    // Held in a local so that the raw pointer passed below stays valid during the lookup.
    const auto fallback = fallbackBundleId ? Bundle::named(*fallbackBundleId) : nullptr;
    return platform::foundation::localizedToken(token, fallback.get());
}

}  // namespace ravensel
