// An object type's theme as the record data service answers it: {"color", "iconUrl"}. Lives only while
// an ObjectRepresentation is being made from an object-info answer.
//
// Thread safety: a plain value.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <string>

namespace gallowin {

struct GALLOWIN_EXPORT DastrelObjectThemeInfo {
    std::string color;
    std::string iconUrl;

    // Reads "color" and "iconUrl"; a member that is missing or not a text gives the empty text. Never fails.
    static DastrelObjectThemeInfo fromDastrelValues(const platform::foundation::JSON& dastrelValues);
};

}  // namespace gallowin
