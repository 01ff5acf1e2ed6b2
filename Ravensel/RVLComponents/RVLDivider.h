// The adapter of "rvl/divider" nodes: always a QuorvaneDivider; the node is not read.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLDivider final : public platform::declarative::Component {
public:
    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;
};

}  // namespace ravensel
