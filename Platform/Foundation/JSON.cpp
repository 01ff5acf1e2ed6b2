#include "Platform/Foundation/JSON.h"

namespace platform::foundation {

std::optional<JSON> parseJSON(std::string_view text, bool requireContainer) {
    JSON value = JSON::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                             /*ignore_comments=*/false);
    if (value.is_discarded()) return std::nullopt;
    if (requireContainer && !value.is_object() && !value.is_array()) return std::nullopt;
    return value;
}

std::string toJSONString(const JSON& value) {
    return value.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

std::optional<std::string> stringMember(const JSON& object, std::string_view key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace platform::foundation
