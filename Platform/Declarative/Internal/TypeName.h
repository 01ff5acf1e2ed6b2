// Readable C++ type names, for identities and dumps.
//
// Thread safety: any thread.
#pragma once

#include <string>
#include <typeindex>

namespace platform::declarative::internal {

// The demangled, fully qualified name ("platform::declarative::AnyValue").
std::string typeName(std::type_index type);

// The name without namespaces or template arguments ("RVLCard").
std::string shortTypeName(std::type_index type);

}  // namespace platform::declarative::internal
