// A custom look for buttons: `.buttonStyle(style)` makes every button below draw makeBody() around its label,
// with isPressed true while the user holds it (the driver's press/release).
//
// Thread safety: makeBody() is pure and may run on any thread; the host calls it on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/ElementSpecs.h"
#include "Platform/Declarative/Export.h"

namespace platform::declarative {

struct ButtonStyleConfiguration {
    Element label{};
    bool isPressed = false;
    ButtonRole role = ButtonRole::none;
};

class PLATFORM_DECLARATIVE_EXPORT ButtonStyle {
public:
    virtual ~ButtonStyle() = default;
    virtual Element makeBody(const ButtonStyleConfiguration& configuration) const = 0;
};

}  // namespace platform::declarative
