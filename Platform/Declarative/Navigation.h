// Declarative navigation: a navigation stack, links that push a destination onto the nearest stack, the
// title and toolbar that the top screen declares.
//
// A link's destination is made when the link is followed, once, and kept while it stays pushed, so a
// destination reads its data when it opens, never on each rebuild of the screen under it. The host keeps
// each stack's pushed screens under the stack's identity: children 1, 2, ... after the root (child 0).
// Only the top screen is on screen: a push sends onDisappear to the screen it covers, a pop sends
// onDisappear to the popped screen (its state is dropped) and onAppear to the one it reveals. Tasks of a
// covered screen keep running. A pushed screen's Environment::dismiss pops it.
//
// Thread safety: values; any thread. The host and driver act on them on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/ScreenValues.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::declarative {

// Child 0 of a link is its label.
struct NavigationLinkSpec {
    std::function<Element()> destination;
};

// An item of a screen's toolbar: usually a button or a menu.
struct ToolbarItem {
    enum class Placement : uint8_t { automatic, navigationBarLeading, navigationBarTrailing, primaryAction };
    Placement placement = Placement::automatic;
    Element content{};
};

// Modifiers read by the enclosing navigation stack: the first title and the toolbars of its top screen.
struct NavigationTitle {
    std::string title{};
    TitleDisplayMode mode = TitleDisplayMode::automatic;
};
struct Toolbar {
    std::vector<ToolbarItem> items{};
};

PLATFORM_DECLARATIVE_EXPORT Element navigationStack(Element root);
// REQUIRES: inside a navigation stack when tapped (the driver throws otherwise).
PLATFORM_DECLARATIVE_EXPORT Element navigationLink(Element label, std::function<Element()> destination);

}  // namespace platform::declarative
