/*
 * Looks up texts in Lorrimel's own bundle or in the main bundle, each lookup with a fallback, and
 * puts the company name into texts that hold the placeholder.
 */
#include "Lorrimel/Classes/LocalizationUtil.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Platform/Foundation/JSON.h"

#include <iostream>

namespace lorrimel {

const std::string& kCompanyName() {
    static const std::string placeholder = "{CompanyName}";
    return placeholder;
}

std::shared_ptr<const platform::foundation::Bundle> lorrimelBundle() {
    return platform::foundation::Bundle::named("Lorrimel");
}

std::string lorrimelText(std::string_view key, std::string_view defaultValue) {
    return platform::foundation::textOf(*lorrimelBundle(), key).value_or(std::string(defaultValue));
}

std::string mainBundleText(std::string_view key) {
    return platform::foundation::textOf(*platform::foundation::Bundle::main(), key).value_or(std::string(key));
}

std::optional<std::string> companyName(const platform::foundation::Bundle& bundle) {
    auto value = bundle.objectForInfoDictionaryKey("ShortCompanyName");
    // A value of another type, such as the number 7, falls through to the report just as a missing
    // one does.
    if (value && value->is_string()) return value->get<std::string>();
    std::cerr << "ShortCompanyName is a required field in the info plist file\n";
    return std::nullopt;
}

std::string fillingCompanyName(std::string text, const std::string& name) {
    const auto& placeholder = kCompanyName();
    // The search resumes behind the inserted name, so a name that itself holds the placeholder
    // cannot loop forever. With "Acme" put in at 0, it goes on from 4.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + name.size())) {
        text.replace(at, placeholder.size(), name);
    }
    return text;
}

}  // namespace lorrimel
