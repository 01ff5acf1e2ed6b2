#include "TestSupport/HostRunner/RunnerState.h"

#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Window.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Tarvelle/Sources/AppDelegate.h"
#include "Tarvelle/Sources/ApplicationClasses.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/SceneDelegate.h"
#include "Tarvelle/Sources/ShellApplication.h"
#include "TestSupport/HostRunner/DumpReading.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/PlatformServer/TestUser.h"
#include "Wendrith/Classes/WendrithApplication.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using outside::quorvanesdk::QVApplication;

constexpr const char* kRedacted = "<redacted>";
// How long the queue may take to upload the drafts once the connection is back.
constexpr std::chrono::seconds kUploadLimit{60};

void makePrivateFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

std::optional<int> readPort(const std::filesystem::path& file) {
    std::ifstream in(file);
    int port = 0;
    if (in >> port && port > 0 && port < 65536) return port;
    return std::nullopt;
}

}  // namespace

void signalNetworkChange() { g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", TRUE); }

EntryRunner::State::State(Options givenOptions, std::ostream& output)
    : options(std::move(givenOptions)),
      output(output, options.runFolder,
             options.session ? TourOutput::sessionFolders() : TourOutput::tourFolders(), options.verbose),
      out(output),
      waits(options.interrupted, options.deadline) {}

void EntryRunner::State::waitFor(const std::string& step, const std::string& what, std::chrono::seconds limit,
                                 const std::function<bool()>& done) {
    waits.wait(*loop, step, what, limit, done);
}

void EntryRunner::State::waitFor(const std::string& what, std::chrono::seconds limit,
                                 const std::function<bool()>& done) {
    waitFor(output.stepName(), what, limit, done);
}

void EntryRunner::State::waitForScreen(const std::string& step) {
    waitFor(step, "the selected tab's screen, shown with the main queue idle", kStepLimit,
            [&] { return screens->selectedScreenShown() && platform::dispatch::MainQueue::pendingCount() == 0; });
}

void EntryRunner::State::waitForTarget(const std::string& step, const std::string& target) {
    waitFor(step, "\"" + target + "\" on the screen", kStepLimit, [&] {
        try {
            return screens->contains(target);
        } catch (const std::exception&) {
            return false;
        }
    });
}

void EntryRunner::State::waitForIdle() {
    waitFor("the main queue idle", kStepLimit, [] { return platform::dispatch::MainQueue::pendingCount() == 0; });
}

std::string EntryRunner::State::redact(std::string text) const {
    for (const auto& secret : {token, refreshToken}) {
        if (secret.empty()) continue;
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
            text.replace(at, secret.size(), kRedacted);
        }
    }
    return text;
}

void EntryRunner::State::prepareDataRoot() {
    makePrivateFolder(options.runFolder);
    dataRoot = options.runFolder / "data";
    if (options.fresh) {
        std::filesystem::remove_all(dataRoot);
        std::filesystem::remove_all(options.runFolder / "server");
    }
    makePrivateFolder(dataRoot);
    makePrivateFolder(options.runFolder / output.folders().pictures);
    makePrivateFolder(options.runFolder / "server");
    summary.warm = !std::filesystem::is_empty(dataRoot);
    platform::foundation::ApplicationData::setRoot(dataRoot);
}

void EntryRunner::State::startDemoServer() {
    const auto portFile = options.runFolder / "port";
    const auto keptPort = readPort(portFile);
    if (keptPort) server.setPreferredPort(*keptPort);
    try {
        startDemoMode(server, options.recordsPerType, options.runFolder / "server" / "record-edits.jsonl");
    } catch (const std::exception& error) {
        throw RunFailure("server", error.what());
    }
    if (keptPort && server.port() != *keptPort) {
        // The kept data root's caches belong to the instance URL of the kept port: on another port the app
        // cannot start, and that port written down would fail every later run the same way.
        if (summary.warm) {
            server.stop();
            throw RunFailure("server", "the run folder's port " + std::to_string(*keptPort) + " (kept in " +
                                           portFile.string() +
                                           ": the data root's caches belong to its server) is held by another "
                                           "program; stop that program and run again, or start cold on another "
                                           "port with --fresh");
        }
        out << "server: the run folder's port " << *keptPort << " is held by another program; this cold run takes port "
            << server.port() << " and keeps it" << std::endl;
    }
    server.setPreferredPort(server.port());  // a restart keeps the instance URL
    std::ofstream(portFile) << server.port() << "\n";
    if (options.serverStarted) options.serverStarted(server);
    out << "server: " << server.baseURL() << " (demo mode, " << options.recordsPerType << " records a type)"
        << std::endl;
}

