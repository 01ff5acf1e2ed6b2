// A server endpoint resolved for use: its URL, the query modifiers every request to it carries, and the
// locale its URL addresses.
//
// The locale is the first "/l/<locale>/" segment of the URL, lower-cased with "_" made "-" (en_US gives
// en-us); none without such a segment or for an empty one. It is worked out when the endpoint is made,
// so an endpoint may be read from several threads. Equal when URL and modifiers are.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <map>
#include <optional>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT Endpoint {
public:
    using Modifiers = std::map<std::string, std::string>;

    Endpoint(platform::foundation::URL url, std::optional<Modifiers> modifiers);

    const platform::foundation::URL& url() const { return url_; }
    const std::optional<Modifiers>& modifiers() const { return modifiers_; }
    const std::optional<std::string>& locale() const { return locale_; }

    // "?" and the modifiers sorted by key as "key=value" joined by "&", written as they stand; the empty
    // text without modifiers.
    std::string queryString() const;

    // A copy whose every "/l/<locale>/" segment names `locale` instead (as its URL fragment, "fr-fr");
    // an endpoint without such a segment comes back unchanged. Nothing when the result is no URL.
    std::optional<Endpoint> localizeTo(const Locale& locale) const;

    bool operator==(const Endpoint& other) const { return url_ == other.url_ && modifiers_ == other.modifiers_; }

private:
    platform::foundation::URL url_;
    std::optional<Modifiers> modifiers_;
    std::optional<std::string> locale_;
};

}  // namespace corvessa
