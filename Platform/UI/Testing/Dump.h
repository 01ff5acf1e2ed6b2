// The screen dump of a window: one indented text that a person reads as the screen. One line per node,
// two spaces per level. A view prints its class, [identifier], the text of a label or button in quotes,
// "@x,y wxh" when its frame is set and does not just fill its superview, "hidden", "alpha 0.5" and its
// background as "bg #RRGGBB". A controller's root view prints as a heading: the controller's class and
// title ("NavigationController > top: ListController \"Cases\"" for a navigation controller, whose top's
// view then prints as a view); a navigation bar lists its top's bar button items ("right: BarButtonItem
// [save] \"Save\" done disabled tint #FF3B30"); presented controllers follow their presenter under
// "presents:".
//
// A label with an attributed text prints each run in quotes with the colour and font it sets, runs joined
// by " + " ("\"a\" blue + \"\\nOn\" #000000"). A segmented control prints its segments and the
// selected one ("\"On\" \"Off\" selected \"On\""); a spinner "animating", a refresh control
// "refreshing". A table view prints its style, its header view, then "section \"Title\"" lines, each
// followed by its visible rows one level deeper; a row prints without its frame ("selected" when it is),
// with its content view's subviews and its accessory directly under it.
//
// A switch prints "on" or "off", a text view its text in quotes, an image view its image's name
// ("image trash"). A tab bar controller is a heading with the
// selected tab under it and its tab bar last, listing one "item" line per tab ("item [tab_home] \"Home\"
// selected badge \"3\""). An alert prints "actionSheet" for that style, its message and one "action"
// line per action ("action \"Delete\" destructive preferred disabled"). A navigation bar whose top shows
// its title large prints "large title". What a presentation controller adds to its container beside the
// presented view (an overlay) prints under the presented controller.
// Layers, gestures and accessibility: a layer's shadow ("shadow #000000 0.1 0,2 r6") and mask ("mask path
// @0,0 390x844", the bounds of a shape layer's path); a view offered to the screen reader as one element
// ("a11y button \"Close\""); its gesture recognisers with their action names ("gestures(tap
// backgroundViewTapped, pan onPan disabled, swipe left)"). A view's shape layers follow it one level deeper
// ("ShapeLayer path @0,0 45x45 fill #FF0000 stroke #0070D2 2"), and so does the accessibility element the
// screen reader has in focus when the view holds it ("AccessibilityElement [id] button \"Edit\" focused").
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::ui {
class View;
class Window;
}  // namespace platform::ui

namespace platform::ui::testing {

// Lets a layer above print a view's content its own way (a hosting view prints its tree in place): the
// content as lines indented two spaces per level from 0, or none to leave the view to the dump. The first
// line joins the view's line after " > ", the others follow one level deeper than the view, and so do the
// view's subviews after them.
using DumpExtension = std::function<std::optional<std::string>(const View& view)>;

PLATFORM_UI_EXPORT std::string dump(const Window& window, const DumpExtension& extension = {});

}  // namespace platform::ui::testing
