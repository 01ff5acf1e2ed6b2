// What a person can press or type into on a window, found by a name: an accessibility identifier, an
// accessibility label or a text shown ("Log a Call"; a name in double quotes is only a text or label).
//
// The screen is searched as a person sees it, layer by layer in the order ScreenLayers.h gives, the
// topmost first. Of several matches the first is taken.
//
// What can be pressed: declarative buttons, links and toggles (the nearest at or above the named element,
// else the first below it), imperative controls (buttons, switches), table cells, views with a tap
// recogniser (an imperative view named is pressed itself, else through the first pressable view inside it,
// else its nearest pressable ancestor), bar button items, toolbar items and alert actions. What can be typed
// into: declarative text fields (at, above or below the named element), search fields (named by their
// prompt, or "search") and editable text views.
//
// A row of a long list that is not built yet is found by scrolling the lists as a person would; a list
// that does not show it goes back to where it was. Interactions run their handlers and render the touched
// tree; they never drain the main queue. A name that matches nothing fails with a few lines naming the
// nearest candidates.
//
// Its parts, one way down: the walk of the screen's layers (ScreenLayers.h), the targets of declarative trees
// (DeclarativeTargets.h) and of imperative views (ViewTargets.h), the nearest candidates (TargetCandidates.h)
// and the nodes they visit (TargetNodes.h).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Foundation/Clock.h"
#include "TestSupport/HostRunner/Typing.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {
class Window;
}

namespace testsupport {

// Presses what `target` names. Throws std::runtime_error, naming the nearest pressable candidates, when
// nothing pressable matches.
void pressTarget(const platform::ui::Window& window, std::string_view target, platform::foundation::ManualClock& clock);
// Types `text` into the field that `target` names. Throws std::runtime_error, naming the nearest fields,
// when none matches.
void typeIntoTarget(const platform::ui::Window& window, std::string_view target, std::string_view text,
                    platform::foundation::ManualClock& clock, Typing typing = Typing::append);
// Whether anything on the screen answers to `target` (pressable or not).
bool showsTarget(const platform::ui::Window& window, std::string_view target);

}  // namespace testsupport
