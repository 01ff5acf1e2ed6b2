// The readable name of a C++ type, for log lines and descriptions ("dastrel::DraftManager", not the
// compiler's mangled "N7dastrel12DraftManagerE").
//
// Thread safety: a pure function.
#pragma once

#include "Platform/Foundation/Export.h"

#include <string>
#include <typeinfo>

namespace platform::foundation {

// The demangled name of `type`; its mangled name when it cannot be demangled.
PLATFORM_FOUNDATION_EXPORT std::string typeName(const std::type_info& type);

}  // namespace platform::foundation
