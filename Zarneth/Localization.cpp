#include "Zarneth/Localization.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"

namespace zarneth {

std::string localized(const std::string& key, const std::string&) {
    using platform::foundation::Bundle;
    auto resource = Bundle::named("Zarneth")->pathForResource("localization", "bundle");
    if (resource) return platform::foundation::textOf(Bundle(*resource), key, "Localizable").value_or(key);
    return platform::foundation::textOf(*Bundle::main(), key, "Localizable").value_or(key);
}

}  // namespace zarneth
