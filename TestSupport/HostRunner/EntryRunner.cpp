#include "TestSupport/HostRunner/EntryRunner.h"

#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Container/HybridViewController.h"
#include "Nolvaren/Classes/Domain/Nolvaren.h"
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Tarvelle/Sources/AppDelegate.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationClasses.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/SceneDelegate.h"
#include "Tarvelle/Sources/ShellApplication.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunSummary.h"
#include "TestSupport/HostRunner/StallProbe.h"
#include "TestSupport/HostRunner/WindowScreens.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"
#include "TestSupport/PlatformServer/TestUser.h"
#include "Wendrith/Classes/WendrithApplication.h"
#include "Wendrith/Classes/WendrithServiceProvider.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <optional>
#include <regex>
#include <sstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using outside::quorvanesdk::QVApplication;

constexpr const char* kRedacted = "<redacted>";
constexpr const char* kBootComplete = "VSDK BOOTSTRAP COMPLETE";
constexpr const char* kOfflineTab = "Offline";
constexpr const char* kRecordsTab = "Records";
constexpr std::chrono::milliseconds kWaitSlice{50};
constexpr std::chrono::seconds kStepLimit{30};
constexpr std::chrono::seconds kTelemetryLimit{60};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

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

std::string seconds(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << value << "s";
    return text.str();
}