void EntryRunner::State::launch() {
    // An earlier run in this process left its scene connected: its delegate would answer this run's
    // sign-out by showing the login in that run's window.
    QVApplication::shared().disconnectScenes();
    ::unsetenv(tarvelle::SceneDelegate::kTestRunEnvironmentKey);
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
    outside::quorvanesdk::QVSDKAuthHelper::logout();
    platform::foundation::Bundle::setMain(tarvelle::mainBundleFolder());
    tarvelle::registerLibraryBundles();
    tarvelle::registerApplicationClasses();
    try {
        QVApplication::shared().launch(tarvelle::AppDelegate::kClassName);
    } catch (const std::exception& error) {
        throw RunFailure("launch", error.what());
    }
    const auto& scenes = QVApplication::shared().connectedScenes();
    if (scenes.empty()) throw RunFailure("launch", "no window scene");
    const auto delegate = std::dynamic_pointer_cast<tarvelle::SceneDelegate>(scenes.front()->delegate);
    if (!delegate || !delegate->window) throw RunFailure("launch", "no window");
    screens = std::make_unique<WindowScreens>(delegate->window);
}

void EntryRunner::State::signIn() {
    const auto& window = screens->window();
    std::shared_ptr<platform::declarative::HostingController> login;
    waitFor("login", "the login screen as the window's root", kStepLimit, [&] {
        login = std::dynamic_pointer_cast<platform::declarative::HostingController>(window->rootViewController());
        return login != nullptr;
    });
    platform::foundation::ManualClock clock;  // typing and tapping start no timer
    platform::declarative::Driver driver(login->host(), clock);
    driver.replaceText(driver.find("login.server"), server.baseURL());
    driver.type(driver.find("login.username"), testuser::kUserName);
    driver.type(driver.find("login.password"), testuser::kPassword);
    driver.tap(driver.find("login.submit"));
    waitFor("login", "the signed-in user", kStepLimit,
            [&] { return outside::quorvanesdk::QVUserAccountManager::shared().currentUser() != nullptr; });
    const auto user = outside::quorvanesdk::QVUserAccountManager::shared().currentUser();
    token = user->credentials()->accessToken().value_or("");
    refreshToken = user->credentials()->refreshToken().value_or("");
}

std::shared_ptr<wendrith::WendrithApplication> EntryRunner::State::shell() const {
    const auto application =
        std::dynamic_pointer_cast<tarvelle::ShellApplication>(tarvelle::ApplicationContainer::shared().wendrithApp());
    return application ? application->wendrithApplication() : nullptr;
}

bool EntryRunner::State::hasTabs() const {
    const auto tabs = screens->tabBar();
    return tabs && !tabs->viewControllers().empty();
}

std::shared_ptr<quintarel::QuintarelPrimer> EntryRunner::State::primer() const {
    const auto application = tarvelle::ApplicationContainer::shared().wendrithApp();
    return application ? std::dynamic_pointer_cast<quintarel::QuintarelPrimer>(
                             application->getService(quintarel::QuintarelPrimer::serviceIdentifier()))
                       : nullptr;
}

bool EntryRunner::State::watchPrimer() {
    const auto current = primer();
    if (!current) return false;
    if (watchedPrimer.lock() != current) {
        syncs = std::make_shared<SyncWatch>();
        current->addListener(syncs);
        // Read on the primer's queue after the listener was added there: with the changes told of since,
        // the watch misses none.
        syncs->seed(current->primerStatus());
        watchedPrimer = current;
    }
    return true;
}

std::shared_ptr<gallowin::GallowinManager> EntryRunner::State::serviceManager() const {
    const auto application = tarvelle::ApplicationContainer::shared().wendrithApp();
    return application
               ? std::dynamic_pointer_cast<gallowin::GallowinManager>(application->getService({"GallowinManager", 1}))
               : nullptr;
}

