#include "Outside/Observability/GdprSanitizing.h"

#include <regex>

namespace outside::observability {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Replaces every run of nine or more digits with "<number>", as the regex [0-9]{9,} would.
std::string replacedLongNumbers(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && isDigit(text[end])) ++end;
        if (end - i >= 9) {
            result += "<number>";
        } else {
            result.append(text, i, end - i);
        }
        if (end == text.size()) break;
        result += text[end];
        i = end + 1;
    }
    return result;
}

}  // namespace

std::string gdprSanitized(std::string_view text) {
    // Never destroyed: texts are sanitized on any thread, also while the process exits.
    static const auto* email = new std::regex(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})");
    std::string result(text);
    // An address needs an "@"; the regex is slow, and most texts (request URLs) have none.
    if (result.find('@') != std::string::npos) result = std::regex_replace(result, *email, "<email>");
    return replacedLongNumbers(result);
}

}  // namespace outside::observability
