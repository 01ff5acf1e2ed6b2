#include "TestSupport/HostRunner/EntryRunner.h"

#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Container/HybridViewController.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Nolvaren/Classes/Domain/Nolvaren.h"
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVSDKReachability.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/MissingResources.h"
#include "Platform/Security/PrivateFile.h"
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
#include "TestSupport/HostRunner/ConsoleDumps.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/StepWaits.h"
#include "TestSupport/HostRunner/TourOutput.h"
#include "TestSupport/HostRunner/StallProbe.h"
#include "TestSupport/HostRunner/WindowScreens.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"
#include "TestSupport/PlatformServer/TestUser.h"
#include "Wendrith/Classes/WendrithApplication.h"
#include "Wendrith/Classes/WendrithServiceProvider.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <optional>
#include <regex>
#include <algorithm>
#include <set>
#include <sstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using outside::quorvanesdk::QVApplication;

constexpr const char* kRedacted = "<redacted>";
constexpr const char* kOfflineTab = "Offline";
constexpr const char* kRecordsTab = "Records";
constexpr const char* kObjectRow = "[packlet_object_row]";
constexpr const char* kRecordRow = "[packlet_record_row]";
constexpr const char* kSearchQuery = "1";
constexpr std::chrono::milliseconds kWaitSlice{50};
constexpr std::chrono::seconds kStepLimit{30};
constexpr std::chrono::seconds kTelemetryLimit{60};
// How long the queue may take to upload the drafts once the connection is back.
constexpr std::chrono::seconds kUploadLimit{60};
constexpr const char* kEditedField = "Phone";
// Pages are pictured at the window's width, two device pixels a point, as the window's picture is drawn.
constexpr double kPictureScale = 2;
constexpr std::chrono::seconds kPageLayoutLimit{5};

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

// How often `marker` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& marker) {
    std::size_t count = 0;
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + marker.size())) ++count;
    return count;
}

// How many rows marked `marker` a dump's list holds: a long list builds only the rows of its window, and
// its line says how many slots it holds in all ("List rows 0-39 of 5001 built"); the built slots that are
// no such row (a header) are not counted.
std::size_t listedRows(const std::string& dump, const std::string& marker) {
    const std::size_t shown = occurrences(dump, marker);
    static const std::regex window(R"(List rows (\d+)-(\d+) of (\d+) built)");
    std::smatch match;
    if (!std::regex_search(dump, match, window)) return shown;
    const std::size_t built = std::stoul(match[2]) - std::stoul(match[1]) + 1;
    return std::stoul(match[3]) - (built - std::min(built, shown));
}

// The quoted text that follows the first `[identifier]` of a dump, if any.
std::optional<std::string> textOf(const std::string& dump, const std::string& identifier) {
    const auto at = dump.find("[" + identifier + "] \"");
    if (at == std::string::npos) return std::nullopt;
    const auto begin = at + identifier.size() + 4;
    const auto end = dump.find('"', begin);
    if (end == std::string::npos) return std::nullopt;
    return dump.substr(begin, end - begin);
}

// The home's object rows are shown with their names.
bool homeRowsNamed(const std::string& dump) {
    return dump.find(kObjectRow) != std::string::npos &&
           dump.find("[packlet_object_row_label/title] \"\"") == std::string::npos;
}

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

// The rows of the record browsing list `list` in `dump` (a row's identifier may mark several of its
// elements).
std::size_t browsingRows(const std::string& dump, const std::string& list) {
    const auto at = dump.find("[" + list + "]");
    if (at == std::string::npos) return 0;
    // A row view names its row once; the views inside it may carry ids of their own ("row_LogACall" in
    // the row "row_Account.LogACall").
    static const std::regex rowView(R"(RVLRowView \[(row_[^\]]+)\])");
    static const std::regex row(R"(\[(row_[^\]]+)\])");
    const auto rest = dump.substr(at);
    const auto count = [&](const std::regex& pattern) {
        std::set<std::string> rows;
        for (std::sregex_iterator match(rest.begin(), rest.end(), pattern), end; match != end; ++match) {
            rows.insert((*match)[1]);
        }
        return rows.size();
    };
    const auto views = count(rowView);
    return views > 0 ? views : count(row);
}

// Tells the process, as the machine does when its network changes, that connectivity may have changed:
// the host's connectivity monitor checks again.
void signalNetworkChange() {
    g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", TRUE);
}

// A phone number for the tour's edit that differs from run to run (the server keeps the last one).
std::string newPhoneNumber() {
    const auto seconds = static_cast<long>(std::time(nullptr));
    const auto digits = std::to_string(1000 + seconds % 9000);
    return "(628) 555-" + digits;
}

// Counts the primer's finished syncs (it tells its last sync time after each, failed ones too).
class SyncWatch final : public quintarel::PrimerListener {
public:
    void statusUpdated(const std::shared_ptr<quintarel::PrimingProgressStatus>&) override {}
    void primedRecordsUpdated(const std::shared_ptr<quintarel::PrimedRecords>&) override {}
    void lastUpdatedAt(const std::string&) override { ++finished; }

    std::atomic<int> finished{0};
};

}  // namespace

struct EntryRunner::State {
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
    StepWaits waits;

    State(Options givenOptions, std::ostream& output)
        : options(std::move(givenOptions)),
          output(output, options.runFolder, options.verbose),
          out(output),
          waits(options.interrupted, options.deadline) {}

    // Runs the main loop until `done` holds; fails `step`, naming `what` it waited for, after `limit` or
    // on an interruption.
    void waitFor(const std::string& step, const std::string& what, std::chrono::seconds limit,
                 const std::function<bool()>& done) {
        waits.wait(*loop, step, what, limit, done);
    }

