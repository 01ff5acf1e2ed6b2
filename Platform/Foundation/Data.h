// Bytes. The project holds binary data in std::string (contiguous, cheap to move, and what the JSON,
// HTTP and file layers already take); `Data` names that use.
#pragma once

#include <string>

namespace platform::foundation {

using Data = std::string;

}  // namespace platform::foundation
