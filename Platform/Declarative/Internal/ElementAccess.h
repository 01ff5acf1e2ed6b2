// The host's and builders' access to an element's parts: making elements of a kind with a payload,
// replacing children when components are expanded, and the host's marks on the elements of its tree.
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
    // Payloads never change once made; an element without one holds none (spec() reads noPayload()).
    static Element make(ElementKind kind, ElementPayload payload, std::vector<Element> children = {}) {
        if (payload.index() == 0) {
            return make(kind, std::shared_ptr<const ElementPayload>(), std::move(children));
        }
        return make(kind, std::make_shared<const ElementPayload>(std::move(payload)), std::move(children));
    }
    // An element over a payload that others may share (builders keep one for their common cases).
    static Element make(ElementKind kind, std::shared_ptr<const ElementPayload> payload,
                        std::vector<Element> children = {}) {
        Element element;
        element.kind_ = kind;
        element.payload_ = std::move(payload);
        element.children_ = std::move(children);
        return element;
    }
    static std::vector<Element>& children(Element& element) { return element.children_; }
    // The element without its children: kind, payload and modifiers.
    static Element shell(const Element& element);
    static uint32_t trackedSlot(const Element& element) { return element.trackedSlot_; }
    static void setTrackedSlot(Element& element, uint32_t slot) { element.trackedSlot_ = slot; }
    static uint32_t firstChildIndex(const Element& element) { return element.firstChildIndex_; }
    static void setFirstChildIndex(Element& element, uint32_t index) { element.firstChildIndex_ = index; }
    // Replaces the payload of an expanded element (the host records a remote image's phase).
    static void setPayload(Element& element, ElementPayload payload) {
        element.payload_ = std::make_shared<const ElementPayload>(std::move(payload));
    }
};

}  // namespace platform::declarative::internal
