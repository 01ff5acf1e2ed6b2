#include "Ravensel/Extensions/StringLocalization.h"

#include "Platform/Foundation/Bundle.h"

namespace ravensel {

namespace {

using platform::foundation::Bundle;

std::optional<std::string> answer(const Bundle& bundle, std::string_view key) {
    auto text = bundle.localizedString(key);
    if (!text || text->starts_with(StringConstants::DEF_TOKEN)) return std::nullopt;
    return text;
}

}  // namespace

std::string localized(std::string_view token, const std::optional<std::string>& fallbackBundleId) {
    if (!token.starts_with(StringConstants::DEF_TOKEN)) return std::string(token);
    const auto key = token.substr(StringConstants::DEF_TOKEN.size());
    if (key.empty()) return std::string(token);
    if (auto text = answer(*Bundle::main(), key)) return *text;
    if (fallbackBundleId) {
        if (auto text = answer(*Bundle::named(*fallbackBundleId), key)) return *text;
    }
    return std::string(token);
}

}  // namespace ravensel
