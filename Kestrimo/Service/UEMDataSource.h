// Where a layout document comes from. `Local`: the application-package file named by the app id;
// `Org`: the org static resource of that name; `Builder`: the landing page of the org's content
// delivery channels, falling back to `Org`. `Remote` and `Dynamic` are not served.
//
// Thread safety: a value type.
#pragma once

#include "Kestrimo/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrimo {

enum class UEMDataSource { Remote, Local, Org, Dynamic, Builder };

// The case whose raw value is exactly `rawValue` ("remote", "local", "org", "dynamic", "builder");
// nothing for any other text (letter case and blanks count).
KESTRIMO_EXPORT std::optional<UEMDataSource> uemDataSourceFromRawValue(std::string_view rawValue);
// The raw value of a case.
KESTRIMO_EXPORT std::string rawValue(UEMDataSource source);

}  // namespace kestrimo
