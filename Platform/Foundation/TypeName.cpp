/*
 * Asks the C++ ABI's demangler for a type's readable name and copies it into a string before the
 * malloc'd buffer is freed.
 */
#include "Platform/Foundation/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace platform::foundation {

std::string typeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? demangled.get() : type.name();
}

}  // namespace platform::foundation
