// The URL of a swipe action on a value of a record row (a phone number, an e-mail address, a place).
//
// Thread safety: a pure function.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Ravensel/Export.h"
#include "Ravensel/Utilities/ActionType.h"

#include <optional>
#include <string_view>

namespace ravensel {

// The URL parts for acting on `value` with `type`; nothing for an empty value.
//   call, email:  scheme "tel" / "mailto", the value as the path ("tel:+1%20555%200100");
//   map:          scheme "maps", an empty host and one query item "q" whose value is `value`, encoded as
//                 a query encodes it plus "&", "=", "+" and "#", so they stay inside the item while "?" and
//                 ";" are written as they are ("maps://?q=Main%20St%20%26%20Elm", "maps://?q=Suite%204?;B");
//   vwcActions:   no scheme, the value as the path.
// The other parts are percent-encoded for their position when the URL is made (URLComponents::url()), so a
// value never changes the URL's structure; a value that cannot stand there (a path beginning "//") makes
// url() give nothing.
RAVENSEL_EXPORT std::optional<platform::foundation::URLComponents> urlComponents(std::string_view value,
                                                                                 ActionType type);

}  // namespace ravensel
