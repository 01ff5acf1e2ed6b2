// The small green pill of the console's version labels ("api v58.0", "vsdk v1.0.0").
//
// Thread safety: values; any thread.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Declarative/Element.h"

namespace corvessa {

// `content` padded by 5, over a green gradient (top leading to bottom trailing), in white 13-point text,
// clipped to a continuous rounded rectangle of 5 and shadowed softly.
CORVESSA_EXPORT platform::declarative::Element versionLabel(platform::declarative::Element content);

}  // namespace corvessa
