// The plain look of tappable rows and of the offline screens' buttons: the label on white, on light grey
// (#E5E5E5) while it is held down, the colour reaching under safe areas; no padding, corners, border or text
// style of its own. A disabled button is never drawn pressed (it cannot be held).
//
// Thread safety: makeBody is pure; the host calls it on the main thread.
#pragma once

#include "Platform/Declarative/ButtonStyle.h"
#include "Ravensel/Export.h"

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneButtonStyle final : public platform::declarative::ButtonStyle {
public:
    platform::declarative::Element makeBody(
        const platform::declarative::ButtonStyleConfiguration& configuration) const override;
};

}  // namespace ravensel
