// Text made safe to place inside HTML element content or a quoted attribute value: the characters
// & < > " ' become the references &amp; &lt; &gt; &quot; &#39;; every other byte is kept as it is.
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>

namespace platform::foundation {

PLATFORM_FOUNDATION_EXPORT std::string htmlEscaped(std::string_view text);

}  // namespace platform::foundation
