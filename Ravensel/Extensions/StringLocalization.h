// Localization tokens: a text that begins with "$" names an entry of a string table; any other text is
// shown as it is. The host application's own tables (the main bundle's) are asked first, so a host can
// replace any text of the framework or of a layout; then the tables of a second bundle the caller names:
// the framework's own bundle for its fixed texts, or the bundle named by ComponentContext::bundleId for
// texts taken from layout documents.
//
// Thread safety: reads bundles only; any thread.
#pragma once

#include "Platform/Foundation/LabelLookup.h"
#include "Ravensel/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace ravensel {

struct StringConstants {
    // The prefix that marks a token.
    static constexpr std::string_view DEF_TOKEN = platform::foundation::kLabelTokenMarker;
};

// The text for `token`, by the shared label lookup (platform::foundation::localizedToken):
// - a text that does not begin with "$" comes back unchanged, and no table is read;
// - otherwise the key (the token without "$") is looked up in the "Localizable" table of the main
//   bundle, then, when `fallbackBundleId` is given, of the bundle of that name
//   (platform::foundation::Bundle::named); an entry whose text itself begins with "$" counts as missing;
// - a token that no table answers, and "$" alone (an empty key), comes back unchanged.
RAVENSEL_EXPORT std::string localized(std::string_view token, const std::optional<std::string>& fallbackBundleId);

}  // namespace ravensel
