// The kit's palette of named colours in its two forms:
//   UIColorPalette  the UI-kit constants (30), made from red, green, blue and alpha in sRGB, each byte
//                   divided by 255, except the red of flushMahogany and flushMahoganyTransparent95, which
//                   is exactly 194/225;
//   ColorPalette    the declarative constants (25); each returns the UI-kit constant of the same name
//                   itself (the same object). flushMahoganyTransparent95, salemTransparent95,
//                   kashmirBlueTransparent95, koromiko and paletteTeal50 have no declarative twin.
// Both toolkits paint with platform::ui::Color.
//
// Thread safety: each constant is made once on first use, also under concurrent first use, and never
// changes; any thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/Color.h"

namespace jorvale {

class JORVALE_EXPORT UIColorPalette {
public:
    UIColorPalette() = delete;

    static const platform::ui::Color& gray2();
    static const platform::ui::Color& gray3();
    static const platform::ui::Color& gray4();
    static const platform::ui::Color& gray5();
    static const platform::ui::Color& gray6();
    static const platform::ui::Color& gray9();
    static const platform::ui::Color& gray11();
    static const platform::ui::Color& gray12();
    static const platform::ui::Color& gray13();
    static const platform::ui::Color& brandAccessible();
    static const platform::ui::Color& brandAccessible1();
    static const platform::ui::Color& forestGreen();
    static const platform::ui::Color& flushMahogany();
    static const platform::ui::Color& flushMahoganyTransparent95();
    static const platform::ui::Color& salem();
    static const platform::ui::Color& salemTransparent95();
    static const platform::ui::Color& accountsAccessible();
    static const platform::ui::Color& paletteIndigo50();
    static const platform::ui::Color& palettePink50();
    static const platform::ui::Color& brownish();
    static const platform::ui::Color& paletteCloudBlue50();
    static const platform::ui::Color& palettePurple50();
    static const platform::ui::Color& kashmirBlueTransparent95();
    static const platform::ui::Color& koromiko();
    static const platform::ui::Color& paletteTeal50();
    static const platform::ui::Color& paletteNeutral80();
    static const platform::ui::Color& paletteNeutral10();
    static const platform::ui::Color& paletteNeutral95();
    static const platform::ui::Color& paletteNeutral30();
    static const platform::ui::Color& paletteNeutral90();
};

class JORVALE_EXPORT ColorPalette {
public:
    ColorPalette() = delete;

    static const platform::ui::Color& gray2();
    static const platform::ui::Color& gray3();
    static const platform::ui::Color& gray4();
    static const platform::ui::Color& gray5();
    static const platform::ui::Color& gray6();
    static const platform::ui::Color& gray9();
    static const platform::ui::Color& gray11();
    static const platform::ui::Color& gray12();
    static const platform::ui::Color& gray13();
    static const platform::ui::Color& brandAccessible();
    static const platform::ui::Color& brandAccessible1();
    static const platform::ui::Color& forestGreen();
    static const platform::ui::Color& flushMahogany();
    static const platform::ui::Color& salem();
    static const platform::ui::Color& accountsAccessible();
    static const platform::ui::Color& paletteIndigo50();
    static const platform::ui::Color& palettePink50();
    static const platform::ui::Color& brownish();
    static const platform::ui::Color& paletteCloudBlue50();
    static const platform::ui::Color& palettePurple50();
    static const platform::ui::Color& paletteNeutral80();
    static const platform::ui::Color& paletteNeutral10();
    static const platform::ui::Color& paletteNeutral95();
    static const platform::ui::Color& paletteNeutral30();
    static const platform::ui::Color& paletteNeutral90();
};

}  // namespace jorvale
