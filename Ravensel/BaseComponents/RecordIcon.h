// The icon that record rows and record displays show for a record or object: with both an icon address
// and an icon colour, the remote image (stretched, a spinner while it loads) on that colour in a 32-point
// square; otherwise the design system's standard icon 28 at size 32. Either way fitted, clipped to
// rounded corners of radius 4 and identified "icon".
//
// Thread safety: a pure builder; any thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Ravensel/Export.h"

#include <optional>
#include <string>

namespace ravensel {

RAVENSEL_EXPORT platform::declarative::Element recordIcon(const std::optional<std::string>& iconUrl,
                                                          const std::optional<std::string>& iconColor);

}  // namespace ravensel
