/*
 * Expresses one corner radius and corner set as a shape element, as a path and as a clip on a
 * view; the clip is built from the shape element.
 */
#include "Ravensel/Extensions/RoundedCorner.h"

#include "Platform/Declarative/Builders.h"

namespace ravensel {

namespace d = platform::declarative;

d::Element RoundedCorner::shape() const { return d::roundedCorners(radius, corners); }

platform::ui::Path RoundedCorner::path(platform::ui::Rect rect) const {
    return platform::ui::Path::roundedRect(rect, corners, {radius, radius});
}

d::Element cornerRadius(d::Element view, double radius, platform::ui::RectCorners corners) {
    return std::move(view).clipShape(RoundedCorner{radius, corners}.shape(), true);
}

}  // namespace ravensel
