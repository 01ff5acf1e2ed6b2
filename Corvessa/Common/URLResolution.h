// Turning URL text from the manifest and module mappings into URLs, and the query-less lookup key of the
// binary cache.
//
// Thread safety: pure functions.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <optional>
#include <string_view>

namespace corvessa {

// Nothing for empty text; text with a scheme is taken as an absolute URL on its own; any other text is
// resolved against `baseURL` (RFC 3986). Nothing when the text does not parse.
CORVESSA_EXPORT std::optional<platform::foundation::URL> makeURL(std::string_view text,
                                                                 const platform::foundation::URL& baseURL);

// The URL without its query and the "?" (the fragment stays); nothing when it has no "?".
CORVESSA_EXPORT std::optional<platform::foundation::URL> urlRemovingQueryIfPresent(
    const platform::foundation::URL& url);

}  // namespace corvessa
