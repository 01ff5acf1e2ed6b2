// The state an EntryRunner's files share (EntryRunner.h lists them) and its waits: the options and output,
// the server, the main loop and the window's screens, the secrets to keep out of the output, the summary,
// the watch over the primer's syncs and the tour's offline edit; the waits of the open step on the main
// loop (for a condition, the selected tab's screen, a target, an idle main queue, the draft queue's answer,
// the uploads, the home's connection status) and what the runner reads of the window as it waits.
//
// Thread safety: main thread only.
#pragma once

#include "TestSupport/HostRunner/EntrySummary.h"
#include "TestSupport/HostRunner/RunOptions.h"
#include "TestSupport/HostRunner/StallProbe.h"
#include "TestSupport/HostRunner/StepWaits.h"
#include "TestSupport/HostRunner/SyncWatch.h"
#include "TestSupport/HostRunner/TourOutput.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Web/MainLoop.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quintarel {
class QuintarelPrimer;
}

namespace testsupport {

// How long a step's wait for a screen, a target or an answer may take; the first tab screen, a page or a
// rebuilt application; a sync.
constexpr std::chrono::seconds kStepLimit{30};
constexpr std::chrono::seconds kTabLimit{120};
constexpr std::chrono::seconds kSyncLimit{600};
constexpr const char* kEditedField = "Phone";
// What RunnerState::homeStatus() answers while the home shows no status card (it hides it while a sync runs).
constexpr const char* kNoStatusCard = "no status card";

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct RunnerState {
    using Options = RunOptions;

    Options options;
    TourOutput output;
    std::ostream& out;
    std::filesystem::path dataRoot;
    std::string token;
    std::string refreshToken;
    PlatformServer server;
    std::optional<platform::web::MainLoop> loop;
    std::unique_ptr<WindowScreens> screens;
    EntrySummary summary;
    // Watches the main thread during the tour.
    StallProbe* probe = nullptr;
    // The syncs of the primer it listens to, and that primer (a rebuilt application has a new one).
    std::shared_ptr<SyncWatch> syncs;
    std::weak_ptr<quintarel::QuintarelPrimer> watchedPrimer;
    // When the application was launched and when its tabs appeared (the wiring, which starts the first
    // sync), by the clock the primer stamps its syncs with.
    platform::foundation::Date launched;
    platform::foundation::Date tabsShown;
    // The tour's offline edit: the record, the field's new value and the drafts listed offline.
    std::string editedRecord;
    std::string editedName;
    std::string editedValue;
    std::vector<std::string> listedDrafts;
    // How many of the server's record edits takeUploads() has told of; none before its first call.
    std::optional<std::size_t> uploadsTold;
    StepWaits waits;

    RunnerState(Options givenOptions, std::ostream& output);
    RunnerState(const RunnerState&) = delete;
    RunnerState& operator=(const RunnerState&) = delete;

    // What the output and the logs never show: the signed-in user's tokens.
    std::vector<std::string> secrets() const { return {token, refreshToken}; }

    // Runs the main loop until `done` holds; fails `step`, naming `what` it waited for, after `limit` or
    // on an interruption, and as soon as the app shows its error screen or an alert (ShownFailure.h),
    // naming its texts.
    void waitFor(const std::string& step, const std::string& what, std::chrono::seconds limit,
                 const std::function<bool()>& done);

    // The open step's wait.
    void waitFor(const std::string& what, std::chrono::seconds limit, const std::function<bool()>& done);

    // Waits until the selected tab's screen is shown and the main queue is idle.
    void waitForScreen(const std::string& step);

    // Waits until `target` is on screen.
    void waitForTarget(const std::string& step, const std::string& target);

    void waitForIdle();

    // Listens to the application's primer once it exists; true once it does. A new primer gets a new
    // watch.
    bool watchPrimer();

    // The worker's draft queue as its draft manager answers it. Fails the open step when there is no
    // service manager or draft manager.
    std::vector<dastrel::DraftQueueItem> draftItems();

    // Waits until the draft queue holds none of `ids`.
    void waitForUploads(const std::vector<std::string>& ids);

    // Tells the process that the network changed and waits until the home's status card says `status`.
    void waitForConnectivity(const std::string& status);

    bool hasTabs() const;
    // The index of the tab titled `title`; fails "tab" when there is none.
    std::size_t tabIndex(const std::string& title) const;
    // The title of the selected tab's top screen, or "".
    std::string screenTitle() const;
    // The home's connection status as its card shows it, or kNoStatusCard.
    std::string homeStatus() const;
};

}  // namespace testsupport
