// The label builder: an icon before a title, read by assistive technology as one element. Lists, links
// and buttons use it for rows such as a symbol and a name.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Export.h"
#include "Platform/UI/Image.h"

#include <string>

namespace platform::declarative {

// A horizontal stack of the icon, then the title, combined for accessibility.
PLATFORM_DECLARATIVE_EXPORT Element label(Element title, ui::Image icon);
// The same with a verbatim title text.
PLATFORM_DECLARATIVE_EXPORT Element label(std::string title, ui::Image icon);

}  // namespace platform::declarative