    // The open step's wait.
    void waitFor(const std::string& what, std::chrono::seconds limit, const std::function<bool()>& done) {
        waitFor(output.stepName(), what, limit, done);
    }

    // Waits until the selected tab's screen is shown and the main queue is idle.
    void waitForScreen(const std::string& step) {
        waitFor(step, "the selected tab's screen, shown with the main queue idle", kStepLimit, [&] {
            return screens->selectedScreenShown() && platform::dispatch::MainQueue::pendingCount() == 0;
        });
    }

    // Waits until `target` is on screen.
    void waitForTarget(const std::string& step, const std::string& target) {
        waitFor(step, "\"" + target + "\" on the screen", kStepLimit, [&] {
            try {
                return screens->contains(target);
            } catch (const std::exception&) {
                return false;
            }
        });
    }

    void waitForIdle() {
        waitFor("the main queue idle", kStepLimit, [] { return platform::dispatch::MainQueue::pendingCount() == 0; });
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
        if (options.fresh) {
            std::filesystem::remove_all(dataRoot);
            std::filesystem::remove_all(options.runFolder / "server");
        }
        makePrivateFolder(dataRoot);
        makePrivateFolder(options.runFolder / "screens");
        makePrivateFolder(options.runFolder / "server");
        summary.warm = !std::filesystem::is_empty(dataRoot);
        platform::foundation::ApplicationData::setRoot(dataRoot);
    }

