// Plain geometry values shared by both UI layers; all lengths are in points. Nothing is laid out by a
// solver: views and elements record these values, and tests and the screen dump read them.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/UI/Export.h"

#include <chrono>
#include <cstdint>

namespace platform::ui {

using Seconds = std::chrono::duration<double>;

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct PLATFORM_UI_EXPORT Rect {
    Point origin;
    Size size;

    double minX() const;
    double maxX() const;
    double minY() const;
    double maxY() const;
    double midX() const;
    double midY() const;
    // The same rectangle with a non-negative width and height.
    Rect standardized() const;
    Rect insetBy(const EdgeInsets& insets) const;
    // Whether the two overlap with a non-empty area.
    bool intersects(const Rect& other) const;
    // Whether `point` lies inside; the max edges are outside.
    bool contains(Point point) const;
    bool operator==(const Rect&) const = default;
};

// Sets of edges and corners, as bit masks.
enum class Edges : uint8_t {
    none = 0,
    top = 1,
    leading = 2,
    bottom = 4,
    trailing = 8,
    vertical = 5,
    horizontal = 10,
    all = 15
};
enum class RectCorners : uint8_t { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8, all = 15 };

constexpr Edges operator|(Edges a, Edges b) { return Edges(uint8_t(a) | uint8_t(b)); }
constexpr bool contains(Edges set, Edges edge) { return (uint8_t(set) & uint8_t(edge)) == uint8_t(edge); }
constexpr RectCorners operator|(RectCorners a, RectCorners b) { return RectCorners(uint8_t(a) | uint8_t(b)); }

// A point in unit coordinates of a rectangle (0,0 top leading; 1,1 bottom trailing).
struct UnitPoint {
    double x = 0.5, y = 0.5;
    bool operator==(const UnitPoint&) const = default;

    static constexpr UnitPoint topLeading() { return {0, 0}; }
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint bottomTrailing() { return {1, 1}; }
};

struct PLATFORM_UI_EXPORT AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform scale(double sx, double sy);
    bool isIdentity() const;
    bool operator==(const AffineTransform&) const = default;
};

enum class Axis : uint8_t { horizontal = 1, vertical = 2, both = 3 };

}  // namespace platform::ui
