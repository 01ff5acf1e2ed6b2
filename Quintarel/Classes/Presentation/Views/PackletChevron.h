// The drill-in chevron of the offline rows: the design system's utility icon 31 tinted paletteNeutral50 at
// 16 points, stretched over a 16 x 16 frame, aspect kept. The empty element when the design system draws
// no such icon, so the row shows no chevron.
//
// Thread safety: any thread (a value is built).
#pragma once

#include "Platform/Declarative/Element.h"
#include "Quintarel/Export.h"

namespace quintarel {

QUINTAREL_EXPORT platform::declarative::Element packletChevron();

}  // namespace quintarel
