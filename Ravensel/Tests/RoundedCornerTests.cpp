/*
 * Checks the outline that RoundedCorner builds by reading its path elements rather than any drawn
 * result. A corner counts as square when a move or a line ends exactly on it, and the test
 * compares this for all four corners of one row-sized rectangle under several corner sets.
 */
#include "Ravensel/Extensions/RoundedCorner.h"

#include <gtest/gtest.h>

#include <variant>

namespace ravensel {
namespace {

namespace ui = platform::ui;

// The corner points the outline passes through as straight-line ends: a square corner is one of them.
bool passesThrough(const ui::Path& path, ui::Point corner) {
    for (const auto& element : path.elements()) {
        const auto* line = std::get_if<ui::PathLine>(&element);
        const auto* move = std::get_if<ui::PathMove>(&element);
        // get_if gives null for every other kind of element, so a curve that ends at the corner
        // point would not count as square.
        if ((line && line->to == corner) || (move && move->to == corner)) return true;
    }
    return false;
}

TEST(RoundedCornerTest, PathRoundsOnlyTheNamedCornersOfTheRow) {
    const ui::Rect row{{0, 0}, {350, 58}};
    const ui::Point topLeft{0, 0}, topRight{350, 0}, bottomLeft{0, 58}, bottomRight{350, 58};
    struct Case {
        ui::RectCorners corners;
        bool topLeft, topRight, bottomLeft, bottomRight;  // square?
    };
    const auto top = ui::RectCorners::topLeft | ui::RectCorners::topRight;
    const auto bottom = ui::RectCorners::bottomLeft | ui::RectCorners::bottomRight;
    for (const Case& c : {Case{top, false, false, true, true}, Case{bottom, true, true, false, false},
                          Case{ui::RectCorners(0), true, true, true, true}, Case{ui::RectCorners::all, false, false, false, false}}) {
        const auto path = RoundedCorner{8, c.corners}.path(row);
        EXPECT_EQ(passesThrough(path, topLeft), c.topLeft) << int(c.corners);
        EXPECT_EQ(passesThrough(path, topRight), c.topRight) << int(c.corners);
        EXPECT_EQ(passesThrough(path, bottomLeft), c.bottomLeft) << int(c.corners);
        EXPECT_EQ(passesThrough(path, bottomRight), c.bottomRight) << int(c.corners);
        // Rounding must not shrink the outline: with all four corners cut by 8, straight stretches
        // of 334 and 42 still lie on the sides of the 350 by 58 row.
        EXPECT_EQ(path.bounds(), row);
    }
    const auto rounded = RoundedCorner{8, top}.path(row);
    EXPECT_EQ(std::get<ui::PathMove>(rounded.elements().front()).to, (ui::Point{8, 0}));  // 8 by 8 at the corner
}

}  // namespace
}  // namespace ravensel
