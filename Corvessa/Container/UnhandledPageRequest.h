// The warning for a page request that no view controller or delegate takes.
//
// Thread safety: any thread.
#pragma once

#include "Corvessa/Common/Logger.h"

#include <string>

namespace corvessa {

// Logs "No hybrid view controller for page request <method>." (warning, mhc).
inline void logUnhandledPageRequest(const std::string& method) {
    Logger::warning("No hybrid view controller for page request " + method + ".", Logger::Subsystem::mhc,
                    Logger::Category::unspecified);
}

}  // namespace corvessa
