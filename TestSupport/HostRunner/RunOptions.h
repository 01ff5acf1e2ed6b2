// What a run of the host runner is asked to do (tarvelle-run's options, and the tests' and benches' runs):
// its run folder, the server's records, a cold or warm data root, the interruption its waits end on, a
// deadline, and how its output is shown.
//
// Thread safety: a plain value.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace testsupport {

class PlatformServer;

struct RunOptions {
    std::filesystem::path runFolder;
    long recordsPerType = 200;
    // Empties the data root before the run.
    bool fresh = false;
    // Asked while a step waits: true ends the step (a signal arrived).
    std::function<bool()> interrupted;
    // Called once the server runs in its demo mode, before anything asks it.
    std::function<void(PlatformServer&)> serverStarted;
    // Prints each step's dumps under its line as well.
    bool verbose = false;
    // When every wait ends at the latest (none: each step's own limit). A test sets one before its
    // time-out, so that a stuck step fails with its name instead of being killed.
    std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt;
    // The output is a terminal: a long step's progress is one line rewritten in place (else a line every
    // few seconds).
    bool progressInPlace = false;
    // An interactive session: pictures and dumps go to "<run folder>/session/".
    bool session = false;
};

}  // namespace testsupport
