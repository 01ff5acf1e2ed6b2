// The thin grey separator of layout pages: the platform's divider on a ColorPalette::gray5() background,
// 0.5 points high, as wide as it is offered.
//
// Thread safety: an immutable value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneDivider final : public platform::declarative::Component {
public:
    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;
};

}  // namespace ravensel
