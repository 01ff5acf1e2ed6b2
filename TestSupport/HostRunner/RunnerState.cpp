#include "TestSupport/HostRunner/RunnerState.h"

#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/TabBarController.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "TestSupport/HostRunner/DumpReading.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunnerNavigation.h"
#include "TestSupport/HostRunner/RunningApplication.h"
#include "TestSupport/HostRunner/ShownFailure.h"
#include "TestSupport/HostRunner/TourFolders.h"

#include <algorithm>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// How long the queue may take to upload the drafts once the connection is back.
constexpr std::chrono::seconds kUploadLimit{60};

}  // namespace

RunnerState::RunnerState(Options givenOptions, std::ostream& output)
    : options(std::move(givenOptions)),
      output(output, options.runFolder,
             options.session ? TourOutput::sessionFolders() : newTourFolders(options.runFolder), options.verbose),
      out(output),
      waits(options.interrupted, options.deadline) {
    waits.endOnFailureShown([this] { return screens ? shownFailure(*screens) : std::nullopt; });
}

void RunnerState::waitFor(const std::string& step, const std::string& what, std::chrono::seconds limit,
                                 const std::function<bool()>& done) {
    waits.wait(*loop, step, what, limit, done);
}

void RunnerState::waitFor(const std::string& what, std::chrono::seconds limit,
                                 const std::function<bool()>& done) {
    waitFor(output.stepName(), what, limit, done);
}

void RunnerState::waitForScreen(const std::string& step) {
    waitFor(step, "the selected tab's screen, shown with the main queue idle", kStepLimit,
            [&] { return screens->selectedScreenShown() && platform::dispatch::MainQueue::pendingCount() == 0; });
}

void RunnerState::waitForTarget(const std::string& step, const std::string& target) {
    waitFor(step, "\"" + target + "\" on the screen", kStepLimit, [&] {
        try {
            return screens->contains(target);
        } catch (const std::exception&) {
            return false;
        }
    });
}

void RunnerState::waitForIdle() {
    waitFor("the main queue idle", kStepLimit, [] { return platform::dispatch::MainQueue::pendingCount() == 0; });
}

bool RunnerState::watchPrimer() {
    const auto current = runningPrimer();
    if (!current) return false;
    if (watchedPrimer.lock() != current) {
        syncs = std::make_shared<SyncWatch>(current->progressStatus(), current->primedRecords());
        current->addListener(syncs);
        // Read on the primer's queue after the listener was added there: with the changes told of since,
        // the watch misses none.
        syncs->seed(current->primerStatus());
        watchedPrimer = current;
    }
    return true;
}

std::vector<dastrel::DraftQueueItem> RunnerState::draftItems() {
    const auto manager = runningServiceManager();
    if (!manager) throw RunFailure(output.stepName(), "no service manager");
    auto answer = std::make_shared<std::optional<platform::foundation::Result<dastrel::DraftManagerState>>>();
    manager->requestDraftManager(
        [answer](std::shared_ptr<dastrel::DraftManagerProtocol> drafts, platform::foundation::ErrorPtr error) {
            if (!drafts) {
                platform::dispatch::DispatchQueue::main()->async([answer, error] {
                    *answer = platform::foundation::Result<dastrel::DraftManagerState>::failure(error);
                });
                return;
            }
            drafts->getQueue([answer](platform::foundation::Result<dastrel::DraftManagerState> result) {
                platform::dispatch::DispatchQueue::main()->async(
                    [answer, result = std::move(result)] { *answer = result; });
            });
        });
    waitFor("the draft queue", kStepLimit, [&] { return answer->has_value(); });
    if ((*answer)->isFailure()) {
        const auto& error = (*answer)->error();
        throw RunFailure(output.stepName(), "no draft queue: " + (error ? error->description() : "no draft manager"));
    }
    return (*answer)->value().items;
}

void RunnerState::waitForUploads(const std::vector<std::string>& ids) {
    const auto deadline = Clock::now() + kUploadLimit;
    for (;;) {
        const auto items = draftItems();
        const bool pending = std::any_of(items.begin(), items.end(), [&](const auto& item) {
            return std::find(ids.begin(), ids.end(), item.id) != ids.end();
        });
        if (!pending) return;
        if (Clock::now() > deadline) {
            throw RunFailure(output.stepName(),
                             "the drafts were not uploaded within " + std::to_string(kUploadLimit.count()) + " s");
        }
        waitFor("a moment for the uploads", kStepLimit,
                [until = Clock::now() + std::chrono::milliseconds(200)] { return Clock::now() >= until; });
    }
}

void RunnerState::waitForConnectivity(const std::string& status) {
    signalNetworkChange();
    showHome(*this, output.stepName());
    waitFor("the home's status \"" + status + "\"", kStepLimit, [&] { return homeStatus() == status; });
}

bool RunnerState::hasTabs() const {
    const auto tabs = screens->tabBar();
    return tabs && !tabs->viewControllers().empty();
}

std::size_t RunnerState::tabIndex(const std::string& title) const {
    const auto titles = screens->tabTitles();
    for (std::size_t index = 0; index < titles.size(); ++index) {
        if (titles[index] == title) return index;
    }
    throw RunFailure("tab", "no tab \"" + title + "\"");
}

std::string RunnerState::screenTitle() const {
    const auto screen = screens->selectedScreen();
    return screen ? screen->navigationItem().title.value_or(screen->title().value_or("")) : "";
}

std::string RunnerState::homeStatus() const {
    return textOf(screens->dump(), "connection_status")
        .value_or(screens->contains("\"Offline\"") ? "Offline" : kNoStatusCard);
}

}  // namespace testsupport
