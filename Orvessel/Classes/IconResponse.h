// The single answer of an icon fetch: the image (fetched, or the fallback icon, or none), the error
// when the fetch failed, and whether the image came from the platform cache.
//
// Thread safety: a value type.
#pragma once

#include "Orvessel/Classes/IconLoadError.h"
#include "Orvessel/Export.h"
#include "Outside/Marrowind/Image.h"

#include <optional>

namespace orvessel {

struct ORVESSEL_EXPORT IconResponse {
    std::optional<outside::marrowind::Image> icon;
    std::optional<IconLoadError> error;
    bool fromCache = false;
};

}  // namespace orvessel
