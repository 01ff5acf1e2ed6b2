// What the host puts on the enjoyment prompt: the question, a standard icon of the design system (by its
// type number) and the colour behind the icon.
//
// Thread safety: a value type.
#pragma once

#include "Platform/UI/Color.h"

#include <string>

namespace lorrimel {

// A standard icon type of the design system.
using QVDSIconStandardType = int;

struct FeedbackAlertCustomization {
    std::string text;
    QVDSIconStandardType icon = 0;
    platform::ui::Color iconBackground;
};

}  // namespace lorrimel
