// Runs the host program's own entry in-process on the GLib main loop, against the local platform server in
// its demo mode, and plays the user: scripts/run's program (tarvelle-run) and its tests.
//
// The run is a tour of numbered steps, each printing one line ("<n> <step>: <what was shown>; screen:
// screens-<n>/<name>.png (<seconds>s)", see TourOutput.h); each screen's dump goes to the tour's
// "<run folder>/dumps-<n>/", printed too only when verbose; pictures go to its "<run folder>/screens-<n>/",
// each taken once its data is shown; "screens" and "dumps" name them once the tour is whole (TourFolders.h).
// The tour's folders are made, and said, once the server runs, just before step 1.
// An interactive session (Options::session) writes its pictures and dumps to "<run folder>/session/" instead
// and leaves the tours' as they are.
// startUp(): the server (port kept in "<run folder>/port"), the data root "<run folder>/data" (0700, kept
// between runs), the program's bundle and delegate classes, the application launched as the entry
// launches it (the test-run marker "XCTestConfigurationFilePath" unset); on the SDK's login screen it
// types the server URL, user and password and signs in; then step 1, the first tab screen (the window's
// root is the shell's tab bar controller, the selected tab's screen is shown, the main queue is idle).
// tour(): steps 2 to 13 in order, each a function of its own that can also run alone after startUp(); after
// step 4, each object type's list and a record's page from it are opened and timed ("lists: " line); a
// StallProbe watches the main thread through the tour ("stall: " line).
// finish(): step 14, did-enter-background and its telemetry, then the logs, the tour's folders kept as the
// last whole tour's, and the summary line.
//
// Every wait runs the main loop on the real clock and ends (StepWaits.h): after its limit or the run's
// deadline, or when `interrupted` answers true, the step fails with a RunFailure naming it and what it
// waited for; as soon as the app shows its error screen or an alert that only tells (ShownFailure.h), the
// step fails naming its texts (and, when the boot fails on a kept data root, what to do: ShownFailure.h).
// The access token never reaches the output.
//
// Its files, one job each: the run's start and end (EntryRunner.cpp), the tour's steps (TourSteps.cpp), what
// an interactive session drives (SessionCommands.cpp; the session's commands are EntrySession.h's), and
// what they share: the run's options (RunOptions.h) and its state (RunnerState.h); under them, each taking
// only what it uses: the run's start (RunStart.h), the way to a record's page (RunnerNavigation.h), the
// pictures (RunnerPictures.h), the scripts run in a record page (RecordPageScripts.h) and the draft queue
// (RunnerDrafts.h), which take the waits of the open step (RunWaits.h) and the window's screens; what the
// runner reads of the running application (RunningApplication.h) and of the window (WindowReadings.h), what
// the app shows when it failed (ShownFailure.h), the logs (RunLog.h), the watch over the primer's syncs
// (SyncWatch.h) and a sync's progress line (SyncProgress.h), the step lines (TourOutput.h) and the tour's
// folders (TourFolders.h), the summary (EntrySummary.h), the waits on the main loop (StepWaits.h), the main
// thread's stalls (StallProbe.h), acting on the window (WindowScreens.h) and reading its dumps
// (DumpReading.h), the answers of a record page (PageAnswers.h) and the console's dumps (ConsoleDumps.h).
//
// Thread safety: main thread only; one runner in a process (it launches the shared application).
#pragma once

#include "TestSupport/HostRunner/EntrySummary.h"
#include "TestSupport/HostRunner/RunOptions.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct RunnerState;
class WindowScreens;

class EntryRunner {
public:
    using Options = RunOptions;


    EntryRunner(Options options, std::ostream& output);
    // Stops the server and puts back what the run set process-wide.
    ~EntryRunner();
    EntryRunner(const EntryRunner&) = delete;
    EntryRunner& operator=(const EntryRunner&) = delete;

    // The server, the data root, the launch and the login, then step 1: the first tab screen. Throws
    // RunFailure.
    void startUp();
    // Steps 2 to 13 in order. Throws RunFailure.
    void tour();
    // Step 14: background telemetry, then the logs, the tour's pictures and dumps kept as the last whole tour's
    // (screens/, dumps/) and the summary (printed and returned). Throws RunFailure.
    EntrySummary finish();

