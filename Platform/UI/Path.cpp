/*
 * Builds outlines as lists of moves, lines, cubic curves and closes. Rounded corners, ellipses and
 * arcs all go through arcSegment, which approximates at most a quarter turn with one cubic, so
 * longer arcs are split first. Curves carry no start point: each begins where the previous element
 * ended, and code that appends segments directly must keep that true.
 */
#include "Platform/UI/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {

namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2;

// The control distance of a cubic curve that draws an arc of `sweep` radians on the unit circle.
double controlLength(double sweep) { return 4.0 / 3.0 * std::tan(sweep / 4); }

// Cosine and sine with the rounding noise at quarter turns removed, so corners land on whole points.
double cosine(double angle) {
    const double value = std::cos(angle);
    return std::abs(value) < 1e-12 ? 0 : value;
}
double sine(double angle) {
    const double value = std::sin(angle);
    return std::abs(value) < 1e-12 ? 0 : value;
}

// The angle is the ellipse's parameter, which equals the direction seen from the center only when
// both radii match or at quarter turns.
Point onEllipse(Point center, Size radii, double angle) {
    return {center.x + radii.width * cosine(angle), center.y + radii.height * sine(angle)};
}

// One cubic curve for an arc of at most a quarter turn on the ellipse around `center`.
PathCurve arcSegment(Point center, Size radii, double from, double to) {
    // About 0.552 for a quarter turn. A negative sweep makes it negative, which flips both
    // handles, so the same formula draws counterclockwise arcs.
    const double k = controlLength(to - from);
    const Point start = onEllipse(center, radii, from), end = onEllipse(center, radii, to);
    return {{start.x - k * radii.width * sine(from), start.y + k * radii.height * cosine(from)},
            {end.x + k * radii.width * sine(to), end.y - k * radii.height * cosine(to)},
            end};
}

}  // namespace

Path Path::roundedRect(Rect rect, RectCorners corners, Size radii) {
    const Rect r = rect.standardized();
    // A 100 by 40 rectangle with radii 30 by 30 gets 30 by 20, so opposite corners meet at most in
    // the middle of a side.
    Size clamped{std::clamp(radii.width, 0.0, r.size.width / 2), std::clamp(radii.height, 0.0, r.size.height / 2)};
    if (clamped.width == 0 || clamped.height == 0) clamped = {};  // a corner flat in one direction is square
    // A corner that was not chosen gets zero radii: the lines then run right to the corner and
    // cornerArc adds nothing.
    auto radiiAt = [&](RectCorners corner) {
        return (uint8_t(corners) & uint8_t(corner)) ? clamped : Size{};
    };
    const Size topLeft = radiiAt(RectCorners::topLeft), topRight = radiiAt(RectCorners::topRight);
    const Size bottomRight = radiiAt(RectCorners::bottomRight), bottomLeft = radiiAt(RectCorners::bottomLeft);
    Path path;
    path.move({r.minX() + topLeft.width, r.minY()});
    path.line({r.maxX() - topRight.width, r.minY()});
    // Each start angle matches the end of the line before it; here a quarter turn back from the x
    // axis is the top of the corner's ellipse.
    path.cornerArc({r.maxX() - topRight.width, r.minY() + topRight.height}, topRight, -kQuarterTurn);
    path.line({r.maxX(), r.maxY() - bottomRight.height});
    path.cornerArc({r.maxX() - bottomRight.width, r.maxY() - bottomRight.height}, bottomRight, 0);
    path.line({r.minX() + bottomLeft.width, r.maxY()});
    path.cornerArc({r.minX() + bottomLeft.width, r.maxY() - bottomLeft.height}, bottomLeft, kQuarterTurn);
    path.line({r.minX(), r.minY() + topLeft.height});
    path.cornerArc({r.minX() + topLeft.width, r.minY() + topLeft.height}, topLeft, 2 * kQuarterTurn);
    path.close();
    return path;
}

