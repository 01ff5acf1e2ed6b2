#include "TestSupport/HostRunner/EntryRunner.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Window.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "TestSupport/HostRunner/DumpReading.h"
#include "TestSupport/HostRunner/RecordPageScripts.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunnerDrafts.h"
#include "TestSupport/HostRunner/RunnerNavigation.h"
#include "TestSupport/HostRunner/RunnerPictures.h"
#include "TestSupport/HostRunner/RunnerState.h"
#include "TestSupport/HostRunner/RunningApplication.h"
#include "TestSupport/HostRunner/SyncProgress.h"
#include "TestSupport/HostRunner/WindowReadings.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// A presented screen by its title (a navigation controller's by its top screen's), else by its kind.
std::string presentedName(std::shared_ptr<platform::ui::ViewController> screen) {
    if (const auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(screen)) {
        if (const auto top = navigation->topViewController()) screen = top;
    }
    const auto title = screen->navigationItem().title.value_or(screen->title().value_or(""));
    return title.empty() ? screen->debugName() : "\"" + title + "\"";
}

}  // namespace

std::string EntryRunner::dump() { return state_->screens->dump(); }

std::string EntryRunner::shortDump() {
    auto& state = *state_;
    auto& screens = *state.screens;
    const auto titles = screens.tabTitles();
    const auto tabs = screens.tabBar();
    std::string line = "shown: ";
    if (tabs && tabs->selectedIndex() < titles.size()) line += "tab " + titles[tabs->selectedIndex()] + ", ";
    const auto title = screenTitle(screens);
    line += "screen \"" + title + "\"";
    const auto& window = screens.window();
    if (const auto top = window->topPresentedController(); top && top != window->rootViewController()) {
        line += ", presented " + presentedName(top);
    }
    line += std::string("; server ") + (state.server.isRunning() ? "running" : "stopped") + ", " +
            (instanceReachable() ? "online" : "offline");
    if (runtimeWasReset()) return line + "; " + kRuntimeReset;
    try {
        line += "; drafts " + std::to_string(draftItems(*state.waits).size());
    } catch (const RunFailure& failure) {
        if (failure.isInterruption()) throw;
    }
    // A sync of the running application's primer (one a Ctrl-C stopped waiting for, or one a rebuilt
    // application started), else what the home's card says.
    const auto counts = state.watchPrimer() ? state.syncs->counts() : SyncProgress::Counts{};
    if (const auto progress = SyncProgress::shortLine(counts, instanceReachable())) {
        line += "; " + *progress;
    } else if (homeShown(screens)) {
        const auto status = homeStatus(screens);
        line += status == kNoStatusCard ? "; the home shows no status card" : "; the home says " + status;
    }
    return line;
}

std::vector<std::string> EntryRunner::tabs() { return state_->screens->tabTitles(); }

void EntryRunner::selectTab(std::size_t index) {
    try {
        state_->screens->selectTab(index);
    } catch (const std::exception& error) {
        throw RunFailure("tab", error.what());
    }
    state_->waits->waitForScreen("tab");
}

void EntryRunner::tap(const std::string& target) {
    auto& state = *state_;
    auto& screens = *state.screens;
    // A home still loading (just rebuilt) gets its rows, as a person waits for them; a reset runtime's
    // home gets none until `reload`.
    if (homeShownWithoutRows(screens)) waitForHomeRows(*state.waits, screens, "tap");
    onScreens("tap", [&] { screens.tap(target); });
}

void EntryRunner::type(const std::string& target, const std::string& text) {
    onScreens("type", [&] { state_->screens->type(target, text, Typing::replace); });
}

void EntryRunner::back() {
    onScreens("back", [&] { state_->screens->back(); });
}

void EntryRunner::refresh() {
    onScreens("refresh", [&] { state_->screens->refresh(); });
}

void EntryRunner::onScreens(const char* step, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        throw RunFailure(step, error.what());
    }
    wait(0.1);
}

void EntryRunner::wait(double seconds) {
    auto& state = *state_;
    const auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    state.waits->waitFor("wait", "the time asked for", std::chrono::seconds(static_cast<long>(seconds) + 1),
                         [&] { return Clock::now() >= until; });
}

void EntryRunner::turnMainLoop(std::chrono::milliseconds slice) {
    state_->loop->runUntil([] { return false; }, slice);
}

std::filesystem::path EntryRunner::shot(const std::string& name) {
    return screenShot(*state_->waits, *state_->screens, name);
}

