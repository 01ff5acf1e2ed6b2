// Pieces the two rows of the status card share: the connection icon in its frames and the separator.
//
// Thread safety: values; built on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"

#include <string>

namespace quintarel::status_row {

// The image asset `name`, fitted into 20 x 20 points, centred in 32 x 32.
platform::declarative::Element connectionIcon(const std::string& name);
// The "·" between the label and the last-update text, translatable by the application.
platform::declarative::Element separator();
// The last-update text, shown as it is.
platform::declarative::Element message(const std::string& text);

}  // namespace quintarel::status_row
