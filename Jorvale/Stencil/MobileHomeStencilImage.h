// The declarative stencil of a home card: the "titleStencil" image (37 high, aspect fit) above a row of
// three "columnStencil" images, each followed by a spacer; the stack is 170.67 high and inset 4 top, 16
// leading, 12 bottom. Its opacity starts at 0.1 and, once on screen, moves to 0.01 inside animation()
// (ease-in-out, 1 s, repeating with auto-reverse), so it pulses while shown.
//
// Thread safety: a value; bodies are built on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/ModifierValues.h"

namespace jorvale {

class JORVALE_EXPORT MobileHomeStencilImage final : public platform::declarative::Component {
public:
    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const platform::declarative::AnimationSpec& animation() const { return animation_; }

private:
    platform::declarative::AnimationSpec animation_ =
        platform::declarative::AnimationSpec::easeInOut(1.0).repeatingForever(true);
};

}  // namespace jorvale
