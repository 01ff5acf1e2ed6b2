/*
 * Reads the unparsed end of a command line, and numbers within bounds.
 */
#include "TestSupport/HostRunner/SessionWords.h"

#include <exception>

namespace testsupport::sessioncommands {

std::string rest(std::istringstream& words) {
    std::string text;
    std::getline(words >> std::ws, text);
    return text;
}

std::optional<double> number(const std::string& text, double lowest, double highest) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        // stod stops at the first character it cannot use, so "5 " passes and "5x" does not; NaN
        // fails both comparisons.
        if (text.find_first_not_of(" \t", used) == std::string::npos && value >= lowest && value <= highest) {
            return value;
        }
    } catch (const std::exception&) {}
    return std::nullopt;
}

}  // namespace testsupport::sessioncommands
