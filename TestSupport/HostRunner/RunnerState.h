// The state an EntryRunner's files share (EntryRunner.h lists them): the options and output, the server,
// the main loop, the window's screens and the waits on them, the secrets to keep out of the output, the
// summary, the watch over the primer's syncs and the tour's offline edit.
//
// Thread safety: main thread only.
#pragma once

#include "TestSupport/HostRunner/EntrySummary.h"
#include "TestSupport/HostRunner/RunOptions.h"
#include "TestSupport/HostRunner/RunWaits.h"
#include "TestSupport/HostRunner/StallProbe.h"
#include "TestSupport/HostRunner/StepWaits.h"
#include "TestSupport/HostRunner/SyncWatch.h"
#include "TestSupport/HostRunner/TourOutput.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Web/MainLoop.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quintarel {
class QuintarelPrimer;
}

namespace testsupport {

constexpr const char* kEditedField = "Phone";

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct RunnerState {
    RunOptions options;
    TourOutput output;
    std::ostream& out;
    std::filesystem::path dataRoot;
    std::string token;
    std::string refreshToken;
    PlatformServer server;
    std::optional<platform::web::MainLoop> loop;
    std::unique_ptr<WindowScreens> screens;
    // The waits of the run's steps; those on the screens once the application has a window.
    StepWaits stepWaits;
    std::optional<RunWaits> waits;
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

    RunnerState(RunOptions givenOptions, std::ostream& output);
    RunnerState(const RunnerState&) = delete;
    RunnerState& operator=(const RunnerState&) = delete;

    // What the output and the logs never show: the signed-in user's tokens.
    std::vector<std::string> secrets() const { return {token, refreshToken}; }

    // Listens to the application's primer once it exists; true once it does. A new primer gets a new
    // watch.
    bool watchPrimer();
};

}  // namespace testsupport
