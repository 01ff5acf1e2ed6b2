/*
 * Parses text into URLs, alone first and then against a base, and strips queries by editing a
 * URL's components.
 */
#include "Corvessa/Common/URLResolution.h"

namespace corvessa {

using platform::foundation::URL;
using platform::foundation::URLComponents;

std::optional<URL> makeURL(std::string_view text, const URL& baseURL) {
    if (text.empty()) return std::nullopt;
    // Parsing alone is not enough: a relative text such as "a/b.js" has no scheme and goes on to
    // be resolved against the base.
    if (auto absolute = URL::fromString(text); absolute && absolute->scheme()) return absolute;
    return URL::fromString(text, baseURL);
}

std::optional<URL> urlRemovingQueryIfPresent(const URL& url) {
    if (url.absoluteString().find('?') == std::string::npos) return std::nullopt;
    auto components = URLComponents::fromURL(url);
    if (!components || !components->hasQuery) return std::nullopt;
    components->setQueryItems({});
    components->hasQuery = false;
    return components->url();
}

}  // namespace corvessa
