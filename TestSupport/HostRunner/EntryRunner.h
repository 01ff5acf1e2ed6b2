// Runs the host program's own entry in-process on the GLib main loop, against the local platform server in
// its demo mode, and plays the user: scripts/run's program (tarvelle-run) and its tests.
//
// startUp(): the server (port kept in "<run folder>/port"), the data root "<run folder>/data" (0700, kept
// between runs), the program's bundle and delegate classes, the application launched as the entry
// launches it (the test-run marker "XCTestConfigurationFilePath" unset); on the SDK's login screen it
// types the server URL, user and password and signs in; it waits for the first tab screen (the window's
// root is the shell's tab bar controller, the selected tab's screen is shown, the main queue is idle),
// prints its dump and the time of each step (login, services, boot, wiring, first tab).
// tour(): each step a function of its own (tabs, sync, offline record, lists, records, profile menu, offline
// reload), run in order; later tabs add theirs. A StallProbe watches the main thread through the tour.
// finish(): posts did-enter-background, waits for its telemetry to reach the server and prints the summary.
//
// Every wait runs the main loop on the real clock and ends: after its limit, or when `interrupted`
// answers true, the step fails with a RunFailure naming it. The access token never reaches the output.
//
// Thread safety: main thread only; one runner in a process (it launches the shared application).
#pragma once

#include "TestSupport/PlatformServer/PlatformServer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace corvessa {
class HybridViewController;
}

namespace testsupport {

class WindowScreens;

// What one run of the entry measured, and its summary line:
// "summary: run=cold login=0.8s services=0.2s boot=1.3s wiring=0.1s tab=0.4s sync=3.5s offline=1.1s
// lists=0.9s stall=0.120s services=13 plugins=3 tabs=4 uploads=2 records=200/type peakRSS=310MB".
struct EntrySummary {
    bool warm = false;
    double loginSeconds = 0;
    double servicesSeconds = 0;
    double bootSeconds = 0;
    double wiringSeconds = 0;
    double tabSeconds = 0;
    double syncSeconds = 0;
    double offlineSeconds = 0;
    // Opening each object type's offline list and a record's page from it, one after the other.
    double listsSeconds = 0;
    // The longest the main thread kept a block waiting during the tour (StallProbe).
    double longestStallSeconds = 0;
    std::size_t services = 0;
    std::size_t plugins = 0;
    std::size_t tabs = 0;
    std::size_t uploads = 0;
    long recordsPerType = 0;
    long peakRSSKilobytes = 0;

    // From the launch to the first tab screen.
    double startSeconds() const { return loginSeconds + servicesSeconds + bootSeconds + wiringSeconds + tabSeconds; }
    std::string line() const;
};

class EntryRunner {
public:
    struct Options {
        std::filesystem::path runFolder;
        long recordsPerType = 200;
        // Empties the data root before the run.
        bool fresh = false;
        // Asked while a step waits: true ends the step (a signal arrived).
        std::function<bool()> interrupted;
        // Called once the server runs in its demo mode, before anything asks it.
        std::function<void(PlatformServer&)> serverStarted;
    };

    static constexpr std::chrono::seconds kTabLimit{120};
    static constexpr std::chrono::seconds kSyncLimit{600};

    EntryRunner(Options options, std::ostream& output);
    // Stops the server and puts back what the run set process-wide.
    ~EntryRunner();
    EntryRunner(const EntryRunner&) = delete;
    EntryRunner& operator=(const EntryRunner&) = delete;

    // Steps 1 and 2: up to the first tab screen, its dump printed. Throws RunFailure.
    void startUp();
    // Step 3: every tour step in order. Throws RunFailure.
    void tour();
    // Step 4: background telemetry and the summary (printed and returned). Throws RunFailure.
    EntrySummary finish();

    // The tour's steps, each runnable alone after startUp(). The offline record and the offline list are
    // reported, not fatal, when they cannot be shown; the tour goes on from the tab's first screen.
    void tourTabs();
    void tourSync();
    void tourOfflineRecord();
    void tourLists();
    void tourProfileMenu();
    // The Records tab: object types, a type's records, a record's quick actions, the first one launched
    // (its page as "<run folder>/screens/records-quick-action.png").
    void tourRecords();
    void tourOfflineReload();
    // The developer tools: the draft queue controls and list, then cache lifetimes set on the Tools tab.
    void tourDrafts();
    void tourTools();

    // What an interactive session drives, after startUp(). Each throws RunFailure when it fails.
    std::string dump();
    std::vector<std::string> tabs();
    void selectTab(std::size_t index);
    void tap(const std::string& target);
    void type(const std::string& target, const std::string& text);
    void back();
    void refresh();
    // Runs the main loop for `seconds`.
    void wait(double seconds);
    // Writes the window as "<run folder>/screens/<name>.png" and returns the path.
    std::filesystem::path shot(const std::string& name);
    void sync();
    void stopServer();
    void startServer();
    // Asks the application to rebuild itself (the user-did-switch notification) and waits for its tabs.
    void reload();
    // The last `count` lines of the host's log, secrets redacted.
    std::vector<std::string> logTail(std::size_t count) const;
    // The error screen's dump when one is shown, else the window's.
    std::string errorScreen() const;

    WindowScreens& screens();
    PlatformServer& server();

private:
    struct State;
    // The offline home's first type's first record, its hybrid page written as "offline-record.png".
    void openFirstRecord();
    // Taps the first record row of the list on screen and waits for its page; returns the page shown.
    std::shared_ptr<corvessa::HybridViewController> openRecordPage(const std::string& step);

    std::unique_ptr<State> state_;
};

}  // namespace testsupport
