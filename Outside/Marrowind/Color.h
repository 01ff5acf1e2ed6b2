// A colour of the design system: red, green, blue and alpha components from 0 to 1.
//
// Thread safety: a value type.
#pragma once

#include "Outside/Marrowind/Export.h"

namespace outside::marrowind {

struct OUTSIDE_MARROWIND_EXPORT Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const Color&) const = default;
};

}  // namespace outside::marrowind
