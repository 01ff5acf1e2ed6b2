/*
 * Funnels the level-specific calls into `log`, which bounds and redacts the message, gives the
 * formatted line to the sink and then the bare message to the capture. Sink and capture share one
 * process-wide pair of slots behind a mutex. Both are copied out under the lock and called after
 * its release, so a callback that replaces a slot does not deadlock. Raw texts of subsystems and
 * categories are read back by searching the values rawValue writes.
 */
#include "Corvessa/Common/Logger.h"

#include "Corvessa/Common/LogRedaction.h"

#include <mutex>
#include <utility>

namespace corvessa {

namespace {

struct Slots {
    std::mutex mutex;
    Logger::LogAction logAction;
    std::shared_ptr<Logger::Capture> capture;
};

Slots& slots() {
    static Slots* instance = new Slots();  // never destroyed: loggers may run during static destruction
    return *instance;
}

// The returned copy keeps the sink usable for a call already under way, so a replaced sink can
// still receive a line after setLogAction has returned.
Logger::LogAction currentLogAction() {
    std::lock_guard lock(slots().mutex);
    return slots().logAction;
}

std::shared_ptr<Logger::Capture> currentCapture() {
    std::lock_guard lock(slots().mutex);
    return slots().capture;
}

}  // namespace

void Logger::setLogAction(LogAction action) {
    std::lock_guard lock(slots().mutex);
    slots().logAction = std::move(action);
}

void Logger::setCapture(std::shared_ptr<Capture> capture) {
    std::lock_guard lock(slots().mutex);
    // The parameter outlives the guard, so a capture whose destructor logs does not lock the mutex
    // a second time.
    std::swap(slots().capture, capture);  // the replaced capture goes after the lock is released
}

void Logger::info(std::string_view message, Subsystem subsystem, Category category) {
    log(message, LogLevel::info, subsystem, category);
}

void Logger::warning(std::string_view message, Subsystem subsystem, Category category) {
    log(message, LogLevel::warning, subsystem, category);
}

void Logger::error(std::string_view message, Subsystem subsystem, Category category) {
    log(message, LogLevel::error, subsystem, category);
}

void Logger::log(std::string_view message, LogLevel level, Subsystem subsystem, Category category) {
    LogAction action = currentLogAction();
    // Leaving here spares the cutting and redaction when nobody listens.
    if (!action) return;
    // Cut first, so the redaction never scans a whole response body.
    std::string safeMessage = redactSecrets(truncatedText(message, kMaxMessageBytes));
    action(formatLine(safeMessage, level, subsystem, category), level);
    // The capture comes last because it takes the message by move; formatLine must have read it
    // before.
    if (auto capture = currentCapture()) capture->append(std::move(safeMessage), level, subsystem, category);
}

// A warning "slow" from worker and cache ends in "[VSDK-worker](cache) slow"; an info message with
// both unspecified ends in "[VSDK] slow".
std::string Logger::formatLine(std::string_view message, LogLevel level, Subsystem subsystem, Category category) {
    std::string line = "\u26A1\uFE0F" + symbol(level) + "[VSDK";
    if (subsystem != Subsystem::unspecified) line += "-" + rawValue(subsystem);
    line += "]";
    if (category != Category::unspecified) line += "(" + rawValue(category) + ")";
    line += " ";
    line += message;
    return line;
}

std::string rawValue(Logger::Subsystem subsystem) {
    switch (subsystem) {
        case Logger::Subsystem::bootstrap: return "bootstrap";
        case Logger::Subsystem::module: return "module";
        case Logger::Subsystem::binary: return "binary";
        case Logger::Subsystem::worker: return "worker";
        case Logger::Subsystem::mhc: return "mhc";
        case Logger::Subsystem::unspecified: return "unspecified";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unspecified";
}

std::string rawValue(Logger::Category category) {
    switch (category) {
        case Logger::Category::download: return "download";
        case Logger::Category::cache: return "cache";
        case Logger::Category::js: return "js";
        case Logger::Category::performance: return "performance";
        case Logger::Category::unspecified: return "unspecified";
    }
    return "unspecified";
}

std::optional<Logger::Subsystem> subsystemFromRawValue(std::string_view text) {
    using S = Logger::Subsystem;
    // `unspecified` is listed too, so its text reads back as a value and not as a failure. A new
    // subsystem belongs both here and in rawValue.
    for (S value : {S::bootstrap, S::module, S::binary, S::worker, S::mhc, S::unspecified}) {
        if (rawValue(value) == text) return value;
    }
    return std::nullopt;
}

std::optional<Logger::Category> categoryFromRawValue(std::string_view text) {
    using C = Logger::Category;
    // The comparison is exact: "js" is found, "JS" is not. A new category must be added here to be
    // readable.
    for (C value : {C::download, C::cache, C::js, C::performance, C::unspecified}) {
        if (rawValue(value) == text) return value;
    }
    return std::nullopt;
}

}  // namespace corvessa
