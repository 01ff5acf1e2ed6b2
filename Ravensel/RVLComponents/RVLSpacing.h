// The adapter of "rvl/spacing" nodes: a QuorvaneSpacing of the node's "orientation" ("horizontal" or
// "vertical", exactly) and "size" (the name of a QVSpacing case, exactly: "none" ... "xxlarge", never its
// points). When either is missing, not text, or not one of those words, it renders nothing.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"

namespace ravensel {

class RAVENSEL_EXPORT RVLSpacing final : public platform::declarative::Component {
public:
    explicit RVLSpacing(kestrimo::UVMView model) : model(std::move(model)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
};

}  // namespace ravensel
