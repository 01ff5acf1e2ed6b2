// The named arguments of a script function call as the engine takes them: a JSON object becomes a
// dictionary of GVariant values ("a{sv}").
//
// Thread safety: a pure function.
#pragma once

#include "Platform/Foundation/JSONFwd.h"

#include <glib.h>

namespace platform::web::internal {

// A floating GVariant of type "a{sv}". Texts and numbers map to their GVariant types, objects to
// "a{sv}"; the engine takes nothing else. Throws WebViewError when `arguments` is not an object or holds
// a boolean, an array or a null.
GVariant* argumentsVariant(const foundation::JSON& arguments);

}  // namespace platform::web::internal
