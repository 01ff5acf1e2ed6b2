// The UI-kit pill button: light grey (gray4) background that turns darker (gray6) while highlighted,
// dark grey (gray12) 14-point semibold centred title, content insets 9 above and below and 12 at the
// sides, corner radius 4. It never truncates its title horizontally (compression resistance 1000) but may
// grow wider than it (hugging 250). Other libraries may subclass it and extend setUp().
//
// Thread safety: main thread only, like every view.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/Button.h"

namespace jorvale {

class JORVALE_EXPORT PillUIButton : public platform::ui::Button {
public:
    // Made with ui::make<PillUIButton>(): a zero frame, then setUp().
    PillUIButton() = default;

    void didInit() override;
    // Highlights as the base button does, then recolours the background for the state now in effect.
    void setHighlighted(bool highlighted) override;

protected:
    // Applies the pill look; subclasses that override it call it first.
    virtual void setUp();
};

}  // namespace jorvale
