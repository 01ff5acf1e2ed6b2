// The declarative part of the screen dump: one line per element, two spaces per level, in reading order.
// A line holds the kind (or component name), the accessibility identifier in brackets, the text in quotes
// and the modifiers in declaration order in a compact form ("pad(16)", "frame(h0.5, maxW inf)",
// "clip(rr8c)", "opacity 0.2", "16 semibold", "#0176D3" for a foreground colour, "bg #FFFFFF").
// Empty elements are left out; a component prints as "Name > child"; a group without modifiers prints its
// children in its place; a button whose label is a plain text prints that text on its own line.
//
// Thread safety: main thread (reads a host's tree).
#pragma once

#include "Platform/Declarative/Export.h"

#include <string>

namespace platform::declarative {

class Element;
class Host;

struct DumpOptions {
    // false: the short form, with only identifiers, texts, fonts and colours.
    bool modifiers = true;
    // true: each line ends with the element's identity path in angle brackets.
    bool identities = false;
};

// The host's expanded tree, each line indented by `indent` levels more (hosts printed inside other dumps).
PLATFORM_DECLARATIVE_EXPORT std::string dump(const Host& host, DumpOptions options = {}, int indent = 0);

// A tree that no host expanded (components print their names only).
PLATFORM_DECLARATIVE_EXPORT std::string dump(const Element& tree, DumpOptions options = {}, int indent = 0);

}  // namespace platform::declarative