std::vector<dastrel::DraftQueueItem> EntryRunner::State::draftItems() {
    const auto manager = serviceManager();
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

void SyncWatch::statusUpdated(const std::shared_ptr<quintarel::PrimingProgressStatus>& progress) {
    auto overall = progress->overallStatus.get();
    std::lock_guard lock(mutex_);
    status_ = std::move(overall);
}

void SyncWatch::seed(const quintarel::PrimingStatus& status) {
    std::lock_guard lock(mutex_);
    if (!status_) status_ = status;
}

quintarel::PrimingStatus SyncWatch::status() const {
    std::lock_guard lock(mutex_);
    return status_ ? *status_ : quintarel::PrimingStatus::neverPrimed();
}

bool SyncWatch::syncEnded(platform::foundation::Date since) const {
    const auto status = this->status();
    return status.kind() == quintarel::PrimingStatus::Kind::Error ||
           (status.kind() == quintarel::PrimingStatus::Kind::Completed && status.lastUpdated() >= since);
}

std::string EntryRunner::State::syncReport(const quintarel::QuintarelPrimer& primer) const {
    const auto status = syncs->status();
    if (status.kind() == quintarel::PrimingStatus::Kind::Error && status.errorValue()) {
        return "error: " + status.errorValue()->description();
    }
    std::string report = status.kind() == quintarel::PrimingStatus::Kind::Completed ? "completed:" : "not completed:";
    std::string separator = " ";
    long records = 0;
    const auto primed = primer.primedRecords()->records.get();
    for (const auto& [type, entry] : primer.progressStatus()->objects.get()) {
        const auto found = primed.find(type);
        const auto stored = found == primed.end() ? 0L : static_cast<long>(found->second.size());
        report += separator + type + " " + std::to_string(stored) + "/" + std::to_string(entry->totalRecords.get());
        records += stored;
        separator = ", ";
    }
    return report + " (" + std::to_string(records) + " records)";
}

std::size_t EntryRunner::State::tabIndex(const std::string& title) const {
    const auto titles = screens->tabTitles();
    for (std::size_t index = 0; index < titles.size(); ++index) {
        if (titles[index] == title) return index;
    }
    throw RunFailure("tab", "no tab \"" + title + "\"");
}

std::string EntryRunner::State::screenTitle() const {
    const auto screen = screens->selectedScreen();
    return screen ? screen->navigationItem().title.value_or(screen->title().value_or("")) : "";
}

void EntryRunner::State::waitForConnectivity(const std::string& status) {
    signalNetworkChange();
    showHome(output.stepName());
    waitFor("the home's status \"" + status + "\"", kStepLimit, [&] { return homeStatus() == status; });
}

bool EntryRunner::State::runtimeReset() const {
    return tarvelle::ApplicationContainer::shared().wendrithApp() && !primer() && !serviceManager();
}

bool EntryRunner::State::reachable() {
    return outside::quorvanesdk::QVSDKReachability::reachabilityForInternetConnection()->currentReachabilityStatus() !=
           outside::quorvanesdk::QVSDKNetworkStatus::notReachable;
}

void EntryRunner::State::waitForUploads(const std::vector<std::string>& ids) {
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

void EntryRunner::State::writeLog() const {
    if (dataRoot.empty()) return;
    std::string text;
    for (const auto& component : outside::quorvanesdk::QVSDKLogger::components()) {
        for (const auto& entry : outside::quorvanesdk::QVSDKLogger::shared(component)->entries()) {
            text += component + " " + redact(entry.message) + "\n";
        }
    }
    try {
        platform::security::writePrivateFileAtomically(options.runFolder / "logs" / "host.log", text,
                                                       platform::security::Durability::deferred);
    } catch (const std::exception&) {
        // No log file: the run's outcome stands without it.
    }
}

std::string EntryRunner::State::homeStatus() const {
    return textOf(screens->dump(), "connection_status")
        .value_or(screens->contains("\"Offline\"") ? "Offline" : "no status card");
}

}  // namespace testsupport
