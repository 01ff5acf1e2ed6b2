// The texts of a subtree in reading order, as the driver and the dump read them.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/ElementPayload.h"

#include <string>

namespace platform::declarative::internal {

// The texts of `element` and its descendants, in tree order, joined by " ".
inline void appendTexts(const Element& element, std::string& into) {
    if (element.kind() == ElementKind::text) {
        into += into.empty() ? "" : " ";
        into += element.spec<TextSpec>().text;
    }
    for (const Element& child : element.children()) {
        appendTexts(child, into);
    }
}

inline std::string treeText(const Element& element) {
    std::string text;
    appendTexts(element, text);
    return text;
}

}  // namespace platform::declarative::internal
