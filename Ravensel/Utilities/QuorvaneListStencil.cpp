/*
 * Composes the placeholder from rounded grey shapes and drives its fade with one state value. The
 * first build uses opacity 0; onAppear then sets the state to 1, and that change of opacity is
 * what the animation runs on.
 */
#include "Ravensel/Utilities/QuorvaneListStencil.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/Extensions/ColorHex.h"

#include <algorithm>

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

d::Element shape(double cornerRadius) {
    static const ui::Color fill = colorFromHex("#E5E5E5");
    return d::roundedRectangle(cornerRadius, d::CornerStyle::continuous).fill(fill);
}

d::Element bar() { return shape(3).frame({.height = 15, .maxWidth = d::FrameSpec::infinity}); }

d::Element skeletonRow() {
    return d::hstack(d::StackSpec{d::Alignment::top, 12},
                     shape(6).frame({.width = 30, .height = 30, .alignment = d::Alignment::top}),
                     d::vstack(d::StackSpec{d::Alignment::leading, 8}, bar(), bar()).padding(ui::Edges::trailing, 40));
}

}  // namespace

d::Element QuorvaneListStencil::body(d::BuildContext& ctx) const {
    auto opaqueValue = ctx.state("opaqueValue", 0.0);
    std::vector<d::Element> children{shape(3).frame({.width = 140, .height = 20, .alignment = d::Alignment::top})};
    for (int index = 0; index < std::max(size, 0); ++index) {
        // Rows and spacers share one child list, so their ids must not meet: rows count up from 0
        // and spacers down from -1. With size 2 the ids are 0, -1, 1, -2.
        children.push_back(skeletonRow().id(index));
        children.push_back(d::spacer().id(-1 - index));
    }
    const double opacity = opaqueValue.get();
    return d::vstack(d::StackSpec{d::Alignment::leading, 6}, std::move(children))
        .opacity(opacity)
        .animation(d::AnimationSpec::easeInOut(1.25).repeatingForever(false), opacity)
        .onAppear([opaqueValue] { opaqueValue.set(1.0); });
}

}  // namespace ravensel
