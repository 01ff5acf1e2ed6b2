/*
 * Builds short description texts from numbers, strings and runtime types, with no shared state.
 */
#include "Platform/UI/Internal/Format.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace platform::ui::internal {

std::string formatNumber(double value) {
    std::ostringstream out;
    // Default stream precision keeps six significant digits, so 1234567 becomes "1.23457e+06".
    out << value;
    return out.str();
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + '"';
}

std::string unqualifiedTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const auto templateStart = name.find('<');
    // Searching backwards from the first '<' skips the colons inside template arguments:
    // "a::Box<b::C>" gives "Box<b::C>".
    const auto lastColon = name.rfind("::", templateStart);
    return lastColon == std::string::npos ? name : name.substr(lastColon + 2);
}

}  // namespace platform::ui::internal
