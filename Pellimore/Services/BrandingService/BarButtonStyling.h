// The colours of branded bar buttons: the tint while idle, while held down, and while the button's action
// is not allowed. An embedding application implements it; its branding provider hands it out.
//
// Thread safety: as the implementation states.
#pragma once

#include "Pellimore/Export.h"
#include "Platform/UI/Color.h"

namespace pellimore {

class PELLIMORE_EXPORT BarButtonStyling {
public:
    virtual ~BarButtonStyling() = default;

    virtual platform::ui::Color normalColor() const = 0;
    virtual platform::ui::Color pressedColor() const = 0;
    virtual platform::ui::Color disabledColor() const = 0;
};

}  // namespace pellimore
