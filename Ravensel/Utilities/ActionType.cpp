/*
 * Maps an ActionType to the texts, edge and images of its swipe button. The raw text has two
 * further uses: the reverse lookup compares against it, and the localization tokens are built from
 * it, so changing a raw text also changes which tokens are looked up.
 */
#include "Ravensel/Utilities/ActionType.h"

#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Utilities/DesignSystemImages.h"
#include "Ravensel/Utilities/RavenselBundle.h"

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

// Inverts rawValue by trying each type in the list, so a new enumerator must be added here too, or
// its text is not recognized. Empty text gives nothing, since each listed type has a non-empty raw
// text.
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

platform::declarative::HorizontalEdge swipeEdge(ActionType type) {
    return type == ActionType::vwcActions ? platform::declarative::HorizontalEdge::leading
                                          : platform::declarative::HorizontalEdge::trailing;
}

std::string actionName(ActionType type) {
    // For call the token is "$rvl_call_action_name". The view is copied into a std::string because
    // operator+ does not join a literal and a string_view.
    return localized("$rvl_" + std::string(rawValue(type)) + "_action_name", ravenselBundleId());
}

std::string dialogTitle(ActionType type) {
    return localized("$rvl_" + std::string(rawValue(type)) + "_action_dialog_title", ravenselBundleId());
}

std::optional<std::string_view> queryString(ActionType type) {
    if (type == ActionType::map) return "q=";
    return std::nullopt;
}

// Spelled out rather than built from rawValue: the last identifier ends in "vwcAction", without
// the "s" of the raw text.
std::string_view a11yId(ActionType type) {
    switch (type) {
        case ActionType::call: return "row_action_call";
        case ActionType::email: return "row_action_email";
        case ActionType::map: return "row_action_map";
        case ActionType::vwcActions: return "row_action_vwcAction";
    }
    return {};
}

platform::ui::Color tint(ActionType type) {
    switch (type) {
        case ActionType::call: return ColorPalette::paletteGreen50();
        case ActionType::email: return ColorPalette::paletteBlue60();
        case ActionType::map: return ColorPalette::vibrantBlue15();
        case ActionType::vwcActions: return ColorPalette::vibrantBlue50();
    }
    return platform::ui::Color::white();
}

namespace {

platform::ui::Image utilityIcon(int number) {
    return utilityIconImage(number, platform::ui::Color::white(), 22);
}

}  // namespace

platform::ui::Image icon(ActionType type) {
    switch (type) {
        case ActionType::call: return utilityIcon(19);
        case ActionType::email: return utilityIcon(59);
        case ActionType::map: return utilityIcon(28);
        // Leaves the switch for the bundle image below.
        case ActionType::vwcActions: break;
    }
    // A missing image becomes an empty one, so callers get an Image in either case; white matches
    // the tint of the utility icons.
    return platform::ui::Image::named("velmora_actions", ravenselBundle())
        .value_or(platform::ui::Image())
        .withRenderingMode(platform::ui::RenderingMode::alwaysTemplate)
        .withTint(platform::ui::Color::white());
}

}  // namespace ravensel
