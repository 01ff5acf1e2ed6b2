// The web runtime's own logger: one static entry point through which every runtime log line passes.
//
// A message carries a level, a subsystem and a category. When a sink is set, the logger builds one line
// (U+26A1 U+FE0F, the level's symbol, "[VSDK", "-" and the subsystem unless it is unspecified, "]", the
// category in parentheses unless it is unspecified, a blank, the message) and hands it with its level to
// the sink on the caller's thread. While console capture is on, each message is also appended as a
// `ConsoleLog` to the log capture, and every timed task to the task capture, without waiting. Without a
// sink nothing is logged or captured (a timed task still reaches the task capture).
//
// Before a message leaves the logger, access tokens, bearer credentials and URL query strings in it are
// replaced by "<redacted>" and a message longer than kMaxMessageBytes is cut, so that no line or
// captured log carries a secret, a signed URL or a whole response body.
//
// Distinct from the extension SDK's logger. Thread safety: every function may be called from any thread;
// the three slots (sink, log capture, task capture) are each read and replaced as a whole under a lock.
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

struct ConsoleLog;
class ConsoleTask;
template <class T>
class DebugConsoleLogger;

class CORVESSA_EXPORT Logger {
public:
    enum class Subsystem { bootstrap, module, binary, worker, mhc, unspecified };
    enum class Category { download, cache, js, performance, unspecified };

    // Receives every finished line with its level, synchronously on the logging thread.
    using LogAction = std::function<void(const std::string& line, LogLevel level)>;

    // Longest message, in bytes, that is logged whole; a longer one is cut at a character boundary and
    // ends with a note of how many bytes were left out.
    static constexpr std::size_t kMaxMessageBytes = 2048;

    Logger() = delete;

    // Sets the sink (an empty function removes it).
    static void setLogAction(LogAction action);

    static void info(std::string_view message, Subsystem subsystem, Category category);
    static void warning(std::string_view message, Subsystem subsystem, Category category);
    static void error(std::string_view message, Subsystem subsystem, Category category);
    static void log(std::string_view message, LogLevel level, Subsystem subsystem, Category category);

    // Logs "<name>: ⏰<duration>" at info in `subsystem`, category performance, then appends the task
    // itself to the task capture when there is one. REQUIRES: the task has ended and is top-level.
    static void task(const std::shared_ptr<ConsoleTask>& task, Subsystem subsystem);

    // The captures; empty while capture is off.
    static std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logLogger();
    static std::shared_ptr<DebugConsoleLogger<ConsoleTask>> taskLogger();

    // Replaces both captures with fresh ones over the files in the console folder (500 logs written every
    // tenth append; 15 tasks written on every append). Each starts from the list its file holds. A
    // capture that cannot be made leaves its slot empty.
    static void setupDebugConsoleLoggers();
    // Empties both capture slots; the files stay.
    static void destroyDebugConsoleLoggers();

    // The line the sink receives for a message (the message as given, not redacted).
    static std::string formatLine(std::string_view message, LogLevel level, Subsystem subsystem,
                                  Category category);
};

CORVESSA_EXPORT std::string rawValue(Logger::Subsystem subsystem);
CORVESSA_EXPORT std::string rawValue(Logger::Category category);
CORVESSA_EXPORT std::optional<Logger::Subsystem> subsystemFromRawValue(std::string_view text);
CORVESSA_EXPORT std::optional<Logger::Category> categoryFromRawValue(std::string_view text);

}  // namespace corvessa
