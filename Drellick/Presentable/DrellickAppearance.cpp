/*
 * Defines the default providers as replaceable lambdas. Each keeps its value in a function-local
 * static, built at the first call instead of during program start-up, and hands out copies of it.
 */
#include "Drellick/Presentable/DrellickAppearance.h"

namespace drellick {

namespace ui = platform::ui;

std::function<ui::Font()> DrellickAppearance::titleFont = [] {
    static const ui::Font font = ui::Font::boldSystem(16);
    return font;
};
std::function<ui::Color()> DrellickAppearance::titleColor = [] {
    // Dividing by 255.0 keeps the arithmetic in floating point: 0x3E is 62, giving about 0.243,
    // where an integer division would give 0.
    static const ui::Color color(0x3E / 255.0, 0x3E / 255.0, 0x3C / 255.0, 1.0);
    return color;
};
std::function<ui::Color()> DrellickAppearance::actionBarTitleBackground = [] {
    static const ui::Color color(0xFA / 255.0, 0xFA / 255.0, 0xF9 / 255.0, 1.0);
    return color;
};
std::function<ui::Color()> DrellickAppearance::actionBarHandleBar = [] {
    static const ui::Color color(0xDD / 255.0, 0xDB / 255.0, 0xDA / 255.0, 1.0);
    return color;
};
std::function<ui::Color()> DrellickAppearance::actionBarTitleBottomBorder = [] {
    static const ui::Color color(0xD8 / 255.0, 0xDD / 255.0, 0xE6 / 255.0, 1.0);
    return color;
};

}  // namespace drellick
