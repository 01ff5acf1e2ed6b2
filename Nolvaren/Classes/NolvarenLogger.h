// The drafts UI's module logger: the platform API logger that the runtime plugin stores when it is
// created. Until one is stored, log lines go nowhere.
//
// Thread safety: any thread; the stored logger is swapped under a lock.
#pragma once

#include "Nolvaren/Export.h"
#include "Tessaline/LogLevel.h"

#include <memory>
#include <string>

namespace tessaline {
class Logger;
}

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenLogger {
public:
    NolvarenLogger() = delete;

    // The stored logger, or null.
    static std::shared_ptr<tessaline::Logger> providedLogger();
    // Stores `logger` (null forgets the present one).
    static void setProvidedLogger(std::shared_ptr<tessaline::Logger> logger);
    // Passes the line to the stored logger; does nothing while none is stored.
    static void log(const std::string& message, tessaline::LogLevel level);
};

}  // namespace nolvaren
