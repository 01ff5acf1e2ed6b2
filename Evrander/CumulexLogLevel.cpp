/*
 * Converts log levels to and from their raw integers and names.
 */
#include "Evrander/CumulexLogLevel.h"

namespace evrander {

std::optional<CumulexLogLevel> cumulexLogLevelFromRawValue(int value) {
    // The cast below does not check its range, so this test must grow with the enum; 4 gives
    // nothing today.
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<CumulexLogLevel>(value);
}

int rawValue(CumulexLogLevel level) { return static_cast<int>(level); }

std::string description(CumulexLogLevel level) {
    switch (level) {
        case CumulexLogLevel::ERROR: return "ERROR";
        case CumulexLogLevel::WARNING: return "WARNING";
        case CumulexLogLevel::INFO: return "INFO";
        case CumulexLogLevel::DEBUG: return "DEBUG";
    }
    return "";
}

}  // namespace evrander
