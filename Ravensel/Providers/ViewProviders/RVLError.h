// The customization framework's public error.
//
// Thread safety: a value.
#pragma once

namespace ravensel {

enum class RVLError { missingRequiredApi };

}  // namespace ravensel
