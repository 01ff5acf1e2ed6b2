// The web runtime's own logger: one static entry point through which every runtime log line passes.
//
// A message carries a level, a subsystem and a category. When a sink is set, the logger builds one line
// (U+26A1 U+FE0F, the level's symbol, "[VSDK", "-" and the subsystem unless it is unspecified, "]", the
// category in parentheses unless it is unspecified, a blank, the message) and hands it with its level to
// the sink on the caller's thread. While a capture is set (the console sets one while its capture is on),
// each message is also handed to it. Without a sink nothing is logged or captured.
//
// Before a message leaves the logger, access tokens, bearer credentials and URL query strings in it are
// replaced by "<redacted>" and a message longer than kMaxMessageBytes is cut, so that no line or
// captured log carries a secret, a signed URL or a whole response body.
//
// Distinct from the extension SDK's logger. Thread safety: every function may be called from any thread;
// the two slots (sink, capture) are each read and replaced as a whole under a lock.
#pragma once

#include "Corvessa/Common/LogLevel.h"
#include "Corvessa/Export.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvessa {

class CORVESSA_EXPORT Logger {
public:
    enum class Subsystem { bootstrap, module, binary, worker, mhc, unspecified };
    enum class Category { download, cache, js, performance, unspecified };

    // Receives every finished line with its level, synchronously on the logging thread.
    using LogAction = std::function<void(const std::string& line, LogLevel level)>;

    // Keeps the logged messages (redacted and cut as the sink's lines are, without the line's decoration).
    // `append` is called on the logging thread right after the sink and must not wait.
    class Capture {
    public:
        virtual ~Capture() = default;
        virtual void append(std::string message, LogLevel level, Subsystem subsystem, Category category) = 0;
    };

    // Longest message, in bytes, that is logged whole; a longer one is cut at a character boundary and
    // ends with a note of how many bytes were left out.
    static constexpr std::size_t kMaxMessageBytes = 2048;

    Logger() = delete;

    // Sets the sink (an empty function removes it).
    static void setLogAction(LogAction action);
    // Sets the capture (nullptr removes it).
    static void setCapture(std::shared_ptr<Capture> capture);

    static void info(std::string_view message, Subsystem subsystem, Category category);
    static void warning(std::string_view message, Subsystem subsystem, Category category);
    static void error(std::string_view message, Subsystem subsystem, Category category);
    static void log(std::string_view message, LogLevel level, Subsystem subsystem, Category category);

    // The line the sink receives for a message (the message as given, not redacted).
    static std::string formatLine(std::string_view message, LogLevel level, Subsystem subsystem, Category category);
};

CORVESSA_EXPORT std::string rawValue(Logger::Subsystem subsystem);
CORVESSA_EXPORT std::string rawValue(Logger::Category category);
CORVESSA_EXPORT std::optional<Logger::Subsystem> subsystemFromRawValue(std::string_view text);
CORVESSA_EXPORT std::optional<Logger::Category> categoryFromRawValue(std::string_view text);

}  // namespace corvessa
