// The pill look for declarative buttons: 14-point semibold label, 9 points above and below, 12 at the
// sides, light grey (gray4) background that turns darker (gray6) while pressed, dark grey (gray12) text,
// clipped to a rounded rectangle of radius 4.
//
// Thread safety: immutable; bodies are made on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Declarative/ButtonStyle.h"

namespace jorvale {

class JORVALE_EXPORT PillButtonStyle final : public platform::declarative::ButtonStyle {
public:
    platform::declarative::Element makeBody(
        const platform::declarative::ButtonStyleConfiguration& configuration) const override;
};

}  // namespace jorvale
