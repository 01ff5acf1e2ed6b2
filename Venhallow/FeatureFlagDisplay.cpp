/*
 * Builds the text of a flag's row: the coloured short name, then its values in black, one per
 * line.
 */
#include "Venhallow/FeatureFlagDisplay.h"

namespace venhallow {

namespace ui = platform::ui;

namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string displayName(const FeatureFlag& flag) {
    const auto dot = flag.name.find('.');
    // Only the first dot splits, so "ui.list.fast" gives "list.fast"; a name whose first dot is
    // its last character gives an empty string.
    return dot == std::string::npos ? flag.name : flag.name.substr(dot + 1);
}

ui::AttributedString attributedDescription(const FeatureFlag& flag) {
    const auto& nameColor = ui::Color::system(flag.developerOverride ? ui::SystemColor::red : ui::SystemColor::blue);
    std::string values;
    // Each value brings its own leading line break, so the text never ends in an empty line.
    if (flag.developerOverride) values += std::string("\nOverride to ") + boolText(*flag.developerOverride);
    for (const auto& source : flag.dataSources) {
        values += "\n" + source.name + ": " + (source.value ? boolText(*source.value) : "nil");
    }
    ui::AttributedString description(displayName(flag), {nameColor, std::nullopt});
    return description.append(ui::AttributedString(values, {ui::Color::black(), std::nullopt}));
}

}  // namespace venhallow
