// A meta tag of the generated page, as the manifest lists it.
//
// Coded as {"httpEquiv", "name", "content"}; only "content" is required. Equal and hashed over all
// fields. Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace corvessa {

struct CORVESSA_EXPORT MetaTag {
    std::optional<std::string> httpEquiv;
    std::optional<std::string> name;
    std::string content;

    bool operator==(const MetaTag&) const = default;

    // The content with the sources the device needs added: "img-src 'self'" (any letter case) becomes
    // "img-src 'self' nativeimage: ", "style-src 'self'" becomes "style-src 'self' https: " and
    // "script-src 'self'" becomes "script-src 'self' https: " (both case-sensitive).
    std::string overriddenContent() const;

    // The name or "nil", "|", the http-equiv or "nil", "|", the content.
    std::string description() const;
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const MetaTag& tag);
// The same members in the order written above.
CORVESSA_EXPORT void to_json(platform::foundation::OrderedJSON& json, const MetaTag& tag);
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, MetaTag& tag);

}  // namespace corvessa

template <>
struct CORVESSA_EXPORT std::hash<corvessa::MetaTag> {
    std::size_t operator()(const corvessa::MetaTag& tag) const noexcept;
};
