// The module logger of the runtime plugin and the drafts UI: the platform API logger that the runtime
// plugin stores at each creation (a later creation replaces it). Until one is stored, and while the
// platform API has none, log lines go nowhere.
//
// Thread safety: any thread; the stored logger is read and swapped under a lock, so a line logged while a
// plugin is made goes wholly to the old or wholly to the new logger.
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
