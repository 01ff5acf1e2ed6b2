/*
 * Maps log levels to their raw text and display sign, and reads a raw text back by comparing it
 * with what rawValue returns.
 */
#include "Corvessa/Common/LogLevel.h"

namespace corvessa {

std::string rawValue(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "info";
        case LogLevel::warning: return "warning";
        case LogLevel::error: return "error";
    }
    return "info";
}

std::optional<LogLevel> logLevelFromRawValue(std::string_view text) {
    // A new level must join this list as well, or its raw value could be written but not read
    // back.
    for (LogLevel level : {LogLevel::info, LogLevel::warning, LogLevel::error}) {
        if (rawValue(level) == text) return level;
    }
    return std::nullopt;
}

std::string symbol(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "";
        case LogLevel::warning: return "\u26A0\uFE0F";
        case LogLevel::error: return "\U0001F4A5";
    }
    return "";
}

}  // namespace corvessa
