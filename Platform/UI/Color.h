// An RGBA colour: the one colour type of both UI layers. Shared constants are function-local statics
// returned by reference, so "the same constant" is an address comparison; equality compares the
// components and the colour space. Hex parsing is not here: each caller owns its own rules.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/UI/Export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui {

enum class ColorSpace : uint8_t { sRGB, displayP3 };

// Named colours of the platform, with their fixed light-appearance values. The name is kept for dumps.
enum class SystemColor : uint8_t {
    blue,
    red,
    green,
    yellow,
    orange,
    purple,
    gray,
    label,
    secondaryLabel,
    groupedBackground,
    primary,
    secondary,
    accent
};

class PLATFORM_UI_EXPORT Color {
public:
    // Components in 0...1; values outside are clamped.
    Color(double red, double green, double blue, double alpha = 1, ColorSpace space = ColorSpace::sRGB);

    static Color white(double level, double alpha);
    static Color rgb255(int red, int green, int blue, double alpha = 1);

    static const Color& clear();
    static const Color& white();
    static const Color& black();
    static const Color& gray();
    static const Color& lightGray();
    static const Color& system(SystemColor name);

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    ColorSpace space() const { return space_; }
    std::optional<SystemColor> systemName() const { return systemName_; }
    Color withAlpha(double alpha) const;

    // "#RRGGBB", or "#RRGGBBAA" when not opaque; for dumps and messages.
    std::string hexString() const;

    bool operator==(const Color& other) const;

private:
    double red_, green_, blue_, alpha_;
    ColorSpace space_;
    std::optional<SystemColor> systemName_;
};

// The name of a system colour as dumps show it ("blue", "secondaryLabel").
PLATFORM_UI_EXPORT const char* systemColorName(SystemColor name);

}  // namespace platform::ui
