/*
 * Gives each log filter its text form and decides which records it keeps. Parsing has no table of
 * its own: it searches the filter array and compares raw values, so the array and the switches
 * must cover the same enumerators. A new filter left out of the array could be neither listed nor
 * parsed.
 */
#include "Corvessa/Console/ConsoleLogFilter.h"

namespace corvessa {

const std::array<ConsoleLogFilter, 9>& allConsoleLogFilters() {
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const std::array<ConsoleLogFilter, 9> filters = {
        ConsoleLogFilter::all,         ConsoleLogFilter::warning,   ConsoleLogFilter::error,
        ConsoleLogFilter::performance, ConsoleLogFilter::bootstrap, ConsoleLogFilter::module,
        ConsoleLogFilter::binary,      ConsoleLogFilter::worker,    ConsoleLogFilter::mhc};
    return filters;
}

std::string rawValue(ConsoleLogFilter filter) {
    switch (filter) {
        case ConsoleLogFilter::all: return "all";
        case ConsoleLogFilter::warning: return "warning";
        case ConsoleLogFilter::error: return "error";
        case ConsoleLogFilter::performance: return "performance";
        case ConsoleLogFilter::bootstrap: return "bootstrap";
        case ConsoleLogFilter::module: return "module";
        case ConsoleLogFilter::binary: return "binary";
        case ConsoleLogFilter::worker: return "worker";
        case ConsoleLogFilter::mhc: return "mhc";
    }
    // Reached only by a value outside the enumeration, which yields empty text.
    return {};
}

std::optional<ConsoleLogFilter> consoleLogFilterFromRawValue(std::string_view text) {
    for (ConsoleLogFilter filter : allConsoleLogFilters()) {
        // The comparison is exact and case-sensitive: "warning" is found, "Warning" gives nothing.
        if (rawValue(filter) == text) return filter;
    }
    return std::nullopt;
}

// Each filter tests at most one field, so filters overlap: a warning from the worker subsystem in
// category performance is kept by all, warning, performance and worker.
bool selects(ConsoleLogFilter filter, const ConsoleLog& log) {
    switch (filter) {
        case ConsoleLogFilter::all: return true;
        case ConsoleLogFilter::warning: return log.level == LogLevel::warning;
        case ConsoleLogFilter::error: return log.level == LogLevel::error;
        case ConsoleLogFilter::performance: return log.category == Logger::Category::performance;
        case ConsoleLogFilter::bootstrap: return log.subsystem == Logger::Subsystem::bootstrap;
        case ConsoleLogFilter::module: return log.subsystem == Logger::Subsystem::module;
        case ConsoleLogFilter::binary: return log.subsystem == Logger::Subsystem::binary;
        case ConsoleLogFilter::worker: return log.subsystem == Logger::Subsystem::worker;
        case ConsoleLogFilter::mhc: return log.subsystem == Logger::Subsystem::mhc;
    }
    return false;
}

}  // namespace corvessa
