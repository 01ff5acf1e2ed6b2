// The HTTP method of a REST request.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

namespace outside::quorvanesdk {

enum class QVRestMethod { GET, POST, PUT, DELETE, HEAD, PATCH };

// The method's name as HTTP writes it ("GET", ...).
OUTSIDE_QUORVANE_SDK_EXPORT const char* httpMethodName(QVRestMethod method);

}  // namespace outside::quorvanesdk
