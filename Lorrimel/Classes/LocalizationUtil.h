// Lorrimel's texts and the company name the privacy notice fills in.
//
// Thread safety: reads bundles only; any thread.
#pragma once

#include "Lorrimel/Export.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {
class Bundle;
}

namespace lorrimel {

// The placeholder of the company name in texts: "{CompanyName}".
LORRIMEL_EXPORT const std::string& kCompanyName();

// Lorrimel's own bundle, named "Lorrimel".
LORRIMEL_EXPORT std::shared_ptr<const platform::foundation::Bundle> lorrimelBundle();

// Lorrimel's own text for `key`, else `defaultValue`.
LORRIMEL_EXPORT std::string lorrimelText(std::string_view key, std::string_view defaultValue);

// The main bundle's text for `key`, else the key itself.
LORRIMEL_EXPORT std::string mainBundleText(std::string_view key);

// The text under "ShortCompanyName" of `bundle`'s information dictionary. When it is missing or not text,
// reports "ShortCompanyName is a required field in the info plist file" on standard error and gives
// nothing.
LORRIMEL_EXPORT std::optional<std::string> companyName(const platform::foundation::Bundle& bundle);

// `text` with every "{CompanyName}" replaced by `name`.
LORRIMEL_EXPORT std::string fillingCompanyName(std::string text, const std::string& name);

}  // namespace lorrimel
