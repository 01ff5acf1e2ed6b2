#include "Quintarel/Classes/Presentation/Extensions/StringLocalization.h"

#include "Platform/Foundation/LabelLookup.h"
#include "Platform/Foundation/UnicodeText.h"

namespace quintarel {

namespace {

using platform::foundation::Bundle;

// Whether the main bundle (with a text that is no "$" token) or the own bundle knows `key`.
bool isKnown(const std::string& key, const Bundle& ownBundle) {
    auto text = Bundle::main()->localizedString(key);
    if (text && !text->starts_with(platform::foundation::kLabelTokenMarker)) return true;
    return ownBundle.localizedString(key).has_value();
}

// The table key to look up: the plural entry for the last integer argument when a table has one, else
// `key`.
std::string formatKey(const std::string& key, const std::vector<FormatArgument>& arguments, const Bundle& ownBundle) {
    std::optional<std::int64_t> count;
    for (const auto& argument : arguments)
        if (argument.count) count = argument.count;
    if (!count) return key;
    const auto category = platform::foundation::pluralCategory(*count, platform::foundation::currentLocale());
    for (auto keyword : {platform::foundation::pluralKeyword(category), std::string_view("other")}) {
        auto variant = key + "." + std::string(keyword);
        if (isKnown(variant, ownBundle)) return variant;
    }
    return key;
}

}  // namespace

std::string localized(const std::string& key, const std::string& value) {
    return platform::foundation::localizedLabel(key, *Bundle::named("Quintarel"), value);
}

std::string localizedWithFormat(const std::string& key, const std::vector<FormatArgument>& arguments) {
    const auto ownBundle = Bundle::named("Quintarel");
    std::vector<std::string> texts;
    texts.reserve(arguments.size());
    for (const auto& argument : arguments) texts.push_back(argument.text);
    return platform::foundation::localizedLabelWithFormat(formatKey(key, arguments, *ownBundle), *ownBundle, texts);
}

}  // namespace quintarel
