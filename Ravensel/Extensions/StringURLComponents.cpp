#include "Ravensel/Extensions/StringURLComponents.h"

namespace ravensel {

std::optional<platform::foundation::URLComponents> urlComponents(std::string_view value, ActionType type) {
    if (value.empty()) return std::nullopt;
    platform::foundation::URLComponents components;
    if (auto scheme = urlScheme(type)) components.scheme = std::string(*scheme);
    if (type == ActionType::map) {
        components.host = std::string();
        components.setQueryItems({{"q", std::string(value)}});
    } else {
        components.path = std::string(value);
    }
    return components;
}

}  // namespace ravensel
