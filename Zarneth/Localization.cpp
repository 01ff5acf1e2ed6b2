#include "Zarneth/Localization.h"

#include "Platform/Foundation/Bundle.h"

namespace zarneth {

std::string localized(const std::string& key, const std::string&) {
    using platform::foundation::Bundle;
    auto resource = Bundle::named("Zarneth")->pathForResource("localization", "bundle");
    std::optional<std::string> text;
    if (resource) {
        text = Bundle(*resource).localizedString(key, "Localizable");
    } else {
        text = Bundle::main()->localizedString(key, "Localizable");
    }
    return text.value_or(key);
}

}  // namespace zarneth
