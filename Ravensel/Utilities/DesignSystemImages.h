// Images of the outside design system (Marrowind) as the declarative views show them: the icon the design
// system draws, decoded once per distinct request and kept, under a descriptor that says which icon it is
// (so dumps and tests read "standard 28", not pixels). When the design system draws nothing the
// descriptor alone is returned and the view shows an empty image of its frame.
//
// Thread safety: any thread (the cache is guarded).
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Ravensel/Export.h"

namespace ravensel {

// The standard icon `type` at `size` points (qvdsIconStandard:withSize:).
RAVENSEL_EXPORT platform::ui::Image standardIconImage(int type, double size);
// The utility icon `number` tinted `tint` at `size` points (qvdsIconUtility:withColor:andSize:).
RAVENSEL_EXPORT platform::ui::Image utilityIconImage(int number, platform::ui::Color tint, double size);

}  // namespace ravensel
