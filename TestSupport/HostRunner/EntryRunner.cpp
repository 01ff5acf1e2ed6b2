#include "TestSupport/HostRunner/EntryRunner.h"

#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/TabBarController.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "TestSupport/HostRunner/CountedText.h"
#include "TestSupport/HostRunner/DumpReading.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunLog.h"
#include "TestSupport/HostRunner/RunStart.h"
#include "TestSupport/HostRunner/RunnerPictures.h"
#include "TestSupport/HostRunner/RunnerState.h"
#include "TestSupport/HostRunner/ShownFailure.h"
#include "TestSupport/HostRunner/TourFolders.h"
#include "TestSupport/HostRunner/WindowReadings.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"

#include <algorithm>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using outside::quorvanesdk::QVApplication;

}  // namespace

EntryRunner::EntryRunner(Options options, std::ostream& output)
    : state_(std::make_unique<RunnerState>(std::move(options), output)) {}

EntryRunner::~EntryRunner() {
    auto& state = *state_;
    if (!state.dataRoot.empty()) writeHostLog(state.options.runFolder, state.secrets());
    state.stepWaits.during("stop", "the server and the application to stop", kStepLimit, [&] {
        state.server.stop();
        if (state.loop) {
            QVApplication::shared().terminate();
            state.loop->runUntil([] { return platform::dispatch::MainQueue::pendingCount() == 0; },
                                 std::chrono::seconds(5));
        }
    });
    clearServerTrust();
}

void EntryRunner::startUp() {
    auto& state = *state_;
    try {
        const auto root = prepareDataRoot(state.options);
        state.dataRoot = root.folder;
        state.summary.warm = root.warm;
    } catch (const std::exception& error) {
        throw RunFailure("data root", error.what());
    }
    state.out << "run folder: " << state.options.runFolder.string() << " (logs in logs/)" << std::endl;
    state.loop.emplace();
    startDemoServer(state.server, state.options, state.summary.warm, state.out);
    startTour();
    // Step 1's clock runs from the launch: its line's login, boot, tab and the rest add up to its time.
    state.output.begin(1, "first tab");
    state.launched = platform::foundation::Clock::sharedSystem()->now();
    state.screens = launch(state.server);
    state.waits.emplace(*state.loop, *state.screens, state.output, state.stepWaits);
    const auto user = signIn(*state.waits, *state.screens, state.server);
    state.token = user.token;
    state.refreshToken = user.refreshToken;
    const long login = TourOutput::hundredths(state.output.elapsed());
    state.out << "data root: " << state.dataRoot.string() << " (" << (state.summary.warm ? "warm" : "cold") << ")"
              << std::endl;

    const auto deadline = Clock::now() + kTabLimit;
    const auto left = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()),
                        std::chrono::seconds(1));
    };
    try {
        state.waits->waitFor("first tab screen (boot)", "the primer and the shell's tabs", left(),
                             [&] { return state.watchPrimer() && hasTabs(*state.screens); });
    } catch (const RunFailure& failure) {
        // A kept data root holds what an earlier run downloaded and stored: the failure says what to do of it.
        if (!failure.isShownByTheApp() || !state.summary.warm) throw;
        const auto advice = adviceOnAKeptDataRoot(failure.what());
        if (advice.empty()) throw;
        throw RunFailure::shownByTheApp(failure.step(), std::string(failure.what()) + "; " + advice);
    }
    state.tabsShown = platform::foundation::Clock::sharedSystem()->now();
    const long booted = TourOutput::hundredths(state.output.elapsed());
    // The tab: its screen shown with the home's rows named. Not an idle main queue: the first sync keeps it
    // busy meanwhile, which is the sync's time, not the tab's.
    state.waits->waitFor("first tab screen (tab)", "the selected tab's screen with the home's rows named", left(),
                         [&] { return state.screens->selectedScreenShown() && homeRowsNamed(state.screens->dump()); });
    const long tabbed = TourOutput::hundredths(state.output.elapsed());
    state.waits->waitFor(
        "first tab screen (icons)", "the home's object icons loaded, the main queue idle", left(), [&] {
            return platform::dispatch::MainQueue::pendingCount() == 0 && !remoteImageLoading(state.screens->dump());
        });
    // The home hides its status card while a sync runs: once the first sync has ended, the card it shows
    // then is waited for (it follows the sync's end, and the end of a sync the app starts after it).
    if (state.syncs->syncEnded(state.launched)) {
        state.waits->waitFor("first tab screen (status)", "the home's status card after the first sync", left(),
                             [&] { return homeStatus(*state.screens) != kNoStatusCard; });
    }
    testsupport::shot(*state.waits, *state.screens, "first-tab");
    const auto dump = state.screens->dump();
    state.summary.loginSeconds = static_cast<double>(login) / 100;
    state.summary.bootSeconds = static_cast<double>(booted - login) / 100;
    state.summary.tabSeconds = static_cast<double>(tabbed - booted) / 100;
    // As pictured: no main loop turn since, so the home shows what it showed then; whether the first sync has
    // ended is read as the line is written (it may have ended since the look before the picture).
    auto status = homeStatus(*state.screens);
    if (status == kNoStatusCard) {
        status += state.syncs->syncEnded(state.launched) ? " while the first sync ran" : " while the first sync runs";
    }
    state.output.end([&](double seconds) {
        const long rest = std::max(0L, TourOutput::hundredths(seconds) - tabbed);
        return screenTitle(*state.screens) + ", " + status + ", " +
               counted(occurrences(dump, kObjectRow), "object type", "object types") + "; login " +
               TourOutput::secondsText(login) + ", boot " + TourOutput::secondsText(booted - login) + ", tab " +
               TourOutput::secondsText(tabbed - booted) + ", its icons and picture " + TourOutput::secondsText(rest);
    });
}

