/*
 * Turns a std::type_index into readable text: typeName demangles, and shortTypeName trims that
 * result.
 */
#include "Platform/Declarative/Internal/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace platform::declarative::internal {

std::string typeName(std::type_index type) {
    int status = 0;
    // The demangler allocates with malloc, hence std::free; on failure the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 ? std::string(name.get()) : std::string(type.name());
}

std::string shortTypeName(std::type_index type) {
    std::string name = typeName(type);
    // Template arguments go first, so a "::" inside them cannot win: a::Box<b::Item> becomes
    // a::Box, then Box.
    const size_t templateStart = name.find('<');
    if (templateStart != std::string::npos) {
        name.erase(templateStart);
    }
    const size_t lastColon = name.rfind("::");
    return lastColon == std::string::npos ? name : name.substr(lastColon + 2);
}

}  // namespace platform::declarative::internal
