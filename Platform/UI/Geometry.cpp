/*
 * Rectangle arithmetic that accepts negative sizes. The min and max accessors sort the two edges
 * of each axis, and the other rectangle operations build on them, so they see the same area
 * whichever corner the origin is.
 */
#include "Platform/UI/Geometry.h"

#include <algorithm>

namespace platform::ui {

// With origin x 5 and width -10, minX is -5 and maxX is 5.
double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }
double Rect::midX() const { return (minX() + maxX()) / 2; }
double Rect::midY() const { return (minY() + maxY()) / 2; }

Rect Rect::standardized() const { return {{minX(), minY()}, {maxX() - minX(), maxY() - minY()}}; }

// Nothing is clamped: a width of 10 with 6 off each side becomes -2.
Rect Rect::insetBy(const EdgeInsets& insets) const {
    const Rect r = standardized();
    return {{r.origin.x + insets.left, r.origin.y + insets.top},
            {r.size.width - insets.left - insets.right, r.size.height - insets.top - insets.bottom}};
}

// The strict comparison makes rectangles that only share an edge, or have no area, not intersect.
bool Rect::intersects(const Rect& other) const {
    return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX()) &&
           std::max(minY(), other.minY()) < std::min(maxY(), other.maxY());
}

bool Rect::contains(Point point) const {
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

AffineTransform AffineTransform::scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

bool AffineTransform::isIdentity() const { return *this == AffineTransform{}; }

}  // namespace platform::ui
