// The kinds of swipe action on a record row, with their raw texts (the case names), URL schemes, and how
// their buttons look: edge, texts, icon, tint and accessibility identifier.
//
// Thread safety: values and pure functions.
#pragma once

#include "Platform/Declarative/InputValues.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Ravensel/Export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravensel {

enum class ActionType : std::uint8_t { call, email, map, vwcActions };

// "call", "email", "map", "vwcActions".
RAVENSEL_EXPORT std::string_view rawValue(ActionType type);
// The type whose raw text is `text` (exact case), or nothing.
RAVENSEL_EXPORT std::optional<ActionType> actionTypeFromRawValue(std::string_view text);
// "tel", "mailto", "maps"; nothing for vwcActions.
RAVENSEL_EXPORT std::optional<std::string_view> urlScheme(ActionType type);

// The row edge the type's button sits on: leading for vwcActions, trailing for the others.
RAVENSEL_EXPORT platform::declarative::HorizontalEdge swipeEdge(ActionType type);
// The button text and the title of the choice dialog (or quick-action sheet): the tokens
// "$rvl_<raw>_action_name" and "$rvl_<raw>_action_dialog_title", resolved with the framework's bundle as
// fallback.
RAVENSEL_EXPORT std::string actionName(ActionType type);
RAVENSEL_EXPORT std::string dialogTitle(ActionType type);
// "q=" for map; nothing for the others.
RAVENSEL_EXPORT std::optional<std::string_view> queryString(ActionType type);
// "row_action_call", "row_action_email", "row_action_map", "row_action_vwcAction".
RAVENSEL_EXPORT std::string_view a11yId(ActionType type);
// The button's background: paletteGreen50, paletteBlue60, vibrantBlue15, vibrantBlue50.
RAVENSEL_EXPORT platform::ui::Color tint(ActionType type);
// The design system's utility icons 19, 59 and 28 in white at size 22; for vwcActions the framework's
// "velmora_actions" image drawn as a template in white.
RAVENSEL_EXPORT platform::ui::Image icon(ActionType type);

}  // namespace ravensel
