/*
 * Builds colours whose components are clamped on construction, and turns them into hex text for
 * dumps. The system colours come from one constant table, which supplies both the shared Color
 * objects and their names, so an entry's position ties it to its enum value.
 */
#include "Platform/UI/Color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace platform::ui {

namespace {

double clampUnit(double value) { return std::clamp(value, 0.0, 1.0); }

// Rounds to nearest rather than truncating: 0.5 gives 127.5, hence 128, and gray() prints as
// #808080.
int to255(double component) { return int(std::lround(component * 255)); }

// Channels are 0 to 255 but alpha is 0 to 1, the form rgb255() takes.
struct SystemColorEntry {
    const char* name;
    int red, green, blue;
    double alpha;
};

// Indexed by SystemColor.
constexpr std::array<SystemColorEntry, 13> kSystemColors{{
    {"blue", 0, 122, 255, 1},
    {"red", 255, 59, 48, 1},
    {"green", 52, 199, 89, 1},
    {"yellow", 255, 204, 0, 1},
    {"orange", 255, 149, 0, 1},
    {"purple", 175, 82, 222, 1},
    {"gray", 142, 142, 147, 1},
    {"label", 0, 0, 0, 1},
    {"secondaryLabel", 60, 60, 67, 0.6},
    {"groupedBackground", 242, 242, 247, 1},
    {"primary", 0, 0, 0, 1},
    {"secondary", 60, 60, 67, 0.6},
    {"accent", 0, 122, 255, 1},
}};

}  // namespace

Color::Color(double red, double green, double blue, double alpha, ColorSpace space)
    : red_(clampUnit(red)), green_(clampUnit(green)), blue_(clampUnit(blue)), alpha_(clampUnit(alpha)), space_(space) {}

Color Color::white(double level, double alpha) { return Color(level, level, level, alpha); }

Color Color::rgb255(int red, int green, int blue, double alpha) {
    return Color(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

const Color& Color::clear() {
    static const Color color(0, 0, 0, 0);
    return color;
}

const Color& Color::white() {
    static const Color color(1, 1, 1);
    return color;
}

const Color& Color::black() {
    static const Color color(0, 0, 0);
    return color;
}

const Color& Color::gray() {
    static const Color color(0.5, 0.5, 0.5);
    return color;
}

const Color& Color::lightGray() {
    static const Color color(2 / 3.0, 2 / 3.0, 2 / 3.0);
    return color;
}

const Color& Color::system(SystemColor name) {
    static const auto colors = [] {
        // Color has no default constructor, so the array holds optionals until the loop fills each
        // one. It is built once, and the references handed out stay valid.
        std::array<std::optional<Color>, kSystemColors.size()> made;
        for (size_t i = 0; i < made.size(); ++i) {
            const auto& entry = kSystemColors[i];
            made[i] = rgb255(entry.red, entry.green, entry.blue, entry.alpha);
            made[i]->systemName_ = SystemColor(i);
        }
        return made;
    }();
    // at() throws for a value outside the enum.
    return *colors.at(size_t(name));
}

Color Color::withAlpha(double alpha) const {
    // Copying keeps the system name, so a faded label colour still reports `label`.
    Color copy = *this;
    copy.alpha_ = clampUnit(alpha);
    return copy;
}

std::string Color::hexString() const {
    // Room for '#', eight digits and the terminating null.
    char text[10];
    // Tests the rounded alpha: 0.999 becomes 255, so that colour prints with six digits.
    if (to255(alpha_) == 255) {
        std::snprintf(text, sizeof text, "#%02X%02X%02X", to255(red_), to255(green_), to255(blue_));
    } else {
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", to255(red_), to255(green_), to255(blue_), to255(alpha_));
    }
    return text;
}

bool Color::operator==(const Color& other) const {
    // The system name is left out, so system blue equals both system accent and rgb255(0, 122,
    // 255).
    return red_ == other.red_ && green_ == other.green_ && blue_ == other.blue_ && alpha_ == other.alpha_ &&
           space_ == other.space_;
}

const char* systemColorName(SystemColor name) { return kSystemColors.at(size_t(name)).name; }

}  // namespace platform::ui
