#include "TestSupport/HostRunner/RunnerState.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Window.h"
#include "TestSupport/HostRunner/DumpReading.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/SyncProgress.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// The host's Clear caches resets the runtime without rebuilding the application: its services are gone.
constexpr const char* kRuntimeReset = "the runtime was reset by Clear caches; `reload` starts it again";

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
    const auto titles = state.screens->tabTitles();
    const auto tabs = state.screens->tabBar();
    std::string line = "shown: ";
    if (tabs && tabs->selectedIndex() < titles.size()) line += "tab " + titles[tabs->selectedIndex()] + ", ";
    const auto title = state.screenTitle();
    line += "screen \"" + title + "\"";
    const auto& window = state.screens->window();
    if (const auto top = window->topPresentedController(); top && top != window->rootViewController()) {
        line += ", presented " + presentedName(top);
    }
    line += std::string("; server ") + (state.server.isRunning() ? "running" : "stopped") + ", " +
            (State::reachable() ? "online" : "offline");
    if (state.runtimeReset()) return line + "; " + kRuntimeReset;
    try {
        line += "; drafts " + std::to_string(state.draftItems().size());
    } catch (const RunFailure& failure) {
        if (failure.isInterruption()) throw;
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
    state_->waitForScreen("tab");
}

void EntryRunner::tap(const std::string& target) {
    auto& state = *state_;
    // A home still loading (just rebuilt) gets its rows, as a person waits for them.
    if (state.homeShownWithoutRows()) {
        state.waitFor("tap", "the home's object rows, named", kStepLimit,
                      [&] { return homeRowsNamed(state.screens->dump()); });
    }
    onScreens("tap", [&] { state.screens->tap(target); });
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
    state.waitFor("wait", "the time asked for", std::chrono::seconds(static_cast<long>(seconds) + 1),
                  [&] { return Clock::now() >= until; });
}

std::filesystem::path EntryRunner::shot(const std::string& name) { return state_->screenShot(name); }

void EntryRunner::sync() {
    auto& state = *state_;
    if (state.runtimeReset()) throw RunFailure("sync", kRuntimeReset);
    const auto primer = state.primer();
    if (!primer || !state.watchPrimer()) throw RunFailure("sync", "no primer");
    const int before = state.syncs->finished;
    const auto asked = platform::foundation::Clock::sharedSystem()->now();
    primer->performSync();
    {
        SyncProgress progress(state.out, state.options.progressInPlace);
        state.waitFor("sync", "the sync's end", kSyncLimit, [&] {
            progress.show(primer->progressStatus()->objects.get());
            return state.syncs->finished > before && state.syncs->syncEnded(asked);
        });
    }
    const auto report = state.syncReport(*primer);
    if (!report.starts_with("completed:")) throw RunFailure("sync", report);
    state.out << "sync: " << report << std::endl;
}

void EntryRunner::goOffline() {
    auto& state = *state_;
    stopServer();
    signalNetworkChange();
    state.waitFor("offline", "the instance unreachable", kStepLimit, [] { return !State::reachable(); });
}

void EntryRunner::goOnline() {
    auto& state = *state_;
    startServer();
    signalNetworkChange();
    state.waitFor("online", "the instance reachable", kStepLimit, [] { return State::reachable(); });
}

void EntryRunner::awaitUploads() {
    auto& state = *state_;
    if (state.runtimeReset()) return;
    std::vector<std::string> queued;
    for (const auto& item : state.draftItems()) queued.push_back(item.id);
    if (!queued.empty()) state.waitForUploads(queued);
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
    return state.editField(state.shownRecordPage("edit"), field, value, "edit");
}

std::string EntryRunner::save() {
    auto& state = *state_;
    return state.saveRecord(state.shownRecordPage("save"), "save");
}

std::optional<std::size_t> EntryRunner::pendingDrafts() {
    auto& state = *state_;
    if (state.runtimeReset() || !state.serviceManager()) return std::nullopt;
    return state.draftItems().size();
}

}  // namespace testsupport