// A quarter turn clockwise from startAngle; nothing for a square corner.
void Path::cornerArc(Point center, Size radii, double startAngle) {
    if (radii.width <= 0 || radii.height <= 0) return;
    // Appended without a joining line, so the current point must already be the arc's start.
    elements_.push_back(arcSegment(center, radii, startAngle, startAngle + kQuarterTurn));
}

Path Path::ellipse(Rect rect) {
    const Rect r = rect.standardized();
    const Point center{r.midX(), r.midY()};
    const Size radii{r.size.width / 2, r.size.height / 2};
    Path path;
    path.move(onEllipse(center, radii, 0));
    for (int quarter = 0; quarter < 4; ++quarter) {
        // The last segment ends at a full turn, where the cleaned sine is exactly 0, so it lands
        // on the starting point.
        path.elements_.push_back(arcSegment(center, radii, quarter * kQuarterTurn, (quarter + 1) * kQuarterTurn));
    }
    path.close();
    return path;
}

void Path::move(Point to) {
    elements_.push_back(PathMove{to});
    hasCurrentPoint_ = true;
}

void Path::line(Point to) {
    if (!hasCurrentPoint_) {
        move(to);
        return;
    }
    elements_.push_back(PathLine{to});
}

void Path::curve(Point to, Point control1, Point control2) {
    if (!hasCurrentPoint_) {
        move(to);
        return;
    }
    elements_.push_back(PathCurve{control1, control2, to});
}

void Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    constexpr double fullTurn = 2 * std::numbers::pi;
    // fmod keeps the sign, and the next lines turn the sweep the requested way: from 3π/2 to 0
    // clockwise gives -3π/2, then π/2.
    double sweep = std::fmod(endAngle - startAngle, fullTurn);
    if (clockwise && sweep < 0) sweep += fullTurn;
    if (!clockwise && sweep > 0) sweep -= fullTurn;
    // From 0 to 2π the remainder is 0 although the angles differ, which means a full turn; equal
    // angles keep sweep 0 and add only the line or move.
    if (sweep == 0 && endAngle != startAngle) sweep = clockwise ? fullTurn : -fullTurn;
    const Size radii{radius, radius};
    line(onEllipse(center, radii, startAngle));
    // The small subtraction stops rounding noise from splitting an exact quarter turn in two, and
    // the minimum of 1 still draws a tiny sweep. A sweep of 2 radians gives two segments of 1
    // radian.
    const int segments = std::max(1, int(std::ceil(std::abs(sweep) / kQuarterTurn - 1e-9)));
    for (int i = 0; i < segments && sweep != 0; ++i) {
        const double from = startAngle + sweep * i / segments, to = startAngle + sweep * (i + 1) / segments;
        elements_.push_back(arcSegment(center, radii, from, to));
    }
}

void Path::close() {
    if (elements_.empty() || std::holds_alternative<PathClose>(elements_.back())) return;
    // hasCurrentPoint_ stays set, so a line added after a close is stored as a line, not a move.
    elements_.push_back(PathClose{});
}

Rect Path::bounds() const {
    std::vector<Point> points;
    for (const auto& element : elements_) {
        if (const auto* move = std::get_if<PathMove>(&element)) points.push_back(move->to);
        if (const auto* line = std::get_if<PathLine>(&element)) points.push_back(line->to);
        if (const auto* curve = std::get_if<PathCurve>(&element)) {
            // Control points enclose the curve, so the box can exceed it: from (0,0) to (10,0)
            // with controls (0,10) and (10,10) the height is 10, though the curve reaches only
            // 7.5.
            points.insert(points.end(), {curve->control1, curve->control2, curve->to});
        }
    }
    // Needed before the searches below, whose results are dereferenced and would be end iterators
    // for an empty list.
    if (points.empty()) return {};
    auto [minX, maxX] = std::minmax_element(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x; });
    auto [minY, maxY] = std::minmax_element(points.begin(), points.end(), [](Point a, Point b) { return a.y < b.y; });
    return {{minX->x, minY->y}, {maxX->x - minX->x, maxY->y - minY->y}};
}

}  // namespace platform::ui
