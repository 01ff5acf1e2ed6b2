// Auto layout for pictures: solves the constraints of the views that one view lays out, as the platform
// does when it shows them. The views it places are the root's subviews, and theirs in turn, that do not
// translate their autoresizing masks, and the arranged views of stack views (which stack views always
// place); other views keep the frames they have and start places of their own.
//
// What is solved: the active constraints installed on the root, on the views it places and on its
// ancestors that involve those views, at their priorities; the intrinsic content sizes of the placed views
// held by their hugging and compression-resistance priorities; the arrangement of stack views (axis,
// distribution, alignment, spacing, custom spacings, hidden views left out). Edges of a scroll view that
// a view inside it is pinned to are the edges of the scroll view's content (at offset 0); its width,
// height and centre are its frame's. A view that no constraint names and no stack view arranges keeps its
// frame (as on the platform); a placed view whose place the constraints leave open stays at 0.
//
// Thread safety: main thread only (it reads the view tree).
#pragma once

#include "Platform/UI/Geometry.h"

#include <functional>
#include <map>
#include <optional>

namespace platform::ui {
class View;
}

namespace platform::render::internal {

// The natural size of a view at a width (none: unwrapped); a negative length has no natural size.
using IntrinsicSize = std::function<ui::Size(const ui::View&, std::optional<double> width)>;
// The frame of a view that constraints do not place.
using FrameOf = std::function<ui::Rect(const ui::View&)>;

// Whether `view` is placed by constraints inside its superview (and so by the place of its superview).
bool placedByConstraints(const ui::View& view);

// The frames, in their superviews' coordinates, of the views that `root`, at `size`, places by
// constraints; empty when it places none.
std::map<const ui::View*, ui::Rect> solveConstraints(const ui::View& root, ui::Size size, const FrameOf& frameOf,
                                                     const IntrinsicSize& intrinsic);

}  // namespace platform::render::internal
