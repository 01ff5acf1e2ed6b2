// The developer console of a run: its root screen and its log screen, written as screen dumps.
//
// Thread safety: main thread only.
#pragma once

#include <filesystem>
#include <memory>

namespace corvessa {
class DebugConsoleView;
}

namespace testsupport {

// Hosts `console` on its own (not in the run's window), writes the dump of its root screen to
// "<folder>/console-root.txt", follows its "Logs" link when there is one, waits for the log snapshot and
// writes that screen to "<folder>/console-logs.txt". Throws std::runtime_error when a file cannot be
// written. REQUIRES: `console` is not null; the run's own work has settled (the main queue is drained).
void writeConsoleDumps(std::shared_ptr<const corvessa::DebugConsoleView> console, const std::filesystem::path& folder);

}  // namespace testsupport
