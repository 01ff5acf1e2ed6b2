#include "Ravensel/Extensions/StringURLComponents.h"

#include "Platform/Foundation/PercentEncoding.h"

#include <string>

namespace ravensel {

namespace {

namespace foundation = platform::foundation;

// What a query keeps as it is, less "&", "=" and "+", which would split the address into items or read
// as a blank ("#" is never kept in a query): "?" and ";" stay as written.
constexpr auto kAddressCharacters = foundation::PercentEncodingSet::alphanumericsAnd("-._~!$'()*,;:@/?");

}  // namespace

std::optional<foundation::URLComponents> urlComponents(std::string_view value, ActionType type) {
    if (value.empty()) return std::nullopt;
    if (type == ActionType::map) {
        return foundation::URLComponents::fromString(std::string(*urlScheme(type)) +
                                                     "://?q=" + foundation::percentEncode(value, kAddressCharacters));
    }
    foundation::URLComponents components;
    if (auto scheme = urlScheme(type)) components.scheme = std::string(*scheme);
    components.path = std::string(value);
    return components;
}

}  // namespace ravensel
