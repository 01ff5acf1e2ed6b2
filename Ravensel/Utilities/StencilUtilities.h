// The loading skeletons' shared pulse and builders. A page or list that loads shows a skeleton whose opacity
// is `opaqueValue`; it sets the value to kFadedOpacity when the skeleton appears and back to kFullOpacity
// when it leaves, and animates each change with ANIMATION(), so the skeleton pulses while shown.
//
// Thread safety: main thread (views read and write `opaqueValue` while they are built and shown).
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/ModifierValues.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Ravensel/Export.h"

#include <memory>

namespace ravensel {

class RAVENSEL_EXPORT StencilUtilities : public platform::reactive::ObservableObject {
public:
    // The two ends of the pulse.
    static constexpr double kFullOpacity = 1.0;
    static constexpr double kFadedOpacity = 0.2;

    // Ease-out over 1.2 seconds, repeated forever, reversing.
    static platform::declarative::AnimationSpec ANIMATION();

    // The instance that rows and lists share.
    static const std::shared_ptr<StencilUtilities>& shared();

    // The skeleton of a landing page: a vertical scroll view holding a padded vertical stack of placeholder
    // cards, over "#F3F2F2" that extends under the safe areas; identifier "CardStencil".
    static platform::declarative::Element makeLandingPageStencil();

    platform::reactive::Published<double> opaqueValue{*this, kFullOpacity};
};

}  // namespace ravensel
