/*
 * Holds one logger for the whole process behind a mutex and forwards log lines to it.
 */
#include "Nolvaren/Classes/NolvarenLogger.h"

#include "Tessaline/Logger.h"

#include <mutex>

namespace nolvaren {

namespace {

std::mutex& loggerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: any thread logs, also while the process exits.
std::shared_ptr<tessaline::Logger>& storedLogger() {
    static auto* logger = new std::shared_ptr<tessaline::Logger>();
    return *logger;
}

}  // namespace

std::shared_ptr<tessaline::Logger> NolvarenLogger::providedLogger() {
    std::lock_guard lock(loggerMutex());
    return storedLogger();
}

void NolvarenLogger::setProvidedLogger(std::shared_ptr<tessaline::Logger> logger) {
    std::lock_guard lock(loggerMutex());
    storedLogger() = std::move(logger);
}

void NolvarenLogger::log(const std::string& message, tessaline::LogLevel level) {
    // Works on a copy of the pointer: the lock is already released while the logger runs, and a
    // logger swapped out meanwhile lives until its line is written.
    if (auto logger = providedLogger()) logger->log(message, level);
}

}  // namespace nolvaren