    // The tour's steps, each runnable alone after startUp(); each ends on the first tab's first screen with
    // the server running, except the offline steps, which leave it stopped until tourOnline().
    void tourSync();           // 2: the first sync (priming) to its end, with its record count
    void tourRecordList();     // 3: the home's first object type's records (record-list.png)
    void tourRecordPage();     // 4: that list's first record's page (record-page.png)
    void tourSearch();         // 5: the offline search with a typed query (search.png)
    void tourRecords();        // 6: the Records tab: object types, records, quick actions, one launched
    void tourTools();          // 7: the Tools tab (tools.png)
    void tourProfileMenu();    // 8: the profile drawer (profile-menu.png) and the runtime console's dumps
    // 9: the server stops and the connectivity monitor, told the network changed, sees it; the home says
    // Offline (offline-home.png)
    void tourOffline();
    // 10: a record opened from the offline list (offline-record.png), its phone edited and saved as a
    // draft (offline-record-saved.png)
    void tourOfflineEdit();
    // 11: the Drafts tab lists the drafts with their status (drafts.png)
    void tourDrafts();
    // 12: the server starts and the monitor sees it; the queue uploads the drafts, each once; the server's
    // record has the new phone; the Drafts tab (drafts-after-upload.png) and the record page
    // (online-record.png) show it
    void tourOnline();
    void tourOfflineReboot();  // 13: the server stops and the application is rebuilt from the cache
    // Each object type's list from the home and a record's page from it, one after the other, timed.
    void tourLists();

    // What an interactive session drives, after startUp(). Each throws RunFailure when it fails.
    std::string dump();
    // One line of what the window shows: the selected tab, the top screen and what is presented over it (by
    // its title), whether the server runs and the monitor sees the instance, the drafts queued (or that the
    // runtime was reset), and a running sync's progress, else what the home's status card says when the home
    // is shown.
    std::string shortDump();
    std::vector<std::string> tabs();
    void selectTab(std::size_t index);
    // Taps `target`; on the home still loading its rows (a rebuilt application), once they are shown, and
    // on a home whose runtime was reset (Clear caches) it fails at once, saying so.
    void tap(const std::string& target);
    // Puts `text` in the field `target` in place of what it holds, typed as keys.
    void type(const std::string& target, const std::string& text);
    void back();
    void refresh();
    // Runs the main loop for `seconds`.
    void wait(double seconds);
    // Runs the main loop for at most `slice`, outside any step: the app goes on while a session's prompt
    // waits for a line.
    void turnMainLoop(std::chrono::milliseconds slice);
    // Writes the window as the picture `name` and returns its path, drawn as the tour draws it: a hybrid
    // page shown (presented, else the selected tab's) from its own snapshot, what is over it on top.
    std::filesystem::path shot(const std::string& name);
    // Syncs the primer to its end (after the syncs the app asked for before it) and prints its report; with
    // the home shown, once its status card is back (the app hides it while any sync runs), with what it says.
    // Fails at once when the runtime was reset. A Ctrl-C stops only the waiting (the primer cannot stop a
    // sync), and its interruption says so.
    void sync();
    void stopServer();
    void startServer();
    // The server stops (or starts) and the connectivity monitor, told that the network changed, sees it:
    // returns once the SDK's reachability says so.
    void goOffline();
    void goOnline();
    // Waits until no draft that was queued when it was called waits any more (each uploaded, or taken off
    // the queue). Throws RunFailure after the upload limit.
    void awaitUploads();
    // The drafts the server took since the last call, each as "<record id> (<fields>)"; the first call
    // only marks where the next begins and answers none.
    std::vector<std::string> takeUploads();
    // On the record page shown: types `value` into the edit form's field `field` (a page still loading its
    // record is waited for; no record page fails at once, no such field names the page's fields; a picklist
    // takes one of its options by value or label, whatever the case, and fails naming them for any other)
    // and answers what the field holds then, read back from the page; taps Save and answers what the page
    // tells of the saved edit (kept as a draft, uploaded, or why not).
    std::string edit(const std::string& field, const std::string& value);
    std::string save();
    // The drafts queued on this device; none when the runtime has no draft manager (reset).
    std::optional<std::size_t> pendingDrafts();
    // "1 draft waits on this device: it uploads at the next start when the server can be reached", "no
    // draft waits on this device", or nothing when the drafts are not known (the runtime was reset or is
    // not up, or a Ctrl-C cut the question short).
    std::optional<std::string> draftsLeft();
    // Asks the application to rebuild itself (the user-did-switch notification) and waits for its tabs.
    void reload();
    // The last `count` distinct lines of the host's log, secrets redacted (RunLog.h).
    std::vector<std::string> logTail(std::size_t count) const;
    // The error screen's dump when one is shown, else the window's; nothing before the application has a
    // window.
    std::optional<std::string> errorScreen() const;
    // Where the tour is, as its lines name the step: "at step 12, online", "after step 4, record page";
    // "" before step 1 (TourOutput::place).
    std::string tourPlace() const;

    WindowScreens& screens();
    PlatformServer& server();

private:
    // The tour's (or the session's) folders made and announced, once the server runs. Throws RunFailure.
    void startTour();
    // Runs `action` on the screens (its error fails `step`), then a moment of the main loop for its effects.
    void onScreens(const char* step, const std::function<void()>& action);

    std::unique_ptr<RunnerState> state_;
};

}  // namespace testsupport
