#include "Ravensel/Utilities/ActionType.h"

namespace ravensel {

std::string_view rawValue(ActionType type) {
    switch (type) {
        case ActionType::call: return "call";
        case ActionType::email: return "email";
        case ActionType::map: return "map";
        case ActionType::vwcActions: return "vwcActions";
    }
    return {};
}

std::optional<ActionType> actionTypeFromRawValue(std::string_view text) {
    for (auto type : {ActionType::call, ActionType::email, ActionType::map, ActionType::vwcActions}) {
        if (rawValue(type) == text) return type;
    }
    return std::nullopt;
}

std::optional<std::string_view> urlScheme(ActionType type) {
    switch (type) {
        case ActionType::call: return "tel";
        case ActionType::email: return "mailto";
        case ActionType::map: return "maps";
        case ActionType::vwcActions: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ravensel
