// The host's and builders' access to an element's parts: making elements of a kind with a payload, and
// replacing children when components are expanded.
//
// Thread safety: as Element.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/ElementPayload.h"

#include <memory>
#include <utility>
#include <vector>

namespace platform::declarative::internal {

struct ElementAccess {
    static Element make(ElementKind kind, ElementPayload payload, std::vector<Element> children = {}) {
        Element element;
        element.kind_ = kind;
        element.payload_ = std::make_shared<const ElementPayload>(std::move(payload));
        element.children_ = std::move(children);
        return element;
    }
    static std::vector<Element>& children(Element& element) { return element.children_; }
    // Replaces the payload of an expanded element (the host records a remote image's phase).
    static void setPayload(Element& element, ElementPayload payload) {
        element.payload_ = std::make_shared<const ElementPayload>(std::move(payload));
    }
};

}  // namespace platform::declarative::internal