bool logged(const std::string& text) {
    for (const auto& entry : tarvelle::AppLogger::logger()->entries()) {
        if (entry.message.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::string EntrySummary::line() const {
    std::ostringstream text;
    text << "summary: run=" << (warm ? "warm" : "cold") << " login=" << seconds(loginSeconds)
         << " services=" << seconds(servicesSeconds) << " boot=" << seconds(bootSeconds)
         << " wiring=" << seconds(wiringSeconds) << " tab=" << seconds(tabSeconds) << " sync=" << seconds(syncSeconds)
         << " offline=" << seconds(offlineSeconds) << " lists=" << seconds(listsSeconds)
         << " stall=" << seconds(longestStallSeconds) << " services=" << services << " plugins=" << plugins
         << " tabs=" << tabs << " uploads=" << uploads << " records=" << recordsPerType << "/type"
         << " peakRSS=" << peakRSSKilobytes / 1024 << "MB";
    return text.str();
}

struct EntryRunner::State {
    Options options;
    std::ostream& out;
    std::filesystem::path dataRoot;
    std::string token;
    std::string refreshToken;
    PlatformServer server;
    std::optional<platform::web::MainLoop> loop;
    std::unique_ptr<WindowScreens> screens;
    EntrySummary summary;
    int shots = 0;
    // Watches the main thread during the tour.
    StallProbe* probe = nullptr;

    State(Options givenOptions, std::ostream& output) : options(std::move(givenOptions)), out(output) {}

    // Runs the main loop until `done` holds; fails `step` after `limit` or on an interruption.
    void waitFor(const std::string& step, std::chrono::seconds limit, const std::function<bool()>& done) {
        const auto deadline = Clock::now() + limit;
        const auto interrupted = [&] { return options.interrupted && options.interrupted(); };
        while (interrupted() || !loop->runUntil(done, kWaitSlice)) {
            if (interrupted()) throw RunFailure::interrupted(step);
            if (Clock::now() > deadline) {
                throw RunFailure(step, "no answer within " + std::to_string(limit.count()) + " s");
            }
        }
    }

    // Waits until the selected tab's screen is shown and the main queue is idle.
    void waitForScreen(const std::string& step) {
        waitFor(step, kStepLimit, [&] {
            return screens->selectedScreenShown() && platform::dispatch::MainQueue::pendingCount() == 0;
        });
    }

    // Waits until `target` is on screen.
    void waitForTarget(const std::string& step, const std::string& target) {
        waitFor(step, kStepLimit, [&] {
            try {
                return screens->contains(target);
            } catch (const std::exception&) {
                return false;
            }
        });
    }

    std::string redact(std::string text) const {
        for (const auto& secret : {token, refreshToken}) {
            if (secret.empty()) continue;
            for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
                text.replace(at, secret.size(), kRedacted);
            }
        }
        return text;
    }

    void prepareDataRoot() {
        makePrivateFolder(options.runFolder);
        dataRoot = options.runFolder / "data";
        if (options.fresh) std::filesystem::remove_all(dataRoot);
        makePrivateFolder(dataRoot);
        makePrivateFolder(options.runFolder / "screens");
        summary.warm = !std::filesystem::is_empty(dataRoot);
        platform::foundation::ApplicationData::setRoot(dataRoot);
    }

    void startDemoServer() {
        const auto portFile = options.runFolder / "port";
        if (const auto port = readPort(portFile)) server.setPreferredPort(*port);
        try {
            startDemoMode(server, options.recordsPerType);
        } catch (const std::exception& error) {
            throw RunFailure("server", error.what());
        }
        serveViewQuickActions();
        server.setPreferredPort(server.port());  // a restart keeps the instance URL
        std::ofstream(portFile) << server.port() << "\n";
        if (options.serverStarted) options.serverStarted(server);
        out << "server: " << server.baseURL() << std::endl;
    }

    // The offline records are primed through each type's "<type>.view" quick action, as an administrator
    // sets them up; the fixture's actions gain one.
    void serveViewQuickActions() {
        const auto folder = server.fixturesFolder() / "QuickActions";
        server.on("GET", std::regex(R"(/services/data/v\d+\.\d+/kobjects/(\w+)/quickActions)"),
                  [folder](const RecordedRequest& request) {
                      const auto object = request.decodedMatch(1);
                      auto answer = platform::foundation::JSON::parse(loadJSONTemplate(
                          folder / "kobjectQuickActions.json", {{"object", object}, {"baseURL", baseURLOf(request)}}));
                      answer.push_back(
                          {{"label", "View"}, {"name", object + ".view"}, {"type", "VelmoraWebComponent"}});
                      return ServerResponse::json(answer.dump());
                  });
        const auto fixture = folder / "platformActions.json";
        server.on("GET", std::regex(R"(/services/data/v\d+\.\d+/query/?)"), [fixture](const RecordedRequest& request) {
            const auto query = request.queryValue("q").value_or("");
            static const std::regex kSource(R"(SourceEntity\s*=\s*'(\w+)')", std::regex::icase);
            std::smatch match;
            if (query.find("PlatformAction") == std::string::npos || !std::regex_search(query, match, kSource)) {
                return ServerResponse::json(R"({"totalSize":0,"done":true,"records":[]})");
            }
            const std::string object = match[1].str();
            auto answer = platform::foundation::JSON::parse(
                loadJSONTemplate(fixture, {{"object", object}, {"baseURL", baseURLOf(request)}}));
            answer["records"].push_back({{"ActionListContext", "Record"}, {"ApiName", object + ".view"},
                                         {"Id", "0JV000000000099"}, {"Label", "View"},
                                         {"Subtype", "VelmoraWebComponent"}, {"Type", "QuickAction"}});
            answer["totalSize"] = answer["records"].size();
            return ServerResponse::json(answer.dump());
        });
    }

    // The program's entry, in-process: its bundle and classes, then the application's launch. An account
    // kept by an earlier run holds tokens of an earlier server, so it is signed out first.
    void launch() {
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

    // Types the server URL, user and password into the SDK's login screen and signs in.
    void signIn() {
        const auto& window = screens->window();
        std::shared_ptr<platform::declarative::HostingController> login;
        waitFor("login", kStepLimit, [&] {
            login = std::dynamic_pointer_cast<platform::declarative::HostingController>(window->rootViewController());
            return login != nullptr;
        });
        platform::foundation::ManualClock clock;  // typing and tapping start no timer
        platform::declarative::Driver driver(login->host(), clock);
        driver.replaceText(driver.find("login.server"), server.baseURL());
        driver.type(driver.find("login.username"), testuser::kUserName);
        driver.type(driver.find("login.password"), testuser::kPassword);
        driver.tap(driver.find("login.submit"));
        waitFor("login", kStepLimit,
                [&] { return outside::quorvanesdk::QVUserAccountManager::shared().currentUser() != nullptr; });
        const auto user = outside::quorvanesdk::QVUserAccountManager::shared().currentUser();
        token = user->credentials()->accessToken().value_or("");
        refreshToken = user->credentials()->refreshToken().value_or("");
    }

    std::shared_ptr<wendrith::WendrithApplication> shell() const {
        const auto application =
            std::dynamic_pointer_cast<tarvelle::ShellApplication>(tarvelle::ApplicationContainer::shared().wendrithApp());
        return application ? application->wendrithApplication() : nullptr;
    }

    bool hasTabs() const {
        const auto tabs = screens->tabBar();
        return tabs && !tabs->viewControllers().empty();
    }

    // Waits for the start-up's steps in turn, timing each; the whole start has kTabLimit.
    void waitForFirstTab(Clock::time_point start) {
        const auto deadline = Clock::now() + kTabLimit;
        const auto step = [&](const std::string& name, double& into, const std::function<bool()>& done) {
            const auto begin = Clock::now();
            const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - begin);
            waitFor("first tab screen (" + name + ")", std::max(left, std::chrono::seconds(1)), done);
            into = secondsSince(begin);
        };
        step("services", summary.servicesSeconds, [&] {
            const auto application = tarvelle::ApplicationContainer::shared().wendrithApp();
            return application && application->getService({"GallowinManager", 1}) != nullptr;
        });
        step("boot", summary.bootSeconds, [&] { return logged(kBootComplete) || hasTabs(); });
        step("wiring", summary.wiringSeconds, [&] { return hasTabs(); });
        step("first tab", summary.tabSeconds, [&] {
            return screens->selectedScreenShown() && platform::dispatch::MainQueue::pendingCount() == 0;
        });
        out << "started in " << seconds(secondsSince(start)) << ": login " << seconds(summary.loginSeconds)
            << ", services " << seconds(summary.servicesSeconds) << ", boot " << seconds(summary.bootSeconds)
            << ", wiring " << seconds(summary.wiringSeconds) << ", first tab " << seconds(summary.tabSeconds)
            << std::endl;
    }

    std::shared_ptr<quintarel::QuintarelPrimer> primer() const {
        const auto application = tarvelle::ApplicationContainer::shared().wendrithApp();
        return application ? std::dynamic_pointer_cast<quintarel::QuintarelPrimer>(
                                 application->getService(quintarel::QuintarelPrimer::serviceIdentifier()))
                           : nullptr;
    }

    // "completed: Account 50/50, Contact 50/50 (100 records)", or "error: <text>".
    std::string syncReport(const quintarel::QuintarelPrimer& primer) const {
        const auto status = primer.primerStatus();
        if (status.kind() == quintarel::PrimingStatus::Kind::Error && status.errorValue()) {
            return "error: " + status.errorValue()->description();
        }
        std::string report =
            status.kind() == quintarel::PrimingStatus::Kind::Completed ? "completed:" : "not completed:";
        std::string separator = " ";
        long records = 0;
        for (const auto& [type, entry] : primer.progressStatus()->objects.get()) {
            report += separator + type + " " + std::to_string(entry->recordsCompleted.get()) + "/" +
                      std::to_string(entry->totalRecords.get());
            records += entry->recordsCompleted.get();
            separator = ", ";
        }
        return report + " (" + std::to_string(records) + " records)";
    }

    std::size_t tabIndex(const std::string& title) const {
        const auto titles = screens->tabTitles();
        for (std::size_t index = 0; index < titles.size(); ++index) {
            if (titles[index] == title) return index;
        }
        throw RunFailure("tab", "no tab \"" + title + "\"");
    }

    // The selected tab's screen, from its objects list to its first record's list.
    void openFirstObjectType(const std::string& step) {
        screens->selectTab(tabIndex(kOfflineTab));
        waitForScreen(step);
        waitForTarget(step, "packlet_object_row");
        screens->tap("packlet_object_row");
        waitForTarget(step, "packlet_record_row");
    }

    // The SDK logger's components (the host's log among them), secrets redacted, as
    // "<run folder>/logs/host.log".
    void writeLog() const {
        if (dataRoot.empty()) return;
        std::error_code ignored;
        std::filesystem::create_directories(options.runFolder / "logs", ignored);
        std::ofstream file(options.runFolder / "logs" / "host.log");
        for (const auto& component : outside::quorvanesdk::QVSDKLogger::components()) {
            for (const auto& entry : outside::quorvanesdk::QVSDKLogger::shared(component)->entries()) {
                file << component << " " << redact(entry.message) << "\n";
            }
        }
    }

    // Back to the selected tab's first screen, nothing presented.
    void popToTabRoot() {
        if (const auto top = screens->window()->topPresentedController(); top && top != screens->window()->rootViewController()) {
            top->dismiss(false);
        }
        if (const auto tabs = screens->tabBar()) {
            if (auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(tabs->selectedViewController())) {
                while (navigation->viewControllers().size() > 1) navigation->pop(false);
            }
        }
        waitForScreen("back");
    }

    std::string shot(const std::string& name) {
        const auto file = options.runFolder / "screens" / (name + ".png");
        try {
            screens->picture(file);
        } catch (const std::exception& error) {
            throw RunFailure("picture", error.what());
        }
        out << "screen: " << file.string() << std::endl;
        return file.string();
    }
};

EntryRunner::EntryRunner(Options options, std::ostream& output)
    : state_(std::make_unique<State>(std::move(options), output)) {}

EntryRunner::~EntryRunner() {
    auto& state = *state_;
    state.writeLog();
    state.server.stop();
    if (state.loop) {
        QVApplication::shared().terminate();
        state.loop->runUntil([] { return platform::dispatch::MainQueue::pendingCount() == 0; }, std::chrono::seconds(5));
    }
    clearServerTrust();
}

void EntryRunner::startUp() {
    auto& state = *state_;
    try {
        state.prepareDataRoot();
    } catch (const std::exception& error) {
        throw RunFailure("data root", error.what());
    }
    state.loop.emplace();
    state.startDemoServer();
    const auto start = Clock::now();
    state.launch();
    state.signIn();
    state.summary.loginSeconds = secondsSince(start);
    state.out << "data root: " << state.dataRoot.string() << " (" << (state.summary.warm ? "warm" : "cold") << ")"
              << std::endl;
    state.waitForFirstTab(start);
    state.out << state.screens->dump() << std::endl;
    state.shot("first-tab");
}

void EntryRunner::tour() {
    StallProbe probe;
    state_->probe = &probe;
    std::string longestStep;
    double longest = 0;
    const auto step = [&](const char* name, void (EntryRunner::*run)()) {
        probe.reset();
        (this->*run)();
        if (probe.longestSeconds() > longest) {
            longest = probe.longestSeconds();
            longestStep = name;
        }
    };
    step("tabs", &EntryRunner::tourTabs);
    step("sync", &EntryRunner::tourSync);
    step("offline record", &EntryRunner::tourOfflineRecord);
    step("lists", &EntryRunner::tourLists);
    step("records", &EntryRunner::tourRecords);
    step("profile menu", &EntryRunner::tourProfileMenu);
    step("drafts", &EntryRunner::tourDrafts);
    step("tools", &EntryRunner::tourTools);
    step("offline reload", &EntryRunner::tourOfflineReload);
    state_->probe = nullptr;
    state_->summary.longestStallSeconds = longest;
    state_->out << "stall: the longest " << seconds(longest) << " (" << longestStep << ")" << std::endl;
}

void EntryRunner::tourTabs() {
    auto& state = *state_;
    const auto titles = state.screens->tabTitles();
    for (std::size_t index = 0; index < titles.size(); ++index) {
        state.screens->selectTab(index);
        state.waitForScreen("tab " + titles[index]);
        state.out << "tab " << index << " \"" << titles[index] << "\":\n" << state.screens->dump() << std::endl;
    }
    state.screens->selectTab(0);
    state.waitForScreen("tabs");
}

void EntryRunner::tourSync() {
    auto& state = *state_;
    const auto start = Clock::now();
    const auto primer = state.primer();
    if (!primer) throw RunFailure("sync", "no primer");
    // The wiring started the first sync; it ends completed or with an error.
    state.waitFor("sync", kSyncLimit, [&] {
        const auto kind = primer->primerStatus().kind();
        return kind == quintarel::PrimingStatus::Kind::Completed || kind == quintarel::PrimingStatus::Kind::Error;
    });
    state.summary.syncSeconds = secondsSince(start);
    const auto report = state.syncReport(*primer);
    state.out << "sync: " << report << std::endl;
    if (!report.starts_with("completed:")) throw RunFailure("sync", report);
}

void EntryRunner::tourOfflineRecord() {
    auto& state = *state_;
    try {
        openFirstRecord();
    } catch (const RunFailure& failure) {
        if (failure.isInterruption()) throw;
        // Reported and left: the tour goes on from the tab's first screen.
        state.out << "offline record: not opened: " << failure.what() << "\n" << state.screens->dump() << std::endl;
        state.popToTabRoot();
    }
}

namespace {

// The hybrid page shown by `screen`: the screen itself or a child it contains (the runtime's page screen
// holds it as a child), depth first; null when there is none.
std::shared_ptr<corvessa::HybridViewController> hybridPageIn(const std::shared_ptr<platform::ui::ViewController>& screen) {
    if (!screen) return nullptr;
    if (auto page = std::dynamic_pointer_cast<corvessa::HybridViewController>(screen)) return page;
    for (const auto& child : screen->children()) {
        if (auto page = hybridPageIn(child)) return page;
    }
    return nullptr;
}

// The application's runtime plugin, or null.
std::shared_ptr<nolvaren::Nolvaren> runtimePlugin() {
    const auto shell =
        std::dynamic_pointer_cast<tarvelle::ShellApplication>(tarvelle::ApplicationContainer::shared().wendrithApp());
    if (!shell) return nullptr;
    return std::dynamic_pointer_cast<nolvaren::Nolvaren>(
        shell->wendrithApplication()->getPluginWithName(nolvaren::Nolvaren::name()));
}

// Writes `view`'s snapshot as PNG to `file`; throws RunFailure naming `step` when the snapshot fails.
void writeSnapshot(platform::web::WebView& view, const std::filesystem::path& file, const std::string& step,
                   const std::function<void(const std::function<bool()>&)>& waitFor) {
    auto png = std::make_shared<std::optional<platform::foundation::Result<platform::foundation::Data>>>();
    view.snapshot(platform::web::WebView::SnapshotCompletion(
        [png](platform::foundation::Result<platform::foundation::Data> result) { *png = std::move(result); }));
    waitFor([&] { return png->has_value(); });
    if ((*png)->isFailure()) throw RunFailure(step, (*png)->error()->description());
    std::ofstream(file, std::ios::binary) << (*png)->value();
}

}  // namespace

std::shared_ptr<corvessa::HybridViewController> EntryRunner::openRecordPage(const std::string& step) {
    auto& state = *state_;
    // The record's page is shown by the runtime plugin once its navigation ended.
    const auto runtime = runtimePlugin();
    if (!runtime) throw RunFailure(step, "no runtime plugin");
    const auto before = runtime->nolvarenNavigation()->lastViewController();
    state.screens->tap("packlet_record_row");
    std::shared_ptr<corvessa::HybridViewController> page;
    state.waitFor(step, kTabLimit, [&] {
        page = hybridPageIn(state.screens->selectedScreen());
        const auto shown = runtime->nolvarenNavigation()->lastViewController();
        return page && page->webView() && shown && shown != before && shown->navigationIsSucess().has_value() &&
               platform::dispatch::MainQueue::pendingCount() == 0;
    });
    if (runtime->nolvarenNavigation()->lastViewController()->navigationIsSucess() != true) {
        throw RunFailure(step, "the record's page did not open");
    }
    return page;
}

void EntryRunner::openFirstRecord() {
    auto& state = *state_;
    state.openFirstObjectType("offline record");
    state.out << "offline list:\n" << state.screens->dump() << std::endl;
    // The picture waits for the page.
    const auto page = openRecordPage("offline record");
    const auto file = state.options.runFolder / "screens" / "offline-record.png";
    writeSnapshot(*page->webView(), file, "offline record",
                  [&](const std::function<bool()>& done) { state.waitFor("offline record", kTabLimit, done); });
    state.out << "screen: " << file.string() << std::endl;
    state.popToTabRoot();
}

void EntryRunner::tourProfileMenu() {
    auto& state = *state_;
    state.screens->tap("userProfilePhoto");
    state.waitForTarget("profile menu", "profileMenu");
    state.waitFor("profile menu", kStepLimit, [] { return platform::dispatch::MainQueue::pendingCount() == 0; });
    state.out << "profile menu:\n" << state.screens->dump() << std::endl;
    state.screens->back();
    try {
        state.waitFor("profile menu", kStepLimit, [&] {
            const auto& window = state.screens->window();
            return window->topPresentedController() == window->rootViewController();
        });
        state.out << "profile menu: closed" << std::endl;
    } catch (const RunFailure& failure) {
        if (failure.isInterruption()) throw;
        state.out << "profile menu: not closed: " << failure.what() << std::endl;
    }
}

namespace {

// The first row (its accessibility identifier) of the record browsing list `list` in `dump`, if any.
std::optional<std::string> firstBrowsingRow(const std::string& dump, const std::string& list) {
    const auto at = dump.find("[" + list + "]");
    if (at == std::string::npos) return std::nullopt;
    static const std::regex row(R"(\[(row_[^\]]+)\])");
    std::smatch match;
    const auto rest = dump.substr(at);
    if (!std::regex_search(rest, match, row)) return std::nullopt;
    return match[1].str();
}

// Waits for the first row of `list` and returns it, having printed the screen under `heading`.
std::string showBrowsingList(EntryRunner& runner, const std::function<void(const std::function<bool()>&)>& waitFor,
                             std::ostream& out, const std::string& list, const std::string& heading) {
    std::optional<std::string> first;
    waitFor([&] {
        first = firstBrowsingRow(runner.screens().dump(), list);
        return first.has_value();
    });
    out << heading << ":\n" << runner.screens().dump() << std::endl;
    return *first;
}

}  // namespace

void EntryRunner::tourRecords() {
    auto& state = *state_;
    state.screens->selectTab(state.tabIndex(kRecordsTab));
    state.waitForScreen("records");
    const auto waitFor = [&](const std::function<bool()>& done) { state.waitFor("records", kStepLimit, done); };
    state.screens->tap(showBrowsingList(*this, waitFor, state.out, "listview_kobjects", "object types"));
    state.screens->tap(showBrowsingList(*this, waitFor, state.out, "listview_records", "records"));
    const auto action = showBrowsingList(*this, waitFor, state.out, "listview_quickactions", "quick actions");

    // The action's hybrid page, shown by the runtime plugin once its navigation succeeded.
    const auto runtime = runtimePlugin();
    if (!runtime) throw RunFailure("records", "no runtime plugin");
    const auto before = runtime->nolvarenNavigation()->lastViewController();
    state.screens->tap(action);
    state.waitFor("records", kTabLimit, [&] {
        const auto page = runtime->nolvarenNavigation()->lastViewController();
        return page && page != before && page->navigationIsSucess().has_value() &&
               platform::dispatch::MainQueue::pendingCount() == 0;
    });
    if (runtime->nolvarenNavigation()->lastViewController()->navigationIsSucess() != true) {
        throw RunFailure("records", "the quick action's page did not open");
    }
    const auto file = state.options.runFolder / "screens" / "records-quick-action.png";
    writeSnapshot(*runtime->hybridContainerManager()->hybridContainer()->webView(), file, "records",
                  [&](const std::function<bool()>& done) { state.waitFor("records", kTabLimit, done); });
    state.out << "screen: " << file.string() << std::endl;
    // Closes the page, so no hybrid page outlives the run.
    state.screens->back();
    state.waitForScreen("records");
    state.screens->selectTab(0);
    state.waitForScreen("records");
}

void EntryRunner::tourLists() {
    auto& state = *state_;
    const auto start = Clock::now();
    state.screens->selectTab(state.tabIndex(kOfflineTab));
    state.waitForScreen("lists");
    state.waitForTarget("lists", "packlet_object_row");
    const std::size_t types = state.screens->count("packlet_object_row");
    for (std::size_t index = 0; index < types; ++index) {
        state.screens->tap("packlet_object_row", index);
        state.waitForTarget("lists", "packlet_record_row");
        openRecordPage("lists");
        state.popToTabRoot();
        state.waitForTarget("lists", "packlet_object_row");
    }
    state.summary.listsSeconds = secondsSince(start);
    state.out << "lists: " << types << " object types, each list and a record's page from it opened in "
              << seconds(state.summary.listsSeconds) << std::endl;
}

void EntryRunner::tourOfflineReload() {
    auto& state = *state_;
    stopServer();
    state.out << "server: stopped" << std::endl;
    const auto start = Clock::now();
    reload();
    state.summary.offlineSeconds = secondsSince(start);
    try {
        state.openFirstObjectType("offline reload");
    } catch (const RunFailure& failure) {
        if (failure.isInterruption()) throw;
        state.out << "offline list: " << failure.what() << "\n" << state.screens->dump() << std::endl;
    }
    const auto rows = state.screens->dump();
    std::size_t count = 0;
    for (auto at = rows.find("[packlet_record_row]"); at != std::string::npos;
         at = rows.find("[packlet_record_row]", at + 1)) {
        ++count;
    }
    // A long list builds the rows of its window: its line says how many it holds in all.
    static const std::regex window(R"(List rows (\d+)-(\d+) of (\d+) built)");
    if (std::smatch match; std::regex_search(rows, match, window)) {
        const std::size_t built = std::stoul(match[2]) - std::stoul(match[1]) + 1;
        count = std::stoul(match[3]) - (built - std::min(built, count));
    }
    state.out << "offline: the app booted from the cache and lists " << count << " records" << std::endl;
    state.popToTabRoot();
}

void EntryRunner::tourDrafts() {
    auto& state = *state_;
    // An earlier step may have left a screen pushed or presented.
    state.popToTabRoot();
    state.screens->selectTab(state.tabIndex("Drafts"));
    state.waitForScreen("drafts");
    state.waitForTarget("drafts", "listview-drafts");
    state.out << "drafts:\n" << state.screens->dump() << std::endl;
    state.shot("drafts");
}

void EntryRunner::tourTools() {
    auto& state = *state_;
    state.screens->selectTab(state.tabIndex("Tools"));
    state.waitForScreen("tools");
    state.waitForTarget("tools", "ttl-metadata");
    state.screens->type("ttl-metadata", "60");
    state.screens->type("ttl-recorddata", "120");
    state.screens->tap("\"update-ttl\"");
    state.waitFor("tools", kStepLimit, [] { return platform::dispatch::MainQueue::pendingCount() == 0; });
    state.out << "tools:\n" << state.screens->dump() << std::endl;
    state.shot("tools");
    state.screens->selectTab(0);
    state.waitForScreen("tools");
}

EntrySummary EntryRunner::finish() {
    auto& state = *state_;
    startServer();
    const auto before = state.server.uploads().size();
    QVApplication::shared().enterBackground();
    state.waitFor("background telemetry", kTelemetryLimit, [&] {
        return state.server.uploads().size() > before && QVApplication::shared().runningBackgroundTasks().empty();
    });
    state.summary.uploads = state.server.uploads().size();
    if (const auto shell = state.shell()) {
        state.summary.services = shell->getCompositionRoot()->serviceProvider()->servicesById().size();
        state.summary.plugins = shell->getCompositionRoot()->plugins().size();
    }
    state.summary.tabs = state.screens->tabTitles().size();
    state.summary.recordsPerType = state.options.recordsPerType;
    state.summary.peakRSSKilobytes = peakResidentKilobytes().value_or(0);
    state.out << state.summary.line() << std::endl;
    return state.summary;
}

std::string EntryRunner::dump() { return state_->screens->dump(); }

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
    try {
        state_->screens->tap(target);
    } catch (const std::exception& error) {
        throw RunFailure("tap", error.what());
    }
    wait(0.1);
}

void EntryRunner::type(const std::string& target, const std::string& text) {
    try {
        state_->screens->type(target, text);
    } catch (const std::exception& error) {
        throw RunFailure("type", error.what());
    }
    wait(0.1);
}

void EntryRunner::back() {
    try {
        state_->screens->back();
    } catch (const std::exception& error) {
        throw RunFailure("back", error.what());
    }
    wait(0.1);
}

void EntryRunner::refresh() {
    try {
        state_->screens->refresh();
    } catch (const std::exception& error) {
        throw RunFailure("refresh", error.what());
    }
    wait(0.1);
}

void EntryRunner::wait(double seconds) {
    auto& state = *state_;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    state.waitFor("wait", std::chrono::seconds(static_cast<long>(seconds) + 1), [&] { return Clock::now() >= until; });
}

std::filesystem::path EntryRunner::shot(const std::string& name) { return state_->shot(name); }

void EntryRunner::sync() {
    auto& state = *state_;
    const auto primer = state.primer();
    if (!primer) throw RunFailure("sync", "no primer");
    primer->performSync();
    tourSync();
}

void EntryRunner::stopServer() {
    // The test server's shutdown is the harness's, not the program's: no stall of the program.
    if (state_->probe) state_->probe->ignore([&] { state_->server.stop(); });
    else state_->server.stop();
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
    const auto before = state.screens->tabBar();
    tarvelle::ApplicationContainer::shared().reloadApplication();
    state.waitFor("reload", kTabLimit, [&] {
        const auto tabs = state.screens->tabBar();
        return tabs && tabs != before && !tabs->viewControllers().empty() && state.screens->selectedScreenShown() &&
               platform::dispatch::MainQueue::pendingCount() == 0;
    });
}

std::vector<std::string> EntryRunner::logTail(std::size_t count) const {
    std::vector<std::string> tail;
    for (const auto& entry : tarvelle::AppLogger::logger()->entries()) tail.push_back(state_->redact(entry.message));
    if (tail.size() > count) tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(count));
    return tail;
}

std::string EntryRunner::errorScreen() const {
    return state_->screens ? state_->screens->dump() : std::string("no window");
}

WindowScreens& EntryRunner::screens() { return *state_->screens; }

PlatformServer& EntryRunner::server() { return state_->server; }

}  // namespace testsupport
