// A rectangle rounded only at some corners, and clipping a view to it (record and search rows round their
// cards this way, with 8 points).
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Path.h"
#include "Ravensel/Export.h"

namespace ravensel {

struct RAVENSEL_EXPORT RoundedCorner {
    double radius = 0;
    platform::ui::RectCorners corners = platform::ui::RectCorners::all;

    // The shape element: a rectangle whose `corners` are rounded with `radius` by `radius`.
    platform::declarative::Element shape() const;
    // The outline in `rect`: the rectangle with `corners` rounded by `radius` by `radius` (at most half a
    // side), the other corners square.
    platform::ui::Path path(platform::ui::Rect rect) const;
};

// `view` clipped to RoundedCorner{radius, corners}, antialiased.
RAVENSEL_EXPORT platform::declarative::Element cornerRadius(platform::declarative::Element view, double radius,
                                                            platform::ui::RectCorners corners);

}  // namespace ravensel
