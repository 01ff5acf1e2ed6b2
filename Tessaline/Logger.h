// A named log that plugins and services write to; the host supplies one per plugin or service in its
// platform API.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Tessaline/Export.h"
#include "Tessaline/LogLevel.h"

#include <string>

namespace tessaline {

class TESSALINE_EXPORT Logger {
public:
    virtual ~Logger() = default;

    virtual void log(const std::string& message, LogLevel level) = 0;
};

}  // namespace tessaline
