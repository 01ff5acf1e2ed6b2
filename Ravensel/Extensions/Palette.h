// The palette of named colours that the customization framework's components and the other native
// screens paint with, after the QVDS design system, in its two forms:
//   UIColorPalette  the UI-kit constants (42), made from red, green, blue and alpha in sRGB;
//   ColorPalette    the declarative constants (39); each returns the UI-kit constant of the same name
//                   itself (the same object), except foundationBlue50 (brandAccessible1) and
//                   colorTextPlaceholder (paletteNeutral50). Five UI-kit constants have no declarative
//                   twin: flushMahoganyTransparent95, salemTransparent95, kashmirBlueTransparent95,
//                   koromiko and paletteTeal50.
// Both toolkits paint with platform::ui::Color. Equal values under two names (paletteCloudBlue50 and
// vibrantBlue50) are separate constants.
//
// Thread safety: each constant is made once on first use, also under concurrent first use, and never
// changes; any thread.
#pragma once

#include "Platform/UI/Color.h"
#include "Ravensel/Export.h"

namespace ravensel {

class RAVENSEL_EXPORT UIColorPalette {
public:
    UIColorPalette() = delete;

    static const platform::ui::Color& blackTransparent16();
    static const platform::ui::Color& blackTransparent7();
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
    static const platform::ui::Color& paletteBlue60();
    static const platform::ui::Color& paletteCloudBlue50();
    static const platform::ui::Color& paletteGreen50();
    static const platform::ui::Color& palettePurple50();
    static const platform::ui::Color& kashmirBlueTransparent95();
    static const platform::ui::Color& koromiko();
    static const platform::ui::Color& paletteTeal50();
    static const platform::ui::Color& paletteNeutral10();
    static const platform::ui::Color& paletteNeutral30();
    static const platform::ui::Color& paletteNeutral50();
    static const platform::ui::Color& paletteNeutral60();
    static const platform::ui::Color& paletteNeutral80();
    static const platform::ui::Color& paletteNeutral90();
    static const platform::ui::Color& paletteNeutral95();
    static const platform::ui::Color& vibrantBlue15();
    static const platform::ui::Color& vibrantBlue50();
    static const platform::ui::Color& paletteRed40();
    static const platform::ui::Color& paletteRed50();
    static const platform::ui::Color& searchBarBackground();
    static const platform::ui::Color& highlightSearchBackground();
};

class RAVENSEL_EXPORT ColorPalette {
public:
    ColorPalette() = delete;

    static const platform::ui::Color& blackTransparent16();
    static const platform::ui::Color& blackTransparent7();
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
    static const platform::ui::Color& foundationBlue50();
    static const platform::ui::Color& forestGreen();
    static const platform::ui::Color& flushMahogany();
    static const platform::ui::Color& salem();
    static const platform::ui::Color& accountsAccessible();
    static const platform::ui::Color& paletteIndigo50();
    static const platform::ui::Color& palettePink50();
    static const platform::ui::Color& brownish();
    static const platform::ui::Color& paletteBlue60();
    static const platform::ui::Color& paletteCloudBlue50();
    static const platform::ui::Color& paletteGreen50();
    static const platform::ui::Color& palettePurple50();
    static const platform::ui::Color& paletteNeutral10();
    static const platform::ui::Color& paletteNeutral30();
    static const platform::ui::Color& paletteNeutral50();
    static const platform::ui::Color& colorTextPlaceholder();
    static const platform::ui::Color& paletteNeutral60();
    static const platform::ui::Color& paletteNeutral80();
    static const platform::ui::Color& paletteNeutral90();
    static const platform::ui::Color& paletteNeutral95();
    static const platform::ui::Color& vibrantBlue15();
    static const platform::ui::Color& vibrantBlue50();
    static const platform::ui::Color& paletteRed40();
    static const platform::ui::Color& paletteRed50();
    static const platform::ui::Color& searchBarBackground();
    static const platform::ui::Color& highlightSearchBackground();
};

}  // namespace ravensel
