/*
 * Looks up user-visible texts in the main bundle first and then in a second bundle supplied by the
 * caller. The lookups differ in whether an answer beginning with the token marker counts, and in
 * what is shown when nothing is found. Main bundle misses stay silent while another bundle can
 * still answer; a miss is noted once, against the last bundle asked.
 */
#include "Platform/Foundation/LabelLookup.h"

#include "Platform/Foundation/FormatFiller.h"
#include "Platform/Foundation/MissingResources.h"

#include <optional>

namespace platform::foundation {

namespace {

bool isToken(std::string_view text) { return text.starts_with(kLabelTokenMarker); }

// The bundle's text for `key`, when it has one that is no token.
std::optional<std::string> answer(const Bundle& bundle, std::string_view key) {
    // Reads the default table and notes nothing, so callers can try another bundle first.
    auto text = bundle.localizedString(key);
    if (!text || isToken(*text)) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> textOf(const Bundle& bundle, std::string_view key, std::string_view table) {
    auto text = bundle.localizedString(key, table);
    if (!text) noteMissingLocalizationKey(bundle, table, key);
    return text;
}

std::string localizedString(std::string_view key, const Bundle& ownBundle, std::string_view table) {
    if (auto text = Bundle::main()->localizedString(key, table)) return *text;
    return textOf(ownBundle, key, table).value_or(std::string(key));
}

std::string localizedToken(std::string_view token, const Bundle* fallbackBundle) {
    if (!isToken(token)) return std::string(token);
    const auto key = token.substr(kLabelTokenMarker.size());
    // "$" alone names no key, so it returns before any lookup and is not noted missing.
    if (key.empty()) return std::string(token);
    if (auto text = answer(*Bundle::main(), key)) return *text;
    if (fallbackBundle) {
        if (auto text = answer(*fallbackBundle, key)) return *text;
    }
    noteMissingLocalizationKey(fallbackBundle ? *fallbackBundle : *Bundle::main(), Bundle::kDefaultTable, key);
    return std::string(token);
}

std::string localizedLabel(std::string_view key, const Bundle& ownBundle, std::string_view defaultValue) {
    if (auto text = answer(*Bundle::main(), key)) return *text;
    return textOf(ownBundle, key).value_or(std::string(defaultValue));
}

std::string localizedLabelWithFormat(std::string_view key, const Bundle& ownBundle,
                                     const std::vector<std::string>& arguments) {
    constexpr auto integers = FormatConversions::objectsAndIntegers;
    if (auto format = Bundle::main()->localizedString(key);
        format && isFillableFormat(*format, arguments.size(), integers)) {
        auto text = fillFormat(*format, arguments, integers);
        // The marker is tested after filling, so a format that starts with an argument such as
        // "$5" is also passed over for the own bundle's.
        if (!isToken(text)) return text;
    }
    return fillFormat(textOf(ownBundle, key).value_or(std::string(key)), arguments, integers);
}

}  // namespace platform::foundation
