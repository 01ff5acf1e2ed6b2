// The payload of an element, by kind: std::monostate for empty elements, groups, dividers, scroll-less
// containers; the payload structs of ElementSpecs.h otherwise. Kept out of Element.h: include this header only
// where payloads are read.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/ElementSpecs.h"
// navigation, lists, controls, geometry
#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/Effects.h"
#include "Platform/Declarative/GeometryReader.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Declarative/TextField.h"

#include <variant>

namespace platform::declarative {

struct ElementPayload : std::variant<std::monostate, StackSpec, ScrollSpec, TextSpec, ImageSpec, SpacerSpec, ShapeSpec,
                                     ButtonSpec, ComponentSpec, RepresentableSpec,
                                     // navigation, lists, controls, geometry
                                     NavigationLinkSpec, ListSpec, ForEachSpec, DisclosureSpec, ToggleSpec,
                                     PickerSpec, ProgressSpec, GradientSpec, GeometryReaderSpec,
                                     // text input
                                     TextFieldSpec> {
    using variant::variant;
};

namespace internal {
// The payload of elements that hold none (payload_ is null for them: making one costs nothing).
PLATFORM_DECLARATIVE_EXPORT const ElementPayload& noPayload();
}  // namespace internal

template <class S>
const S& Element::spec() const {
    return std::get<S>(payload_ ? *payload_ : internal::noPayload());
}

}  // namespace platform::declarative
