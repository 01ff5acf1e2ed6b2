// An object type's description made from the record data service's "getObjectInfo" answer:
// {"apiName", "label", "labelPlural", "themeInfo": {"color", "iconUrl"}}; other members are ignored.
//
// Thread safety: a pure function.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Ravensel/Providers/DataProvider/Models/ObjectRepresentation.h"

#include <optional>

namespace gallowin {

// The ObjectRepresentation of `dastrelValues`: objectType "apiName", label "label", labelPlural
// "labelPlural" and the theme's iconUrl and color (missing theme members give empty texts). Nothing when
// one of the three labels is missing or not a text, or "themeInfo" is missing or not an object.
GALLOWIN_EXPORT std::optional<ravensel::ObjectRepresentation> objectRepresentation(
    const platform::foundation::JSON& dastrelValues);

}  // namespace gallowin