void EntryRunner::startTour() {
    auto& state = *state_;
    const bool session = state.options.session;
    try {
        state.output.open(session ? TourOutput::sessionFolders() : newTourFolders(state.options.runFolder));
    } catch (const std::exception& error) {
        throw RunFailure("pictures", error.what());
    }
    state.out << (session ? "session: " : "tour: ") << state.output.foldersText()
              << (session ? "" : ", which screens/ and dumps/ name once the tour is whole") << std::endl;
}

void EntryRunner::stopServer() {
    // The test server's shutdown is the harness's work, no stall of the program's.
    if (state_->probe) {
        state_->probe->ignore([&] { state_->server.stop(); });
    } else {
        state_->server.stop();
    }
}

void EntryRunner::startServer() {
    auto& state = *state_;
    if (state.server.isRunning()) return;
    try {
        state.server.start();
    } catch (const std::exception& error) {
        throw RunFailure("server", error.what());
    }
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(state.server.certificateAuthorityPEM());
}

void EntryRunner::reload() {
    auto& state = *state_;
    auto& screens = *state.screens;
    const auto before = screens.tabBar();
    tarvelle::ApplicationContainer::shared().reloadApplication();
    state.waits->waitFor("reload", "the rebuilt application's tabs and selected screen, with the main queue idle",
                         kTabLimit, [&] {
                             const auto tabs = screens.tabBar();
                             return tabs && tabs != before && !tabs->viewControllers().empty() &&
                                    screens.selectedScreenShown() && platform::dispatch::MainQueue::pendingCount() == 0;
                         });
    // The rebuilt application's primer, whose sync the short line and `sync` follow from now on.
    state.watchPrimer();
}

std::vector<std::string> EntryRunner::logTail(std::size_t count) const {
    return hostLogTail(count, state_->secrets());
}

std::optional<std::string> EntryRunner::errorScreen() const {
    if (!state_->screens) return std::nullopt;
    return state_->screens->dump();
}

std::string EntryRunner::tourPlace() const { return state_->output.place(); }

WindowScreens& EntryRunner::screens() { return *state_->screens; }

PlatformServer& EntryRunner::server() { return state_->server; }

}  // namespace testsupport
