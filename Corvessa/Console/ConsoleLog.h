// One runtime log line as the console keeps it: the caller's message with its level, subsystem, category,
// date and a random id.
//
// Coded as a JSON object with "id" (upper-case UUID text), "message", "level", "date" (seconds since
// 2001-01-01 00:00:00 UTC), "subsystem" and "category"; all six are required when decoding.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Common/LogLevel.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/UUID.h"

#include <string>

namespace corvessa {

struct CORVESSA_EXPORT ConsoleLog {
    platform::foundation::UUID id;
    std::string message;
    LogLevel level;
    platform::foundation::Date date;
    Logger::Subsystem subsystem;
    Logger::Category category;

    ConsoleLog(platform::foundation::UUID id, std::string message, LogLevel level, platform::foundation::Date date,
               Logger::Subsystem subsystem, Logger::Category category);
    // A new log: a new random id, the clock's current date.
    ConsoleLog(std::string message, LogLevel level, Logger::Subsystem subsystem, Logger::Category category,
               const platform::foundation::Clock& clock = platform::foundation::Clock::system());

    bool operator==(const ConsoleLog&) const = default;

    // The date as "yyyy-MM-dd HH:mm:ss.SSS" in the machine's time zone.
    std::string timestamp() const;
    // The timestamp, a blank, U+26A1 U+FE0F, the level's symbol, "[" subsystem "]" (empty brackets for
    // unspecified), "(" category ")" unless unspecified, a blank and the message.
    std::string description() const;

    platform::foundation::JSON toJSON() const;
    // Throws nlohmann::json::exception when a member is missing, of the wrong kind or an unknown value.
    static ConsoleLog fromJSON(const platform::foundation::JSON& json);
};

}  // namespace corvessa
