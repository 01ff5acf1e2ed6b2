#include "Outside/Observability/GdprSanitizing.h"

#include <regex>

namespace outside::observability {

std::string gdprSanitized(std::string_view text) {
    static const std::regex email(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})");
    static const std::regex number(R"([0-9]{9,})");
    std::string result = std::regex_replace(std::string(text), email, "<email>");
    return std::regex_replace(result, number, "<number>");
}

}  // namespace outside::observability
