// What ScreenTargets.h's search walks: a name as given, and something on the screen with the names it
// answers to and what a tap or typing does to it, visited in the order a person sees them.
//
// Thread safety: main thread only.
#pragma once

#include "TestSupport/HostRunner/Typing.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport::screentargets {

// A name as given: a text in double quotes, else any name.
struct Name {
    std::string key;
    bool textOnly = false;
};

Name parse(std::string_view target);

// Something on the screen with the names it answers to and what a tap or typing does to it.
struct Node {
    std::vector<std::string> identifiers, texts;
    std::string description;
    // Whether the node itself is pressable or a field (a candidate to name when nothing matches).
    bool pressable = false, field = false;
    // What pressing it does (itself or its nearest pressable); empty when nothing can be pressed there.
    std::function<std::function<void()>()> press;
    // What typing does: appends the text, or first empties the field.
    std::function<std::function<void(std::string_view, Typing)>()> type;

    bool answers(const Name& name) const;
};

// Visits nodes in the order a person sees them; a visitor's true ends the walk.
using Visitor = std::function<bool(const Node&)>;

std::string quoted(const std::string& text);

// "<kind> "<first text>" [<first identifier>]": how a candidate is named when nothing matches.
std::string describe(const std::string& kind, const std::vector<std::string>& texts,
                     const std::vector<std::string>& identifiers);

}  // namespace testsupport::screentargets
