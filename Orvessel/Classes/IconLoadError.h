// Why an icon fetch yielded no fetched image.
//
// invalidInput: the text is no URL; invalidResponse: the answer was no image (or nothing was sent);
// network: the transport reported an error; requestCleared: the fetch was cancelled before its answer
// arrived, or the service went away first. `cache` and `unknown` are never produced by the service.
#pragma once

#include "Orvessel/Export.h"

#include <string_view>

namespace orvessel {

enum class IconLoadError { invalidInput, invalidResponse, network, cache, requestCleared, unknown };

// The case name ("invalidInput", ...), for logs and test output.
ORVESSEL_EXPORT std::string_view description(IconLoadError error);

}  // namespace orvessel
