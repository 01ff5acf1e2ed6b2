// The console's capture of the runtime's logs and timed tasks. While it is on, every message the logger
// hands to its sink is also appended as a `ConsoleLog` to the log capture, and every timed task reported
// here to the task capture, without waiting. A timed task reaches the task capture even without a sink.
//
// Thread safety: every function may be called from any thread; the two capture slots and the logger's
// capture are replaced together under one lock.
#pragma once

#include "Corvessa/Common/Logger.h"
#include "Corvessa/Console/ConsoleLog.h"
#include "Corvessa/Console/ConsoleTask.h"
#include "Corvessa/Console/DebugConsoleLogger.h"
#include "Corvessa/Export.h"

#include <memory>

namespace corvessa {

class CORVESSA_EXPORT ConsoleCapture {
public:
    ConsoleCapture() = delete;

    // Logs "<name>: ⏰<duration>" at info in `subsystem`, category performance, then appends the task
    // itself to the task capture when there is one. REQUIRES: the task has ended and is top-level.
    static void task(const std::shared_ptr<ConsoleTask>& task, Logger::Subsystem subsystem);

    // The captures; empty while capture is off.
    static std::shared_ptr<DebugConsoleLogger<ConsoleLog>> logLogger();
    static std::shared_ptr<DebugConsoleLogger<ConsoleTask>> taskLogger();

    // Replaces both captures with fresh ones over the files in the console folder (500 logs written every
    // tenth append; 15 tasks written on every append) and sets the log capture as the logger's capture.
    // Each starts from the list its file holds. A capture that cannot be made leaves its slot empty.
    static void setupDebugConsoleLoggers();
    // Empties both capture slots and removes the logger's capture; the files stay.
    static void destroyDebugConsoleLoggers();
};

}  // namespace corvessa
