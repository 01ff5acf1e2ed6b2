/*
 * Holds the colour values in one place and hands them out by reference. Each UIColorPalette method
 * owns a function-local static, built on the first call from a 24-bit literal through paletteRGB,
 * or through mahogany for the two reds. The ColorPalette methods hold no values and forward to
 * their namesakes, so changing a literal changes both forms. The references stay valid until the
 * statics are destroyed at program exit.
 */
#include "Jorvale/Extensions/Palette.h"

namespace jorvale {

using platform::ui::Color;

namespace {

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. Higher bits are masked
// off, so an alpha byte in the literal would be lost and alpha must be passed separately. For
// example, 0x706E6B gives 112/255, 110/255 and 107/255.
Color paletteRGB(uint32_t hex, double alpha) {
    return Color(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha);
}

// DC3934 with the red the kit has always used: 194/225, not the byte's 220/255.
Color mahogany(double alpha) { return Color(194.0 / 225.0, 0x39 / 255.0, 0x34 / 255.0, alpha); }

}  // namespace

// In the gray constants a higher number is darker, from red byte 0xFA here down to 0x08 in gray13.
const Color& UIColorPalette::gray2() {
    static const Color color = paletteRGB(0xFAFAF9, 1);
    return color;
}

// Not interchangeable with paletteNeutral95, which is 0xF3F3F3: green and blue are one step lower
// here.
const Color& UIColorPalette::gray3() {
    static const Color color = paletteRGB(0xF3F2F2, 1);
    return color;
}

const Color& UIColorPalette::gray4() {
    static const Color color = paletteRGB(0xECEBEA, 1);
    return color;
}

const Color& UIColorPalette::gray5() {
    static const Color color = paletteRGB(0xDDDBDA, 1);
    return color;
}

// Slightly warm at 201, 199, 197, where paletteNeutral80 has 201 in all three channels.
const Color& UIColorPalette::gray6() {
    static const Color color = paletteRGB(0xC9C7C5, 1);
    return color;
}

// The empty-state label and cardBodyContent both draw their message in this colour, so a change
// here shows in both.
const Color& UIColorPalette::gray9() {
    static const Color color = paletteRGB(0x706E6B, 1);
    return color;
}

const Color& UIColorPalette::gray11() {
    static const Color color = paletteRGB(0x3E3E3C, 1);
    return color;
}

const Color& UIColorPalette::gray12() {
    static const Color color = paletteRGB(0x2B2826, 1);
    return color;
}

const Color& UIColorPalette::gray13() {
    static const Color color = paletteRGB(0x080707, 1);
    return color;
}

// The leading zeros stand for a red of 0.
const Color& UIColorPalette::brandAccessible() {
    static const Color color = paletteRGB(0x0070D2, 1);
    return color;
}

// Close to brandAccessible but a separate value: red and blue are one step higher and green six.
const Color& UIColorPalette::brandAccessible1() {
    static const Color color = paletteRGB(0x0176D3, 1);
    return color;
}

const Color& UIColorPalette::forestGreen() {
    static const Color color = paletteRGB(0x027E46, 1);
    return color;
}

// Red comes out at about 0.8622, where the byte 0xDC would give about 0.8627.
const Color& UIColorPalette::flushMahogany() {
    static const Color color = mahogany(1);
    return color;
}

// Shares the mahogany helper with flushMahogany, so the two can differ only in alpha.
const Color& UIColorPalette::flushMahoganyTransparent95() {
    static const Color color = mahogany(0.95);
    return color;
}

const Color& UIColorPalette::salem() {
    static const Color color = paletteRGB(0x04844B, 1);
    return color;
}

// Repeats the literal of salem, so a change to that colour has to be made in both places.
const Color& UIColorPalette::salemTransparent95() {
    static const Color color = paletteRGB(0x04844B, 0.95);
    return color;
}

const Color& UIColorPalette::accountsAccessible() {
    static const Color color = paletteRGB(0x5B6BDD, 1);
    return color;
}

const Color& UIColorPalette::paletteIndigo50() {
    static const Color color = paletteRGB(0x5867E8, 1);
    return color;
}

const Color& UIColorPalette::palettePink50() {
    static const Color color = paletteRGB(0xE3066A, 1);
    return color;
}

const Color& UIColorPalette::brownish() {
    static const Color color = paletteRGB(0xA96404, 1);
    return color;
}

const Color& UIColorPalette::paletteCloudBlue50() {
    static const Color color = paletteRGB(0x107CAD, 1);
    return color;
}

const Color& UIColorPalette::palettePurple50() {
    static const Color color = paletteRGB(0x9050E9, 1);
    return color;
}

// Has no opaque counterpart in this palette.
const Color& UIColorPalette::kashmirBlueTransparent95() {
    static const Color color = paletteRGB(0x5F718F, 0.95);
    return color;
}

// Also has alpha 0.95, although its name does not say so, and lets a little of what lies behind it
// show through.
const Color& UIColorPalette::koromiko() {
    static const Color color = paletteRGB(0xFFB75D, 0.95);
    return color;
}

const Color& UIColorPalette::paletteTeal50() {
    static const Color color = paletteRGB(0x1D8179, 1);
    return color;
}

// In the paletteNeutral constants a higher number is lighter, the reverse of the gray ones: 10 is
// 0x18 per channel, 95 is 0xF3.
const Color& UIColorPalette::paletteNeutral80() {
    static const Color color = paletteRGB(0xC9C9C9, 1);
    return color;
}

const Color& UIColorPalette::paletteNeutral10() {
    static const Color color = paletteRGB(0x181818, 1);
    return color;
}

const Color& UIColorPalette::paletteNeutral95() {
    static const Color color = paletteRGB(0xF3F3F3, 1);
    return color;
}

const Color& UIColorPalette::paletteNeutral30() {
    static const Color color = paletteRGB(0x444444, 1);
    return color;
}

const Color& UIColorPalette::paletteNeutral90() {
    static const Color color = paletteRGB(0xE5E5E5, 1);
    return color;
}

// From here on each method returns the reference it gets, so no second static is made and the
// first call through either class builds the colour.
const Color& ColorPalette::gray2() { return UIColorPalette::gray2(); }
const Color& ColorPalette::gray3() { return UIColorPalette::gray3(); }
const Color& ColorPalette::gray4() { return UIColorPalette::gray4(); }
const Color& ColorPalette::gray5() { return UIColorPalette::gray5(); }
const Color& ColorPalette::gray6() { return UIColorPalette::gray6(); }
const Color& ColorPalette::gray9() { return UIColorPalette::gray9(); }
const Color& ColorPalette::gray11() { return UIColorPalette::gray11(); }
const Color& ColorPalette::gray12() { return UIColorPalette::gray12(); }
const Color& ColorPalette::gray13() { return UIColorPalette::gray13(); }
const Color& ColorPalette::brandAccessible() { return UIColorPalette::brandAccessible(); }
const Color& ColorPalette::brandAccessible1() { return UIColorPalette::brandAccessible1(); }
const Color& ColorPalette::forestGreen() { return UIColorPalette::forestGreen(); }
const Color& ColorPalette::flushMahogany() { return UIColorPalette::flushMahogany(); }
const Color& ColorPalette::salem() { return UIColorPalette::salem(); }
const Color& ColorPalette::accountsAccessible() { return UIColorPalette::accountsAccessible(); }
const Color& ColorPalette::paletteIndigo50() { return UIColorPalette::paletteIndigo50(); }
const Color& ColorPalette::palettePink50() { return UIColorPalette::palettePink50(); }
const Color& ColorPalette::brownish() { return UIColorPalette::brownish(); }
const Color& ColorPalette::paletteCloudBlue50() { return UIColorPalette::paletteCloudBlue50(); }
const Color& ColorPalette::palettePurple50() { return UIColorPalette::palettePurple50(); }
const Color& ColorPalette::paletteNeutral80() { return UIColorPalette::paletteNeutral80(); }
const Color& ColorPalette::paletteNeutral10() { return UIColorPalette::paletteNeutral10(); }
const Color& ColorPalette::paletteNeutral95() { return UIColorPalette::paletteNeutral95(); }
const Color& ColorPalette::paletteNeutral30() { return UIColorPalette::paletteNeutral30(); }
const Color& ColorPalette::paletteNeutral90() { return UIColorPalette::paletteNeutral90(); }

}  // namespace jorvale