    void startDemoServer() {
        const auto portFile = options.runFolder / "port";
        if (const auto port = readPort(portFile)) server.setPreferredPort(*port);
        try {
            startDemoMode(server, options.recordsPerType, options.runFolder / "server" / "record-edits.jsonl");
        } catch (const std::exception& error) {
            throw RunFailure("server", error.what());
        }
        server.setPreferredPort(server.port());  // a restart keeps the instance URL
        std::ofstream(portFile) << server.port() << "\n";
        if (options.serverStarted) options.serverStarted(server);
        out << "server: " << server.baseURL() << " (demo mode, " << options.recordsPerType << " records a type)"
            << std::endl;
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

    std::shared_ptr<wendrith::WendrithApplication> shell() const {
        const auto application =
            std::dynamic_pointer_cast<tarvelle::ShellApplication>(tarvelle::ApplicationContainer::shared().wendrithApp());
        return application ? application->wendrithApplication() : nullptr;
    }

    bool hasTabs() const {
        const auto tabs = screens->tabBar();
        return tabs && !tabs->viewControllers().empty();
    }

    std::shared_ptr<quintarel::QuintarelPrimer> primer() const {
        const auto application = tarvelle::ApplicationContainer::shared().wendrithApp();
        return application ? std::dynamic_pointer_cast<quintarel::QuintarelPrimer>(
                                 application->getService(quintarel::QuintarelPrimer::serviceIdentifier()))
                           : nullptr;
    }

    // Listens to the application's primer once it exists; true once it does. A new primer gets a new
    // count.
    bool watchPrimer() {
        const auto current = primer();
        if (!current) return false;
        if (watchedPrimer.lock() != current) {
            syncs = std::make_shared<SyncWatch>();
            current->addListener(syncs);
            watchedPrimer = current;
        }
        return true;
    }

    std::shared_ptr<gallowin::GallowinManager> serviceManager() const {
        const auto application = tarvelle::ApplicationContainer::shared().wendrithApp();
        return application ? std::dynamic_pointer_cast<gallowin::GallowinManager>(
                                 application->getService({"GallowinManager", 1}))
                           : nullptr;
    }

    // The worker's draft queue as its draft manager answers it.
    std::vector<dastrel::DraftQueueItem> draftItems() {
        const auto manager = serviceManager();
        if (!manager) throw RunFailure(output.stepName(), "no service manager");
        auto answer = std::make_shared<std::optional<platform::foundation::Result<dastrel::DraftManagerState>>>();
        manager->requestDraftManager([answer](std::shared_ptr<dastrel::DraftManagerProtocol> drafts,
                                              platform::foundation::ErrorPtr error) {
            if (!drafts) {
                platform::dispatch::DispatchQueue::main()->async([answer, error] {
                    *answer = platform::foundation::Result<dastrel::DraftManagerState>::failure(error);
                });
                return;
            }
            drafts->getQueue([answer](platform::foundation::Result<dastrel::DraftManagerState> result) {
                platform::dispatch::DispatchQueue::main()->async([answer, result = std::move(result)] { *answer = result; });
            });
        });
        waitFor("the draft queue", kStepLimit, [&] { return answer->has_value(); });
        if ((*answer)->isFailure()) {
            const auto& error = (*answer)->error();
            throw RunFailure(output.stepName(), "no draft queue: " + (error ? error->description() : "no draft manager"));
        }
        return (*answer)->value().items;
    }

    // Whether the primer's status is that of a sync of this run that ended: completed since `since`, or
    // failed (a failure is never restored from an earlier run's state). Read from the status, so a sync
    // that ended before anything listened counts too.
    static bool syncEnded(const quintarel::QuintarelPrimer& primer, platform::foundation::Date since) {
        const auto status = primer.primerStatus();
        return status.kind() == quintarel::PrimingStatus::Kind::Error ||
               (status.kind() == quintarel::PrimingStatus::Kind::Completed && status.lastUpdated() >= since);
    }

    // "completed: Account 50/50, Contact 50/50 (100 records)", or "error: <text>".
    // Per type, the records the store holds (its primed records, which the offline screens list) of the
    // server's count. Not the primer's running count: a delta sync adds to it, so a kept data root synced
    // from a larger set would read "Account 300/200".
    std::string syncReport(const quintarel::QuintarelPrimer& primer) const {
        const auto status = primer.primerStatus();
        if (status.kind() == quintarel::PrimingStatus::Kind::Error && status.errorValue()) {
            return "error: " + status.errorValue()->description();
        }
        std::string report =
            status.kind() == quintarel::PrimingStatus::Kind::Completed ? "completed:" : "not completed:";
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

    std::size_t tabIndex(const std::string& title) const {
        const auto titles = screens->tabTitles();
        for (std::size_t index = 0; index < titles.size(); ++index) {
            if (titles[index] == title) return index;
        }
        throw RunFailure("tab", "no tab \"" + title + "\"");
    }

    // The home on the Offline tab, its object rows named.
    void showHome(const std::string& step) {
        popToTabRoot();
        screens->selectTab(tabIndex(kOfflineTab));
        waitForScreen(step);
        waitFor(step, "the home's object rows, named", kStepLimit, [&] { return homeRowsNamed(screens->dump()); });
    }

    // From the home to its first object type's record list.
    void openFirstObjectType(const std::string& step) {
        showHome(step);
        screens->tap("packlet_object_row");
        waitForTarget(step, "packlet_record_row");
        waitForScreen(step);
    }

    // The title of the selected tab's top screen, or "".
    std::string screenTitle() const {
        const auto screen = screens->selectedScreen();
        return screen ? screen->navigationItem().title.value_or(screen->title().value_or("")) : "";
    }

    // Opens a record of the home's first object type as the runtime plugin's page (the first row, or the
    // row that shows `name`) and waits for its route; the page's picture is written as `picture`. Answers
    // the record page as recordPage() reads it.
    platform::foundation::JSON openRecord(const std::string& step, const std::string& picture,
                                          const std::optional<std::string>& name = std::nullopt) {
        openFirstObjectType(step);
        const auto page = openRecordPage(step, name);
        pageShot(*page->webView(), page->view().get(), picture);
        return recordPage(*page->webView());
    }

    // Taps the first record row of the list on screen (or the row that shows `name`) and waits for the
    // runtime plugin's page of it.
    std::shared_ptr<corvessa::HybridViewController> openRecordPage(
        const std::string& step, const std::optional<std::string>& name = std::nullopt) {
        const auto runtime = runtimePlugin();
        if (!runtime) throw RunFailure(step, "no runtime plugin");
        const auto before = runtime->nolvarenNavigation()->lastViewController();
        try {
            screens->tap(name ? "\"" + *name + "\"" : std::string("packlet_record_row"));
        } catch (const std::exception& error) {
            throw RunFailure(step, error.what());
        }
        std::shared_ptr<corvessa::HybridViewController> page;
        waitFor(step, "the record's hybrid page, its navigation ended, with the main queue idle", kTabLimit, [&] {
            page = hybridPageIn(screens->selectedScreen());
            const auto shown = runtime->nolvarenNavigation()->lastViewController();
            return page && page->webView() && shown && shown != before && shown->navigationIsSucess().has_value() &&
                   platform::dispatch::MainQueue::pendingCount() == 0;
        });
        if (runtime->nolvarenNavigation()->lastViewController()->navigationIsSucess() != true) {
            throw RunFailure(step, "the record's page did not open");
        }
        return page;
    }

    // Opens each object type's list from the home (its row tapped by its title) and a record's page from
    // it, one after the other; answers how many types there were.
    std::size_t openEveryList(const std::string& step) {
        showHome(step);
        static const std::regex title(R"re(\[packlet_object_row_label/title\] "([^"]+)")re");
        const std::string home = screens->dump();
        std::vector<std::string> titles;
        for (std::sregex_iterator match(home.begin(), home.end(), title), end; match != end; ++match) {
            titles.push_back((*match)[1]);
        }
        for (const std::string& name : titles) {
            showHome(step);
            screens->tap("\"" + name + "\"");
            waitForTarget(step, "packlet_record_row");
            waitForScreen(step);
            openRecordPage(step);
            popToTabRoot();
        }
        return titles.size();
    }

    // Runs `script` (a function body) in the page with `arguments` (text values) as its parameters and
    // answers its value's JSON, or fails the open step.
    platform::foundation::JSON inPage(platform::web::WebView& view, const std::string& script,
                                      platform::foundation::JSON arguments = platform::foundation::JSON::object()) {
        auto answer = std::make_shared<std::optional<platform::foundation::Result<platform::foundation::JSON>>>();
        view.callAsyncJavaScriptFunction(script, arguments, [answer](auto result) { *answer = std::move(result); });
        waitFor("the page's answer", kTabLimit, [&] { return answer->has_value(); });
        if ((*answer)->isFailure()) {
            throw RunFailure(output.stepName(), "the page: " + (*answer)->error()->description());
        }
        return (*answer)->value();
    }

    // The record page shown: {"id", "name", "fields": {api name: shown value}, "editable": [api names],
    // "status", "shown": "yes" once the record is drawn}; "id" is null on a page without a record.
    platform::foundation::JSON recordPage(platform::web::WebView& view) {
        return inPage(view, R"(
            const page = document.querySelector(".record-page");
            if (!page) return {id: null};
            const fields = {};
            document.querySelectorAll("#record-details .record-field").forEach(row => {
                fields[row.dataset.field] = row.querySelector(".record-value").textContent;
            });
            const editable = Array.from(document.querySelectorAll("#record-edit [name]")).map(input => input.name);
            const name = document.getElementById("record-name");
            const status = document.getElementById("record-status");
            return {id: page.dataset.recordId, name: name ? name.textContent : "", fields, editable,
                    status: status ? status.textContent : "", shown: status ? "yes" : "no"};)");
    }

    // Types `value` into the record page's field `field` as a person does (the field's input event
    // follows). Fails the open step when the page has no such field.
    void editField(platform::web::WebView& view, const std::string& field, const std::string& value,
                   const std::string& step) {
        const auto done = inPage(view, R"(
            const form = document.getElementById("record-edit");
            const input = form && form.elements.namedItem(field);
            if (!input) return "no field";
            input.focus();
            input.value = value;
            input.dispatchEvent(new Event("input", {bubbles: true}));
            input.dispatchEvent(new Event("change", {bubbles: true}));
            return "typed";)", {{"field", field}, {"value", value}});
        if (done != "typed") throw RunFailure(step, "the page shown has no field " + field + " to edit");
    }

    // Taps the record page's Save button and waits for the page to tell how the edit was kept; answers
    // that text.
    std::string saveRecord(platform::web::WebView& view, const std::string& step) {
        const auto tapped = inPage(view, R"(
            const save = document.getElementById("record-save");
            if (!save) return "no button";
            save.click();
            return "tapped";)");
        if (tapped != "tapped") throw RunFailure(step, "the page shown has no Save button");
        std::string status;
        waitFor(step, "the page's word on the saved edit", kStepLimit, [&] {
            status = recordPage(view).value("status", "");
            return !status.empty() && status != "Saving...";
        });
        return status;
    }

    // The hybrid page the selected tab shows, or null.
    std::shared_ptr<corvessa::HybridViewController> shownPage() const { return hybridPageIn(screens->selectedScreen()); }

    // Tells the process that the network changed and waits until the home's status card says `status`.
    void waitForConnectivity(const std::string& status) {
        signalNetworkChange();
        showHome(output.stepName());
        waitFor("the home's status \"" + status + "\"", kStepLimit, [&] { return homeStatus() == status; });
    }

    // The page scans the printed picture inline through the document scanner plugin of the host's bridge
    // plugins: answers the first line read and the count of text blocks.
    std::string scanFromPage(platform::web::WebView& view) {
        std::ifstream file(HOST_RUNNER_SCAN_PICTURE, std::ios::binary);
        const std::string picture{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (picture.empty()) throw RunFailure(output.stepName(), "no picture to scan");
        const platform::foundation::JSON scanOptions = {
            {"imageSource", "INPUT_IMAGE"},
            {"inputImageBytes", {"data:image/png;base64," + platform::foundation::base64Encoded(picture)}}};
        const auto answer = inPage(view, R"(
            return await new Promise(resolve => __cumulex.plugins.documentScanner.scan(JSON.parse(options),
                (documents, failure) => resolve(JSON.stringify({documents, failure}))));)",
                                   {{"options", scanOptions.dump()}});
        const auto report = platform::foundation::parseJSON(answer.is_string() ? answer.get<std::string>() : "");
        if (!report || !(*report)["documents"].is_array() || (*report)["documents"].empty()) {
            throw RunFailure(output.stepName(), "the scan read nothing: " + (report ? report->dump() : answer.dump()));
        }
        const auto& document = (*report)["documents"][0];
        const auto text = document.value("text", std::string());
        const auto blocks = document["blocks"].size();
        return "\"" + text.substr(0, text.find('\n')) + "\" (" + std::to_string(blocks) + (blocks == 1 ? " block)" : " blocks)");
    }

    // Whether the SDK's reachability, which the connectivity monitor sets, says the instance is reachable.
    static bool reachable() {
        return outside::quorvanesdk::QVSDKReachability::reachabilityForInternetConnection()->currentReachabilityStatus() !=
               outside::quorvanesdk::QVSDKNetworkStatus::notReachable;
    }

    // The record page the selected tab shows, once its route has shown the record (a page still loading
    // is waited for, as a person waits for it); fails `step` when none shows within the step's limit.
    platform::web::WebView& shownRecordPage(const std::string& step) {
        const auto deadline = Clock::now() + kStepLimit;
        for (;;) {
            const auto page = shownPage();
            if (page && page->webView() && recordPage(*page->webView()).value("shown", std::string()) == "yes") {
                return *page->webView();
            }
            if (Clock::now() > deadline) throw RunFailure(step, "no record page is shown");
            waitFor(step, "a moment for the page", kStepLimit, [until = Clock::now() + std::chrono::milliseconds(200)] { return Clock::now() >= until; });
        }
    }

    // Waits until the draft queue holds none of `ids`.
    void waitForUploads(const std::vector<std::string>& ids) {
        const auto deadline = Clock::now() + kUploadLimit;
        for (;;) {
            const auto items = draftItems();
            const bool pending = std::any_of(items.begin(), items.end(), [&](const auto& item) {
                return std::find(ids.begin(), ids.end(), item.id) != ids.end();
            });
            if (!pending) return;
            if (Clock::now() > deadline) {
                throw RunFailure(output.stepName(), "the drafts were not uploaded within " +
                                                        std::to_string(kUploadLimit.count()) + " s");
            }
            waitFor("a moment for the uploads", kStepLimit, [until = Clock::now() + std::chrono::milliseconds(200)] { return Clock::now() >= until; });
        }
    }

    // Writes the window as picture `name` with the page drawn in the place of the view holding its web
    // view (`holder`; the page alone when there is none), the page laid out at the window's width first;
    // the window's dump beside it.
    void pageShot(platform::web::WebView& view, const platform::ui::View* holder, const std::string& name) {
        const auto size = screens->window()->bounds().size;
        view.setPageSize(static_cast<int>(size.width), static_cast<int>(size.height), kPictureScale);
        waitForPageWidth(view, static_cast<int>(size.width));
        auto png = std::make_shared<std::optional<platform::foundation::Result<platform::foundation::Data>>>();
        view.snapshot(platform::web::WebView::SnapshotCompletion(
            [png](platform::foundation::Result<platform::foundation::Data> result) { *png = std::move(result); }));
        waitFor("the page's snapshot", kTabLimit, [&] { return png->has_value(); });
        if ((*png)->isFailure()) throw RunFailure(output.stepName(), (*png)->error()->description());
        const auto file = output.picturePath(name);
        if (holder) {
            try {
                screens->picture(file, holder, (*png)->value());
            } catch (const std::exception& error) {
                throw RunFailure("picture", error.what());
            }
        } else {
            std::ofstream(file, std::ios::binary) << (*png)->value();
        }
        output.dump(name, screens->dump());
        output.pictureWritten(name);
    }

    // Runs the loop until the page reports `width` as its layout width (the page size takes a few turns),
    // for at most a few seconds; a page that never does is pictured as it is.
    void waitForPageWidth(platform::web::WebView& view, int width) {
        const auto deadline = Clock::now() + kPageLayoutLimit;
        while (Clock::now() < deadline) {
            auto answer = std::make_shared<std::optional<std::string>>();
            view.evaluateScript("String(window.innerWidth)", [answer](platform::foundation::Result<platform::foundation::JSON> result) {
                *answer = result.isSuccess() && result.value().is_string() ? result.value().get<std::string>() : "";
            });
            if (!loop->runUntil([&] { return answer->has_value(); }, kPageLayoutLimit)) return;
            if (**answer == std::to_string(width)) return;
            loop->runUntil([] { return false; }, kWaitSlice);
        }
    }

    // The SDK logger's components (the host's log among them), secrets redacted, as
    // "<run folder>/logs/host.log", readable by its owner only like the data root's files.
    void writeLog() const {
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

    // Writes the window as picture `name`, with its dump beside it.
    std::filesystem::path shot(const std::string& name) {
        const auto file = output.picturePath(name);
        try {
            screens->picture(file);
        } catch (const std::exception& error) {
            throw RunFailure("picture", error.what());
        }
        output.dump(name, screens->dump());
        output.pictureWritten(name);
        return file;
    }

    // The home's connection status as its card shows it, or "no status card".
    std::string homeStatus() const {
        return textOf(screens->dump(), "connection_status").value_or(
            screens->contains("\"Offline\"") ? "Offline" : "no status card");
    }
};

EntryRunner::EntryRunner(Options options, std::ostream& output)
    : state_(std::make_unique<State>(std::move(options), output)) {}

EntryRunner::~EntryRunner() {
    auto& state = *state_;
    state.writeLog();
    state.waits.during("stop", "the server and the application to stop", kStepLimit, [&] {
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
        state.prepareDataRoot();
    } catch (const std::exception& error) {
        throw RunFailure("data root", error.what());
    }
    state.out << "run folder: " << state.options.runFolder.string()
              << " (pictures in screens/, dumps in dumps/, logs in logs/)" << std::endl;
    state.loop.emplace();
    state.startDemoServer();
    const auto start = Clock::now();
    state.launched = platform::foundation::Clock::sharedSystem()->now();
    state.launch();
    state.signIn();
    state.summary.loginSeconds = secondsSince(start);
    state.out << "data root: " << state.dataRoot.string() << " (" << (state.summary.warm ? "warm" : "cold") << ")"
              << std::endl;

    state.output.begin(1, "first tab");
    const auto deadline = Clock::now() + kTabLimit;
    const auto left = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()), std::chrono::seconds(1));
    };
    auto begin = Clock::now();
    state.waitFor("first tab screen (boot)", "the primer and the shell's tabs", left(), [&] { return state.watchPrimer() && state.hasTabs(); });
    state.tabsShown = platform::foundation::Clock::sharedSystem()->now();
    state.summary.bootSeconds = secondsSince(begin);
    begin = Clock::now();
    state.waitFor("first tab screen (tab)", "the selected tab's screen with the home's rows named, the main queue idle",
                  left(), [&] {
        return state.screens->selectedScreenShown() && platform::dispatch::MainQueue::pendingCount() == 0 &&
               homeRowsNamed(state.screens->dump());
    });
    state.summary.tabSeconds = secondsSince(begin);
    state.shot("first-tab");
    const auto dump = state.screens->dump();
    std::ostringstream what;
    what << std::fixed << std::setprecision(2) << state.screenTitle() << ", " << state.homeStatus() << ", "
         << occurrences(dump, kObjectRow) << " object types; login " << state.summary.loginSeconds << "s, boot "
         << state.summary.bootSeconds << "s, tab " << state.summary.tabSeconds << "s";
    state.output.end(what.str());
}

void EntryRunner::tour() {
    auto& state = *state_;
    StallProbe probe;
    state.probe = &probe;
    std::string longestStep;
    double longest = 0;
    const auto step = [&](const char* name, const std::function<void()>& run) {
        probe.reset();
        run();
        if (probe.longestSeconds() > longest) {
            longest = probe.longestSeconds();
            longestStep = name;
        }
    };
    step("sync", [&] { tourSync(); });
    step("record list", [&] { tourRecordList(); });
    step("record page", [&] { tourRecordPage(); });
    step("lists", [&] { tourLists(); });
    step("search", [&] { tourSearch(); });
    step("records", [&] { tourRecords(); });
    step("tools", [&] { tourTools(); });
    step("profile", [&] { tourProfileMenu(); });
    step("offline", [&] { tourOffline(); });
    step("offline record", [&] { tourOfflineEdit(); });
    step("drafts", [&] { tourDrafts(); });
    step("online", [&] { tourOnline(); });
    step("offline reboot", [&] { tourOfflineReboot(); });
    state.probe = nullptr;
    state.summary.longestStallSeconds = longest;
    state.output.out() << "stall: the longest " << std::fixed << std::setprecision(3) << longest << "s ("
                       << longestStep << ")" << std::defaultfloat << std::endl;
}

void EntryRunner::tourLists() {
    auto& state = *state_;
    const auto start = Clock::now();
    const std::size_t types = state.openEveryList("lists");
    state.summary.listsSeconds = secondsSince(start);
    state.output.out() << "lists: " << types << " object types, each list and a record's page from it opened in "
                       << std::fixed << std::setprecision(3) << state.summary.listsSeconds << "s" << std::defaultfloat
                       << std::endl;
}

void EntryRunner::tourSync() {
    auto& state = *state_;
    state.output.begin(2, "sync");
    const auto primer = state.primer();
    if (!primer) throw RunFailure("sync", "no primer");
    // The wiring started the first sync; it ends completed or with an error.
    state.waitFor("sync", "the first sync's end", kSyncLimit, [&] { return State::syncEnded(*primer, state.launched); });
    const auto report = state.syncReport(*primer);
    if (!report.starts_with("completed:")) throw RunFailure("sync", report);
    // The sync runs from the wiring, when the tabs appeared, to its end, which the completed status dates
    // (it may have ended before this step began).
    const auto status = primer->primerStatus();
    const auto now = platform::foundation::Clock::sharedSystem()->now();
    const auto end = status.kind() == quintarel::PrimingStatus::Kind::Completed ? status.lastUpdated() : now;
    state.summary.syncSeconds = std::max(0.0, end.secondsSince1970() - state.tabsShown.secondsSince1970());
    // The home once it has its data: the status card with the sync's time over the object rows.
    state.waitFor("sync", "the home's status card", kStepLimit, [&] {
        return state.homeStatus() != "no status card" && platform::dispatch::MainQueue::pendingCount() == 0;
    });
    state.shot("home");
    std::ostringstream what;
    what << std::fixed << std::setprecision(2) << report << "; it ran " << state.summary.syncSeconds
         << "s from the wiring; the home says " << state.homeStatus();
    state.output.end(what.str());
}

void EntryRunner::tourRecordList() {
    auto& state = *state_;
    state.output.begin(3, "record list");
    state.openFirstObjectType("record list");
    state.summary.listSeconds = state.output.elapsed();
    state.shot("record-list");
    const auto rows = occurrences(state.screens->dump(), kRecordRow);
    state.output.end(state.screenTitle() + ", " + std::to_string(rows) + " records shown");
    state.popToTabRoot();
}

void EntryRunner::tourRecordPage() {
    auto& state = *state_;
    state.output.begin(4, "record page");
    const auto page = state.openRecord("record page", "record-page");
    std::string fields;
    for (const auto& [name, value] : page["fields"].items()) fields += (fields.empty() ? "" : ", ") + name;
    // The page reaches the device through the host's bridge plugins: it scans a printed picture.
    const auto scanned = state.scanFromPage(*state.shownPage()->webView());
    state.output.end(page.value("name", std::string("no record")) + " (" + page.value("id", std::string("?")) + "): " +
                     std::to_string(page["fields"].size()) + " fields (" + fields + "), " +
                     std::to_string(page["editable"].size()) + " editable; the page scanned " + scanned);
    state.popToTabRoot();
}

void EntryRunner::tourSearch() {
    auto& state = *state_;
    state.output.begin(5, "search");
    state.openFirstObjectType("search");
    state.screens->tap("search_field");
    state.waitForTarget("search", "search_list");
    state.screens->search(kSearchQuery);
    state.waitForIdle();
    state.shot("search");
    state.output.end(std::string("query \"") + kSearchQuery + "\" typed");
    state.popToTabRoot();
}

void EntryRunner::tourRecords() {
    auto& state = *state_;
    state.output.begin(6, "records");
    state.screens->selectTab(state.tabIndex(kRecordsTab));
    state.waitForScreen("records");
    // Waits for the first row of `list` and returns it.
    const auto firstRow = [&](const std::string& list) {
        std::optional<std::string> first;
        state.waitFor("records", "a first row in \"" + list + "\"", kStepLimit, [&] {
            first = firstBrowsingRow(state.screens->dump(), list);
            return first.has_value();
        });
        return *first;
    };
    const auto firstType = firstRow("listview_kobjects");
    const auto types = browsingRows(state.screens->dump(), "listview_kobjects");
    state.waitForIdle();
    state.shot("record-types");
    state.screens->tap(firstType);
    const auto record = firstRow("listview_records");
    state.waitForIdle();
    const auto type = firstType.substr(std::string("row_").size());
    const auto records = browsingRows(state.screens->dump(), "listview_records");
    state.shot("records");
    state.screens->tap(record);
    const auto action = firstRow("listview_quickactions");
    state.waitForIdle();
    const auto actions = browsingRows(state.screens->dump(), "listview_quickactions");
    state.shot("records-quick-actions");

    // The action's hybrid page, shown by the runtime plugin once its navigation succeeded.
    const auto runtime = runtimePlugin();
    if (!runtime) throw RunFailure("records", "no runtime plugin");
    const auto before = runtime->nolvarenNavigation()->lastViewController();
    state.screens->tap(action);
    state.waitFor("records", "the quick action's page, its navigation ended, with the main queue idle", kTabLimit, [&] {
        const auto page = runtime->nolvarenNavigation()->lastViewController();
        return page && page != before && page->navigationIsSucess().has_value() &&
               platform::dispatch::MainQueue::pendingCount() == 0;
    });
    if (runtime->nolvarenNavigation()->lastViewController()->navigationIsSucess() != true) {
        throw RunFailure("records", "the quick action's page did not open");
    }
    const auto shown = hybridPageIn(state.screens->selectedScreen());
    state.pageShot(*runtime->hybridContainerManager()->hybridContainer()->webView(),
                   shown ? shown->view().get() : nullptr, "records-quick-action");
    // Closes the page, so no hybrid page outlives the run.
    state.screens->back();
    state.waitForScreen("records");
    state.popToTabRoot();
    state.screens->selectTab(0);
    state.waitForScreen("records");
    state.output.end(std::to_string(types) + " object types; " + type + ": " + std::to_string(records) +
                     " recent records; " + std::to_string(actions) +
                     (actions == 1 ? " quick action" : " quick actions") + ", the first launched");
}

void EntryRunner::tourTools() {
    auto& state = *state_;
    state.output.begin(7, "tools");
    state.screens->selectTab(state.tabIndex("Tools"));
    state.waitForScreen("tools");
    state.waitForTarget("tools", "ttl-metadata");
    state.screens->type("ttl-metadata", "60");
    state.screens->type("ttl-recorddata", "120");
    state.screens->tap("\"Update lifetimes\"");
    state.waitForIdle();
    state.shot("tools");
    state.screens->selectTab(0);
    state.waitForScreen("tools");
    state.output.end("cache lifetimes set: metadata 60, record data 120");
}

void EntryRunner::tourProfileMenu() {
    auto& state = *state_;
    state.output.begin(8, "profile");
    // The drawer, then each of its two sheets: Settings and the runtime's console. Closing a sheet closes
    // the menu with it.
    const auto openMenu = [&] {
        state.screens->tap("userProfilePhoto");
        state.waitForTarget("profile menu", "profileMenu");
        state.waitForIdle();
    };
    const auto closeAll = [&] {
        state.screens->back();
        state.waitFor("profile menu", "the menu and its sheet dismissed, nothing presented, the main queue idle", kStepLimit, [&] {
            const auto& window = state.screens->window();
            return window->topPresentedController() == window->rootViewController() &&
                   platform::dispatch::MainQueue::pendingCount() == 0;
        });
    };
    const auto openSheet = [&](const std::string& row, const std::string& picture) {
        openMenu();
        state.screens->tap(row);
        state.waitFor("profile menu", "the sheet of \"" + row + "\" shown, the main queue idle", kStepLimit, [&] {
            return state.screens->showsSheet() && platform::dispatch::MainQueue::pendingCount() == 0;
        });
        state.shot(picture);
        closeAll();
    };
    openMenu();
    state.shot("profile-menu");
    closeAll();
    openSheet("profileMenuCell_Settings", "settings");
    openSheet("profileMenuCell_Debug Console", "console");
    // The runtime's developer console, its root and log screens as dumps.
    const auto manager = state.serviceManager();
    if (!manager) throw RunFailure("console", "no service manager");
    try {
        writeConsoleDumps(manager->bootstrapper()->bootstrapManager()->debugConsoleView(std::nullopt),
                          state.options.runFolder / "dumps");
    } catch (const std::exception& error) {
        throw RunFailure("console", error.what());
    }
    state.output.end("the profile menu, Settings and the runtime console opened and closed; the console's screens in "
                     "dumps/console-root.txt");
}

void EntryRunner::tourOffline() {
    auto& state = *state_;
    state.output.begin(9, "offline");
    stopServer();
    state.waitForConnectivity("Offline");
    state.shot("offline-home");
    state.output.end("the server stopped and the connectivity monitor saw it; the home says Offline");
}

void EntryRunner::tourOfflineEdit() {
    auto& state = *state_;
    state.output.begin(10, "offline edit");
    const auto before = state.openRecord("offline edit", "offline-record");
    auto& view = *state.shownPage()->webView();
    const auto id = before.value("id", std::string());
    const auto old = before["fields"].value(kEditedField, std::string());
    if (id.empty()) throw RunFailure("offline edit", "the page shows no record");
    state.editedRecord = id;
    state.editedName = before.value("name", id);
    state.editedValue = newPhoneNumber();
    state.editField(view, kEditedField, state.editedValue, "offline edit");
    const auto status = state.saveRecord(view, "offline edit");
    const auto after = state.recordPage(view);
    if (after["fields"].value(kEditedField, std::string()) != state.editedValue) {
        throw RunFailure("offline edit", "the page does not show the saved value: " + status);
    }
    state.pageShot(view, state.shownPage()->view().get(), "offline-record-saved");
    state.popToTabRoot();
    state.output.end(before.value("name", id) + ": " + std::to_string(before["fields"].size()) + " fields; phone " + old +
                     " changed to " + state.editedValue + "; \"" + status + "\"");
}

void EntryRunner::tourDrafts() {
    auto& state = *state_;
    state.output.begin(11, "drafts");
    state.popToTabRoot();
    state.screens->selectTab(state.tabIndex("Drafts"));
    state.waitForScreen("drafts");
    state.waitForTarget("drafts", "listview-drafts");
    const auto items = state.draftItems();
    state.waitForIdle();
    state.shot("drafts");
    state.listedDrafts.clear();
    std::string listed;
    for (const auto& item : items) {
        state.listedDrafts.push_back(item.id);
        listed += (listed.empty() ? "" : ", ") + dastrel::toRawValue(item.operationType) + " of " +
                  item.targetId.value_or("?") + " (" + dastrel::toRawValue(item.state) + ")";
    }
    state.summary.drafts = items.size();
    state.screens->selectTab(0);
    state.waitForScreen("drafts");
    state.output.end(std::to_string(items.size()) + (items.size() == 1 ? " draft" : " drafts") +
                     (listed.empty() ? "" : ": " + listed));
}

void EntryRunner::tourOnline() {
    auto& state = *state_;
    state.output.begin(12, "online");
    startServer();
    state.waitForConnectivity("Online");
    state.waitForUploads(state.listedDrafts);
    // The server took each listed draft once (it refuses a second upload of the same draft).
    std::size_t uploaded = 0;
    for (const auto& edit : state.server.recordEdits()) {
        if (edit.key && std::find(state.listedDrafts.begin(), state.listedDrafts.end(), *edit.key) != state.listedDrafts.end()) {
            ++uploaded;
        }
    }
    state.summary.uploaded = uploaded;
    if (uploaded != state.listedDrafts.size()) {
        throw RunFailure("online", std::to_string(uploaded) + " of " + std::to_string(state.listedDrafts.size()) +
                                       " drafts reached the server");
    }
    std::string serverValue = "none";
    if (!state.editedRecord.empty()) {
        const auto stored = platform::foundation::parseJSON(state.server.storedRecord(state.editedRecord).value_or("{}"));
        serverValue = stored ? (*stored)["fields"][kEditedField].value("value", std::string("none")) : "none";
        if (serverValue != state.editedValue) {
            throw RunFailure("online", "the server's " + state.editedRecord + " has phone " + serverValue);
        }
    }
    state.screens->selectTab(state.tabIndex("Drafts"));
    state.waitForScreen("online");
    state.waitForIdle();
    state.shot("drafts-after-upload");
    const auto left = state.draftItems().size();
    std::string shown = "no record edited";
    if (!state.editedRecord.empty()) {
        const auto page = state.openRecord("online", "online-record", state.editedName);
        shown = "the record page shows " + page["fields"].value(kEditedField, std::string("nothing"));
    }
    state.popToTabRoot();
    state.output.end("the server started and the home says Online; " + std::to_string(uploaded) + " of " +
                     std::to_string(state.listedDrafts.size()) + " drafts uploaded once (the server's " +
                     (state.editedRecord.empty() ? std::string("records unchanged") : state.editedRecord + " has phone " + serverValue) +
                     "); " + std::to_string(left) + " drafts left; " + shown);
}

void EntryRunner::tourOfflineReboot() {
    auto& state = *state_;
    state.output.begin(13, "offline reboot");
    stopServer();
    reload();
    std::string listed;
    try {
        state.openFirstObjectType("offline reboot");
        listed = state.screenTitle() + ": " + std::to_string(listedRows(state.screens->dump(), kRecordRow)) +
                 " records";
    } catch (const RunFailure& failure) {
        if (failure.isInterruption()) throw;
        listed = "no records: " + std::string(failure.what());
    }
    state.summary.offlineSeconds = state.output.elapsed();
    state.popToTabRoot();
    state.output.end("the server stopped; the app booted from the cache and lists " + listed);
}

EntrySummary EntryRunner::finish() {
    auto& state = *state_;
    state.output.begin(14, "background");
    startServer();
    const auto before = state.server.uploads().size();
    QVApplication::shared().enterBackground();
    state.waitFor("background telemetry", "a new telemetry upload with no background task running", kTelemetryLimit, [&] {
        return state.server.uploads().size() > before && QVApplication::shared().runningBackgroundTasks().empty();
    });
    state.summary.uploads = state.server.uploads().size();
    state.output.end("did-enter-background; its telemetry reached the server (uploads: " +
                     std::to_string(state.summary.uploads) + ")");
    if (const auto shell = state.shell()) {
        state.summary.services = shell->getCompositionRoot()->serviceProvider()->servicesById().size();
        state.summary.plugins = shell->getCompositionRoot()->plugins().size();
    }
    state.writeLog();
    state.out << "logs: " << (state.options.runFolder / "logs").string() << std::endl;
    state.summary.tabs = state.screens->tabTitles().size();
    state.summary.screens = state.output.pictures();
    state.summary.missingKeys = platform::foundation::missingLocalizationKeyCount();
    state.summary.missingImages = platform::foundation::missingImageCount();
    state.summary.recordsPerType = state.options.recordsPerType;
    state.summary.peakRSSKilobytes = peakResidentKilobytes().value_or(0);
    state.out << state.summary.line() << std::endl;
    return state.summary;
}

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
        line += ", presented " + top->debugName();
    }
    line += std::string("; server ") + (state.server.isRunning() ? "running" : "stopped") + ", " +
            (State::reachable() ? "online" : "offline");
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
    state.waitFor("wait", "the time asked for", std::chrono::seconds(static_cast<long>(seconds) + 1), [&] { return Clock::now() >= until; });
}

std::filesystem::path EntryRunner::shot(const std::string& name) { return state_->shot(name); }

void EntryRunner::sync() {
    auto& state = *state_;
    const auto primer = state.primer();
    if (!primer || !state.watchPrimer()) throw RunFailure("sync", "no primer");
    const int before = state.syncs->finished;
    const auto asked = platform::foundation::Clock::sharedSystem()->now();
    primer->performSync();
    state.waitFor("sync", "the sync's end", kSyncLimit, [&] { return state.syncs->finished > before && State::syncEnded(*primer, asked); });
    const auto report = state.syncReport(*primer);
    if (!report.starts_with("completed:")) throw RunFailure("sync", report);
    state.out << "sync: " << report << std::endl;
}

void EntryRunner::stopServer() {
    // The test server's shutdown is the harness's work, no stall of the program's.
    if (state_->probe) {
        state_->probe->ignore([&] { state_->server.stop(); });
    } else {
        state_->server.stop();
    }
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

void EntryRunner::edit(const std::string& field, const std::string& value) {
    auto& state = *state_;
    state.editField(state.shownRecordPage("edit"), field, value, "edit");
}

std::string EntryRunner::save() {
    auto& state = *state_;
    return state.saveRecord(state.shownRecordPage("save"), "save");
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
    state.waitFor("reload", "the rebuilt application's tabs and selected screen, with the main queue idle", kTabLimit, [&] {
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
