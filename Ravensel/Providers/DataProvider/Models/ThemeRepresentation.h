// The look of an object type: the address of its icon and the icon's colour as text.
//
// Thread safety: an immutable value.
#pragma once

#include "Ravensel/Export.h"

#include <string>

namespace ravensel {

class RAVENSEL_EXPORT ThemeRepresentation {
public:
    ThemeRepresentation(std::string iconUrl, std::string iconColor)
        : iconUrl_(std::move(iconUrl)), iconColor_(std::move(iconColor)) {}

    const std::string& iconUrl() const { return iconUrl_; }
    const std::string& iconColor() const { return iconColor_; }

private:
    std::string iconUrl_;
    std::string iconColor_;
};

}  // namespace ravensel