void EntryRunner::sync() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    if (runtimeWasReset()) throw RunFailure("sync", kRuntimeReset);
    const auto primer = runningPrimer();
    if (!primer || !state.watchPrimer()) throw RunFailure("sync", "no primer");
    const int before = state.syncs->finished;
    const auto asked = platform::foundation::Clock::sharedSystem()->now();
    primer->performSync();
    try {
        SyncProgress progress(state.out, state.options.progressInPlace);
        // The primer runs its syncs one at a time in the order asked (the app may have asked for some before
        // this one) and starts the next in the same turn of its queue that ends the last: the one asked for
        // has ended once a sync ended since the ask and the primer, asked on its queue after the ask, runs none.
        waits.waitFor("sync", "the sync's end", kSyncLimit, [&] {
            progress.show(state.syncs->counts());
            return state.syncs->finished > before && state.syncs->syncEnded(asked) &&
                   state.syncs->counts().phase == SyncProgress::Phase::waiting &&
                   primer->primerStatus().kind() != quintarel::PrimingStatus::Kind::InProgress;
        });
    } catch (const RunFailure& failure) {
        // The primer has no way to stop a sync: a Ctrl-C stops only the waiting.
        if (!failure.isInterruption()) throw;
        throw RunFailure::interrupted("sync", "stopped waiting (Ctrl-C); the sync goes on in the app, and the line "
                                              "below says how far it is");
    }
    auto report = state.syncs->report();
    if (!report.starts_with("completed:")) throw RunFailure("sync", report);
    if (const auto notStored = SyncWatch::notStored(state.syncs->holdings().shortfalls); !notStored.empty()) {
        report += "; " + notStored;
    }
    // The home hides its status card while any sync runs (the draft queue's trigger starts one more after
    // a sync): it is waited for as the tour waits for it.
    if (homeShown(screens)) {
        waits.waitFor("sync", "the home's status card", kStepLimit,
                      [&] { return homeStatus(screens) != kNoStatusCard; });
        state.out << "sync: " << report << "; the home says " << homeStatus(screens) << std::endl;
        return;
    }
    state.out << "sync: " << report << std::endl;
}

void EntryRunner::goOffline() {
    auto& state = *state_;
    stopServer();
    signalNetworkChange();
    state.waits->waitFor("offline", "the instance unreachable", kStepLimit, [] { return !instanceReachable(); });
}

void EntryRunner::goOnline() {
    auto& state = *state_;
    startServer();
    signalNetworkChange();
    state.waits->waitFor("online", "the instance reachable", kStepLimit, [] { return instanceReachable(); });
}

void EntryRunner::awaitUploads() {
    auto& state = *state_;
    auto& waits = *state.waits;
    if (runtimeWasReset()) return;
    std::vector<std::string> queued;
    for (const auto& item : draftItems(waits)) queued.push_back(item.id);
    if (!queued.empty()) waitForUploads(waits, queued);
}

std::vector<std::string> EntryRunner::takeUploads() {
    auto& state = *state_;
    const auto edits = state.server.recordEdits();
    std::vector<std::string> uploads;
    for (std::size_t index = state.uploadsTold.value_or(edits.size()); index < edits.size(); ++index) {
        std::string fields;
        if (const auto parsed = platform::foundation::parseJSON(edits[index].fieldsJSON); parsed && parsed->is_object()) {
            for (const auto& [name, value] : parsed->items()) fields += (fields.empty() ? "" : ", ") + name;
        }
        uploads.push_back(edits[index].id + (fields.empty() ? "" : " (" + fields + ")"));
    }
    state.uploadsTold = edits.size();
    return uploads;
}

std::string EntryRunner::edit(const std::string& field, const std::string& value) {
    auto& state = *state_;
    auto& waits = *state.waits;
    return editField(waits, shownRecordPage(waits, *state.screens, "edit"), field, value, "edit");
}

std::string EntryRunner::save() {
    auto& state = *state_;
    auto& waits = *state.waits;
    return saveRecord(waits, shownRecordPage(waits, *state.screens, "save"), "save");
}

std::optional<std::size_t> EntryRunner::pendingDrafts() {
    auto& state = *state_;
    if (runtimeWasReset() || !runningServiceManager()) return std::nullopt;
    return draftItems(*state.waits).size();
}

std::optional<std::string> EntryRunner::draftsLeft() {
    std::optional<std::size_t> drafts;
    try {
        drafts = pendingDrafts();
    } catch (const RunFailure&) {
        // Not known: a Ctrl-C cut the question short, or the draft manager did not answer.
    }
    if (!drafts) return std::nullopt;
    if (*drafts == 0) return "no draft waits on this device";
    return std::to_string(*drafts) + (*drafts == 1 ? " draft waits" : " drafts wait") + " on this device: " +
           (*drafts == 1 ? "it uploads" : "they upload") + " at the next start when the server can be reached";
}

}  // namespace testsupport
