// The outline of a shape as a list of elements: moves, straight lines, cubic curves and closes. Arcs and
// rounded corners are stored as the cubic curves that draw them, so a renderer walks four kinds of
// element only. Coordinates are in points, y grows downwards; angles are in radians from the positive
// x axis towards the positive y axis, so "clockwise" is clockwise on the screen.
//
// Thread safety: a value; any thread.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"

#include <variant>
#include <vector>

namespace platform::ui {

struct PathMove {
    Point to;
    bool operator==(const PathMove&) const = default;
};
struct PathLine {
    Point to;
    bool operator==(const PathLine&) const = default;
};
struct PathCurve {
    Point control1, control2, to;
    bool operator==(const PathCurve&) const = default;
};
struct PathClose {
    bool operator==(const PathClose&) const = default;
};
using PathElement = std::variant<PathMove, PathLine, PathCurve, PathClose>;

class PLATFORM_UI_EXPORT Path {
public:
    // The rectangle with the chosen corners rounded by radii.width across and radii.height down, each
    // radius at most half the rectangle's side; the other corners stay square. Clockwise from the top
    // left. An empty corner set gives the plain rectangle.
    static Path roundedRect(Rect rect, RectCorners corners, Size radii);
    // The ellipse inscribed in `rect`, clockwise from its rightmost point.
    static Path ellipse(Rect rect);

    void move(Point to);
    // A line from the current point; the first element of a path moves there instead.
    void line(Point to);
    // A cubic curve from the current point; without one the path moves to `to`.
    void curve(Point to, Point control1, Point control2);
    // The arc of the circle around `center` from startAngle to endAngle, the way `clockwise` says (a full
    // turn at most). A line joins the current point to the arc's start; without one the path moves there.
    void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();

    const std::vector<PathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // The smallest rectangle holding every point of the elements, control points included; zero when empty.
    Rect bounds() const;
    bool operator==(const Path&) const = default;

private:
    void cornerArc(Point center, Size radii, double startAngle);
    std::vector<PathElement> elements_;
    bool hasCurrentPoint_ = false;
};

}  // namespace platform::ui
