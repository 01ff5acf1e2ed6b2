// The host runner: the start-up road wired by hand over the built components, for scripts/run (program
// tarvelle-run) and its tests. It ships nothing; the host program's entry takes its place later.
//
// startUp() runs the first steps: the platform server in its demo mode on 127.0.0.1 (port kept in "<run
// folder>/port" so the instance URL, and so the caches, stay the same across runs); the data root "<run
// folder>/data" (mode 0700, kept between runs); the demo user signed in with a fresh random token; the priming
// assembly over "<data>/vsdk_db" keyed by the SDK key of the label "Gallowin"; the runtime booted from the
// cache if available into a hybrid container shown by a hybrid view controller, the home tab of the app shell
// (DemoShell.h; the tab bar is printed), root of a 390 x 844 window; one sync of the primer; then it waits for
// the page's ready report with the main queue idle, prints the screen dump, writes the page as PNG to "<run
// folder>/screens/" with a picture of the native screen beside it (the window drawn by the renderer, the
// page's snapshot in its place: "<name>.native.png"), routes a quick-action page of a primed record and writes
// that page too, has the page scan a printed picture through the document scanner and prints the first line
// read, and writes the developer console's root and log screens there as dumps ("console-root.txt",
// "console-logs.txt").
// finish() runs the rest: stops the server, boots a second manager and container from the caches,
// answers a primed record from the store, writes the SDK logger's components to "<run folder>/logs/" and
// prints the summary line.
//
// Every wait runs the GLib main loop on the real clock and ends (StepWaits.h): after its limit or the
// run's deadline, or when `interrupted` answers true, the step fails with a RunFailure naming it and what
// it waited for. The access token and the store key never reach the output or the log files.
//
// Thread safety: main thread only; one runner at a time in a process (it sets the SDK's current user,
// the application-data root and the trust anchor, and puts them back when destroyed).
#pragma once

#include "TestSupport/HostRunner/RunSummary.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class HostRunner {
public:
    struct Options {
        std::filesystem::path runFolder;
        long recordsPerType = 200;
        // Empties the data root before the run.
        bool fresh = false;
        // Asked while a step waits: true ends the step (a signal arrived).
        std::function<bool()> interrupted;
        // Called once the server runs in its demo mode, before anything asks it (tests read its request
        // log or hold requests through it).
        std::function<void(PlatformServer&)> serverStarted;
        // When every wait ends at the latest (none: each step's own limit). A test sets one before its
        // time-out, so that a stuck step fails with its name instead of being killed.
        std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt;
    };

    static constexpr std::chrono::seconds kPageLimit{120};
    static constexpr std::chrono::seconds kSyncLimit{600};

    HostRunner(Options options, std::ostream& output);
    // Stops the server and puts back what the run set process-wide.
    ~HostRunner();
    HostRunner(const HostRunner&) = delete;
    HostRunner& operator=(const HostRunner&) = delete;

    // The steps up to the routed quick-action page. Throws RunFailure.
    void startUp();
    // The offline boot, the logs and the summary (printed and returned). Throws RunFailure.
    // REQUIRES: startUp() succeeded.
    RunSummary finish();

    // What an interactive session drives, after startUp(). Each throws RunFailure when it fails.
    // The window's screen dump, with the page's text in place of the web view.
    std::string dump();
    // One line: the top controller, the page's text, the runtime's state and whether the server runs.
    std::string shortDump();
    // Writes the shown page as "<run folder>/screens/<name>.png" and returns the path; the native screen
    // around it goes to "<name>.native.png".
    std::filesystem::path shot(const std::string& name);
    // Pushes a hybrid view controller for the quick action "Edit" of record `id` of `type`, waits for its
    // route, and answers the record's name from the store ("<name>", or the error's text).
    std::string route(const std::string& type, const std::string& id);
    // Runs one more sync to its end.
    void sync();
    void stopServer();
    void startServer();
    // Boots the container's runtime again (the page is generated and loaded anew), waits for its ready
    // report and routes the top controller's page again.
    void reload();
    // The last `count` lines of the SDK logger's components, secrets redacted.
    std::vector<std::string> logTail(std::size_t count) const;

    std::filesystem::path screensFolder() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testsupport
