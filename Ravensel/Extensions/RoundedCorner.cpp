#include "Ravensel/Extensions/RoundedCorner.h"

#include "Platform/Declarative/Builders.h"

namespace ravensel {

namespace d = platform::declarative;

d::Element RoundedCorner::shape() const { return d::roundedCorners(radius, corners); }

d::Element cornerRadius(d::Element view, double radius, platform::ui::RectCorners corners) {
    return std::move(view).clipShape(RoundedCorner{radius, corners}.shape(), true);
}

}  // namespace ravensel
