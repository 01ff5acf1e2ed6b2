/*
 * Drives a whole app run in one process: it starts a demo server, signs a user in by typing into
 * the login screen, boots the hybrid runtime in a window, syncs records and then boots again with
 * the server stopped. startUp() must succeed before the other steps, because they use the window,
 * assembly, primer and screen it leaves in State. Asynchronous work is awaited by turning the main
 * loop until a condition holds, and a step that goes wrong throws RunFailure with its name. Page
 * changes are counted through one list of route outcomes. The destructor unwinds all this in a
 * fixed order, since stores and process-wide settings outlive single objects.
 */
#include "TestSupport/HostRunner/HostRunner.h"

#include "Bastrove/Encryption/Z1CryptoUtils.h"
#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Container/HybridViewController.h"
#include "Corvessa/MHC/RuntimeController.h"
#include "CumulexPluginDocumentScanner/DocumentScanner.h"
#include "Dastrel/Sources/SqliteStore/SQLiteConnection.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Gallowin/Domain/Runtime/PlatformRuntimeWebView.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/Dump.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "TestSupport/HostRunner/ConsoleDumps.h"
#include "TestSupport/HostRunner/DemoShell.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/StepWaits.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"
#include "TestSupport/PlatformServer/TestUser.h"
#include "TestSupport/Priming/PrimingAssembly.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using outside::quorvanesdk::QVUserAccountManager;
using platform::foundation::ErrorPtr;

constexpr const char* kKeyLabel = "Gallowin";
constexpr const char* kRedacted = "<redacted>";
constexpr double kScreenWidth = 390;
constexpr double kScreenHeight = 844;
// The destructor waits up to this long twice, first for the primer and then for the stores, so
// closing a run can take about 20 seconds at worst.
constexpr std::chrono::milliseconds kStoreCloseLimit{10000};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string describe(const ErrorPtr& error) { return error ? error->description() : "unknown error"; }

corvessa::PageRef homePage() { return corvessa::PageRef{"standard__namedPage", {{"pageName", "home"}}, {}}; }

corvessa::PageRef quickActionPage(const std::string& type, const std::string& id) {
    return corvessa::PageRef{"standard__quickAction", {{"actionName", "Edit"}, {"objectApiName", type}},
                             {{"recordId", id}}};
}

// The switch has no default, so a compiler that checks enum switches can point out a level added
// later; the "?" below answers only for a value outside the enum.
std::string levelName(outside::quorvanesdk::QVSDKLogger::Level level) {
    using Level = outside::quorvanesdk::QVSDKLogger::Level;
    switch (level) {
        case Level::debug: return "DEBUG";
        case Level::info: return "INFO";
        case Level::warning: return "WARNING";
        case Level::error: return "ERROR";
    }
    return "?";
}

// Makes `folder` (and its parents) and leaves it to its owner alone (0700).
void makePrivateFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // Only the folder itself is narrowed, not the parents made on the way. This is done on each
    // call, so a folder left by an earlier run with wider permissions is narrowed too.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

// A missing file, text that is no number and a number outside 1 to 65535 all give nothing, and the
// server then gets no preferred port. A file holding "70000" is read but refused by the range
// check.
std::optional<int> readPort(const std::filesystem::path& file) {
    std::ifstream in(file);
    int port = 0;
    if (in >> port && port > 0 && port < 65536) return port;
    return std::nullopt;
}

}  // namespace

// The steps' shared state, held by pointer in HostRunner. It must stay at one address, because the
// scanner's presenter below captures `this`.
struct HostRunner::State {
    // Hears the outcomes of the routes of the runner's hybrid view controllers, in order.
    class RouteOutcomes : public corvessa::HybridViewRoutingDelegate {
    public:
        // Takes no route over and leaves the completion uncalled; this delegate only records how
        // routes end.
        bool routeTo(const corvessa::PageReferenceRoute&, corvessa::HybridViewController&, RouteCompletion) override {
            return false;
        }
        void routeDidStart(corvessa::HybridViewController&, const corvessa::PageReferenceRoute&) override {}
        void routeDidSucceed(corvessa::HybridViewController&, const corvessa::PageReferenceRoute& route) override {
            // The "routed " prefix is a contract with waitForPage(), which takes a last outcome
            // without it as a failure and uses the whole text as the error.
            outcomes.push_back("routed " + route.pageReference.type);
        }
        void routeDidFail(corvessa::HybridViewController&, const corvessa::PageReferenceRoute& route,
                          ErrorPtr error) override {
            outcomes.push_back("failed " + route.pageReference.type + ": " + describe(error));
        }

        std::vector<std::string> outcomes;
    };

    // The runtime shown in a window: a hybrid container over a manager's boot manager, its view controllers
    // in a navigation controller.
    struct Screen {
        // Belongs to one runtime; show() replaces the whole Screen when it puts another manager's
        // runtime in the window.
        std::shared_ptr<corvessa::HybridContainer> container;
        std::shared_ptr<platform::ui::NavigationController> navigation;
        // The bottom page comes first and the top page last. route() appends here and pushes the
        // same controller, and reload() swaps the last entry and sets the navigation stack from
        // this list, so the two must be changed together.
        std::vector<std::shared_ptr<corvessa::HybridViewController>> controllers;
    };

    Options options;
    std::ostream& out;
    std::filesystem::path dataRoot;
    // The demo user's tokens, as the login gave them; redacted from the output.
    std::string token;
    std::string refreshToken;
    // Kept as text, not as the decoded key, because this is the form redact() searches the log
    // lines for.
    std::optional<std::string> storeKeyText;
    PlatformServer server;
    // Empty until startUp() has prepared the data root. waitFor() dereferences it unchecked, so no
    // step that waits may run earlier; the destructor does check it, since startUp() can fail
    // before this is made.
    std::optional<platform::web::MainLoop> loop;
    std::shared_ptr<outside::quorvanesdk::QVUserAccount> user;
    std::unique_ptr<PrimingAssembly> assembly;
    std::shared_ptr<quintarel::QuintarelPrimer> primer;
    std::shared_ptr<platform::ui::Window> window;
    // The app shell around the page: the window's root.
    std::unique_ptr<DemoShell> shell;
    // One recorder for all controllers, of the online and the offline boot alike, so a wait counts
    // outcomes whichever controller reported them.
    std::shared_ptr<RouteOutcomes> routes = std::make_shared<RouteOutcomes>();
    Screen screen;
    // Null until finish() makes it. From then on route() reads record names through it instead of
    // through the assembly's manager.
    std::shared_ptr<gallowin::GallowinManager> offlineManager;
    RunSummary summary;
    // The document scanner the page reaches through the bridge; it presents over the navigation.
    std::shared_ptr<cumulexplugindocumentscanner::DocumentScanner> scanner =
        cumulexplugindocumentscanner::DocumentScanner::make(
            [this](std::shared_ptr<platform::ui::ViewController> controller, bool animated) {
                // Looks the navigation up when the scanner presents, not when it is made, so the
                // one scanner serves each screen show() builds. Before a navigation is there,
                // nothing is presented.
                if (screen.navigation) screen.navigation->present(std::move(controller), animated);
            },
            nullptr);

    StepWaits waits;

    // The waits take their settings from the member `options`, because givenOptions has been moved
    // from by then. Members are initialised in the order of their declaration, so `options` must
    // stay declared before `waits`.
    State(Options givenOptions, std::ostream& output)
        : options(std::move(givenOptions)), out(output), waits(options.interrupted, options.deadline) {}

    // Runs the main loop until `done` holds; fails `step`, naming `what` it waited for, after `limit`.
    void waitFor(const std::string& step, const std::string& what, std::chrono::seconds limit,
                 const std::function<bool()>& done) {
        waits.wait(*loop, step, what, limit, done);
    }

    std::string redact(std::string text) const {
        std::vector<std::string> secrets{token, refreshToken};
        if (storeKeyText) secrets.push_back(*storeKeyText);
        for (const auto& secret : secrets) {
            // An empty secret has to be skipped: it would be found at every position, and the loop
            // would insert the replacement without end. The tokens are empty until the login has
            // given them.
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
        // A fresh run drops only the data folder, before it is made anew. The port file, the
        // pictures and the logs beside it stay.
        if (options.fresh) std::filesystem::remove_all(dataRoot);
        makePrivateFolder(dataRoot);
        makePrivateFolder(options.runFolder / "screens");
        makePrivateFolder(options.runFolder / "logs");
        // Set before the server, the login and the stores start, so that what they keep under the
        // application's data root lands in this run's folder.
        platform::foundation::ApplicationData::setRoot(dataRoot);
    }

    void startDemoServer() {
        const auto portFile = options.runFolder / "port";
        // The port an earlier run wrote is asked for again; the port really in use is read back
        // after the start and written to the file for the next run.
        if (const auto port = readPort(portFile)) server.setPreferredPort(*port);
        const auto start = Clock::now();
        try {
            startDemoMode(server, options.recordsPerType);
        } catch (const std::exception& error) {
            throw RunFailure("server", error.what());
        }
        summary.serverSeconds = secondsSince(start);
        server.setPreferredPort(server.port());  // a restart keeps the instance URL
        std::ofstream(portFile) << server.port() << "\n";
        // Called once the server is up and its port is settled, but before the sign-in, so the
        // caller's hook can still act on the server ahead of the app's first request.
        if (options.serverStarted) options.serverStarted(server);
        out << "server: " << server.baseURL() << std::endl;
    }

    gallowin::GallowinManager::KeyProvider storeKey() {
        // Called for the signed-in boot and again for the offline one, under the same label. Each
        // call refreshes the text that redact() hides.
        storeKeyText = bastrove::Z1CryptoUtils::getKeyFromLabel(kKeyLabel);
        if (!storeKeyText) throw RunFailure("sign-in", "no store key for the label");
        auto key = platform::foundation::base64Decoded(*storeKeyText);
        if (!key) throw RunFailure("sign-in", "the store key is not Base64");
        // The provider owns a copy of the decoded bytes, so it does not depend on this State or on
        // the local `key` when it is called later.
        return [key = *key] { return key; };
    }

    // Signs the demo user in through the SDK's login screen, typed as a person types it. An account kept
    // by an earlier run holds tokens of an earlier server, so it is signed out first.
    void signInThroughLoginScreen() {
        // The server brings its own certificate authority, which has to be trusted before the
        // login screen makes its first request to it.
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        outside::quorvanesdk::QVSDKAuthHelper::logout();
        outside::quorvanesdk::QVSDKAuthHelper::setLoginServerURL(server.baseURL());
        // A fresh, empty root controller gives the login screen something to be presented over,
        // and makes the presented controller looked up below the login's own.
        window->setRootViewController(platform::ui::make<platform::ui::ViewController>());
        auto signedIn = std::make_shared<bool>(false);  // the SDK keeps the completion until it has run
        outside::quorvanesdk::QVSDKAuthHelper::loginIfRequired([signedIn] { *signedIn = true; });
        const auto login = std::dynamic_pointer_cast<platform::declarative::HostingController>(
            window->rootViewController()->presentedViewController());
        if (!login) throw RunFailure("sign-in", "no login screen");
        platform::foundation::ManualClock clock;  // typing and tapping start no timer
        platform::declarative::Driver driver(login->host(), clock);
        driver.type(driver.find("login.username"), testuser::kUserName);
        driver.type(driver.find("login.password"), testuser::kPassword);
        driver.tap(driver.find("login.submit"));
        waitFor("sign-in", "the login's completion", std::chrono::seconds(30), [&] { return *signedIn; });
        // The screen goes with its own dismissal; the run's screens take the window after it.
        waitFor("sign-in", "the login screen's dismissal", std::chrono::seconds(30),
                [&] { return window->rootViewController()->presentedViewController() == nullptr; });
        // Read only after the login's completion, when the account is there. A token that is
        // absent becomes an empty string, which redact() skips.
        user = QVUserAccountManager::shared().currentUser();
        token = user->credentials()->accessToken().value_or("");
        refreshToken = user->credentials()->refreshToken().value_or("");
    }

    void signIn() {
        signInThroughLoginScreen();
        const auto storeFolder = dataRoot / "vsdk_db";
        // Looked up before the assembly is built over the same folder, so a database made by this
        // run cannot make a cold run count as warm.
        summary.warm = std::filesystem::exists(storeFolder / "records" / dastrel::SQLiteConnection::kDatabaseFileName);
        try {
            // storeKey() runs inside this try and throws RunFailure itself; the first handler
            // passes that on as it is, and the second gives other exceptions the step's name.
            assembly = std::make_unique<PrimingAssembly>(storeFolder, user, storeKey());
        } catch (const RunFailure&) {
            throw;
        } catch (const std::exception& error) {
            throw RunFailure("sign-in", error.what());
        }
        out << "data root: " << dataRoot.string() << " (" << (summary.warm ? "warm" : "cold") << ")" << std::endl;
    }

    std::shared_ptr<corvessa::HybridViewController> makeController(const std::shared_ptr<corvessa::HybridContainer>& container,
                                                                    corvessa::PageRef page) {
        auto controller = platform::ui::make<corvessa::HybridViewController>(
            corvessa::PageReferenceRoute{std::move(page)}, container, std::nullopt, std::nullopt);
        // Without the shared recorder a route of this controller would leave no outcome, and
        // waitForPage() would wait for it until its limit.
        controller->setRoutingDelegate(routes);
        return controller;
    }

    // A container over `manager`'s runtime, its home page shown in the window.
    void show(gallowin::GallowinManager& manager) {
        auto bootstrapper = manager.bootstrapper();
        // Lets go of the previous container, navigation and controllers before the new ones are
        // built. This matters in finish(), where the online screen is still held at this point.
        screen = Screen{};
        screen.container = corvessa::HybridContainer::make("Tarvelle", bootstrapper->containerManager(),
                                                           bootstrapper->mhcBooter(),
                                                           {bootstrapper->draftQueuePlugin(), scanner}, {}, true, false);
        // The bootstrapper gets the container's web view here, so callers run show() before boot()
        // on the same manager.
        bootstrapper->setWebView(std::make_shared<gallowin::PlatformRuntimeWebView>(screen.container->webView()));
        auto home = makeController(screen.container, homePage());
        screen.controllers.push_back(home);
        // The page is the home tab of the app shell; its tab's navigation controller takes the routes.
        shell = std::make_unique<DemoShell>(assembly->platformAPI(), home);
        window->setRootViewController(shell->rootViewController());
        // The shell may have no selected navigation right after it is made, so the loop turns
        // until it has one; route() and the scanner need it.
        waitFor("shell", "the shell's selected navigation", kPageLimit,
                [&] { return shell->selectedNavigation() != nullptr; });
        screen.navigation = shell->selectedNavigation();
        out << shell->tabBarLine() << std::endl;
        home->view();
        screen.container->bootstrap();
    }

    // Boots `manager`'s runtime from the cache if available and waits for its completion.
    void boot(gallowin::GallowinManager& manager, const std::string& step) {
        // No value means the boot still runs, an empty string that it succeeded, and other text is
        // the error. The callback shares ownership, so it still has somewhere to write if the wait
        // gives up first and this function has been left.
        auto outcome = std::make_shared<std::optional<std::string>>();
        manager.bootstrapper()->bootstrap(true, nullptr, [outcome](ErrorPtr error) {
            *outcome = error ? describe(error) : "";
        });
        waitFor(step, "the runtime's boot", kPageLimit, [&] { return outcome->has_value(); });
        if (!outcome->value().empty()) throw RunFailure(step, outcome->value());
    }

    // The page scans the tour's picture inline through the bridge; prints the first line read.
    void scanFromPage(const std::string& step) {
        const auto picture = readPicture(HOST_RUNNER_SCAN_PICTURE);
        const platform::foundation::JSON options = {
            {"imageSource", "INPUT_IMAGE"},
            {"inputImageBytes", {"data:image/png;base64," + platform::foundation::base64Encoded(picture)}}};
        auto answer = std::make_shared<std::optional<platform::foundation::Result<platform::foundation::JSON>>>();
        // The script resolves its promise with documents and failure together, so a failed scan
        // does arrive as an answer. A failure of the result itself means the script could not run
        // to its end.
        screen.container->webView()->callAsyncJavaScriptFunction(
            "return await new Promise(resolve => __cumulex.plugins.documentScanner.scan(JSON.parse(options),"
            " (documents, failure) => resolve(JSON.stringify({documents, failure}))));",
            {{"options", options.dump()}}, [answer](auto result) { *answer = std::move(result); });
        waitFor(step, "the page's scan", kPageLimit, [&] { return answer->has_value(); });
        if ((*answer)->isFailure()) throw RunFailure(step, describe((*answer)->error()));
        const auto report = platform::foundation::JSON::parse((*answer)->value().get<std::string>());
        // A report without documents is the scan's own failure; the whole report becomes the error
        // text, so the page's `failure` value is shown with it.
        if (!report.contains("documents") || report["documents"].empty()) throw RunFailure(step, report.dump());
        const auto text = report["documents"][0]["text"].get<std::string>();
        // When the text has no line break, find() returns npos and substr() keeps it whole; "Total
        // 12\nThanks" prints as "Total 12".
        out << "scan: \"" << text.substr(0, text.find('\n')) << "\" (" << report["documents"][0]["blocks"].size()
            << " blocks)" << std::endl;
    }

    static std::string readPicture(const std::filesystem::path& file) {
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream bytes;
        // The bytes are copied unchanged, line ends included. A file that cannot be opened gives
        // an empty string here rather than an error.
        bytes << stream.rdbuf();
        return bytes.str();
    }

    bool pageReady() const {
        // False while no container is shown, and again while a reload is under way, so it can be
        // asked at any time. It tells of the runtime only, not of whether a route has ended.
        return screen.container && screen.container->runtimeController()->state().kind == corvessa::RuntimeState::Kind::ready;
    }

    // Waits for the ready report with the main queue idle and for `routeCount` route outcomes.
    void waitForPage(const std::string& step, std::size_t routeCount) {
        const auto what =
            "the page's ready report and " + std::to_string(routeCount) + " route outcomes, with the main queue idle";
        // All three must hold in the same check: a ready runtime may still be routing, and a
        // reported route may have left work on the main queue. The count is the total in the list,
        // not the number of new outcomes, so callers pass the present size plus one, or 1 when the
        // list started empty.
        waitFor(step, what, kPageLimit, [&] {
            return pageReady() && routes->outcomes.size() >= routeCount &&
                   platform::dispatch::MainQueue::pendingCount() == 0;
        });
        // Needs a routeCount of at least 1, as back() on an empty list is undefined. Only the
        // newest outcome decides; earlier failures in the list are not looked at again.
        const auto& last = routes->outcomes.back();
        if (!last.starts_with("routed ")) throw RunFailure(step, last);
    }

    void runSync(const std::string& step) {
        const auto start = Clock::now();
        const auto end = PrimingAssembly::startSync(*primer);
        waitFor(step, "the sync's end", kSyncLimit, [&] { return end->ended(); });
        // Overwrites the time startUp() measured, so the summary holds the latest sync that ended.
        summary.syncSeconds = secondsSince(start);
        reportSync(step);
    }

    // Prints the sync's outcome; a sync that did not complete fails `step`.
    void reportSync(const std::string& step) {
        const auto report = syncReport();
        out << "sync: " << report << std::endl;
        // The text is printed before this check, so a failed sync shows its counts too. "not
        // completed: ..." does not begin with "completed:" and therefore fails the step, as does
        // "error: ...".
        if (!report.starts_with("completed:")) throw RunFailure(step, report);
    }

    // "completed: Account 50/50, Contact 50/50" (primed of listed, per type), or "error: <text>".
    std::string syncReport() const {
        const auto status = primer->primerStatus();
        // An error status that carries no error value falls through and is reported as "not
        // completed:" with the counts reached.
        if (status.kind() == quintarel::PrimingStatus::Kind::Error && status.errorValue()) {
            return "error: " + status.errorValue()->description();
        }
        std::string report = status.kind() == quintarel::PrimingStatus::Kind::Completed ? "completed:" : "not completed:";
        std::string separator = " ";
        for (const auto& [type, entry] : primer->progressStatus()->objects.get()) {
            report += separator + type + " " + std::to_string(entry->recordsCompleted.get()) + "/" +
                      std::to_string(entry->totalRecords.get());
            separator = ", ";
        }
        return report;
    }

    std::string pageText() {
        auto text = std::make_shared<std::optional<std::string>>();
        // A page without the root element, a failed script and a result that is no string all read
        // as empty text, so this throws only when the wait itself fails. The main loop turns
        // meanwhile, and what is shown may change.
        screen.container->webView()->evaluateScript(
            "(document.querySelector('main[vwr-root]') || {textContent: ''}).textContent",
            [text](platform::foundation::Result<platform::foundation::JSON> result) {
                *text = result.isSuccess() && result.value().is_string() ? result.value().get<std::string>() : "";
            });
        waitFor("page text", "the page's text", kPageLimit, [&] { return text->has_value(); });
        return **text;
    }

    std::filesystem::path writeShot(const std::string& name) {
        auto png = std::make_shared<std::optional<platform::foundation::Result<platform::foundation::Data>>>();
        screen.container->webView()->snapshot(platform::web::WebView::SnapshotCompletion(
            [png](platform::foundation::Result<platform::foundation::Data> result) { *png = std::move(result); }));
        waitFor("snapshot", "the page's snapshot", kPageLimit, [&] { return png->has_value(); });
        // The page's own picture is required and its failure ends the step, unlike the native
        // screen's below.
        if ((*png)->isFailure()) throw RunFailure("snapshot", describe((*png)->error()));
        const auto file = options.runFolder / "screens" / (name + ".png");
        std::ofstream(file, std::ios::binary) << (*png)->value();
        out << "screen: " << file.string() << std::endl;
        // Reuses the snapshot just taken, so both pictures show the same moment of the page. The
        // returned path is the page picture's, not the native one's.
        writeNativeScreen(name, (*png)->value());
        return file;
    }

    // The view that shows the page: the root view of the controller that holds the web view now.
    const platform::ui::View* webHolder() const {
        // The controllers share the container's web view, so it is searched for at each call
        // instead of remembered. The pointer is not owned; use it at once, before the main loop
        // turns or the controllers change.
        const auto holder = std::find_if(screen.controllers.begin(), screen.controllers.end(),
                                         [](const auto& controller) { return controller->webView() != nullptr; });
        return holder == screen.controllers.end() ? nullptr : (*holder)->view().get();
    }

    // Writes the window's native screen, bars included, with the page's snapshot in the web view's place,
    // as "<run folder>/screens/<name>.native.png". A picture that cannot be drawn is reported, never fatal.
    void writeNativeScreen(const std::string& name, const platform::foundation::Data& pagePNG) {
        const auto page = platform::ui::ImageCodec::decode(pagePNG);
        const platform::ui::View* holder = webHolder();
        platform::render::RenderOptions picture;
        picture.viewContent = [&](const platform::ui::View& view) -> std::optional<platform::ui::Image> {
            // Matches by address, so only the holder's place gets the snapshot. With no holder, or
            // a snapshot that cannot be decoded, the screen is drawn without the page's picture.
            return &view == holder ? page : std::nullopt;
        };
        const auto png = platform::render::renderPNG(*window, picture);
        if (png.isFailure()) {
            out << "native screen not drawn: " << describe(png.error()) << std::endl;
            return;
        }
        const auto file = options.runFolder / "screens" / (name + ".native.png");
        std::ofstream(file, std::ios::binary) << png.value();
        out << "screen: " << file.string() << std::endl;
    }

    std::string recordName(gallowin::GallowinManager& manager, const std::string& type, const std::string& id) {
        auto provider = std::make_shared<gallowin::DastrelDataProvider>();
        provider->configureWithService(manager.shared_from_this());
        auto name = std::make_shared<std::optional<std::string>>();
        // Cache only, so the answer comes from the local store. This is what lets finish() show
        // that a record is still there with the server stopped.
        provider->record(type, id, {"Name"}, ravensel::RavenselCachePolicy::cacheOnly, std::nullopt,
                         [name, type](platform::foundation::Result<ravensel::RecordRepresentation> result) {
                             if (result.isFailure()) {
                                 *name = "error: " + describe(result.error());
                                 // Failures come back as text beginning with "error: " instead of
                                 // being thrown. finish() tests for that prefix, while route()
                                 // hands the text to its caller as it is.
                                 return;
                             }
                             const auto& fields = result.value().fields();
                             // Fields are keyed by type and field together: for type "Account" the
                             // key is "Account.Name", although the request above names just
                             // "Name".
                             const auto found = fields.find(type + ".Name");
                             *name = found != fields.end() && found->second.stringValue()
                                         ? *found->second.stringValue()
                                         : "error: no Name";
                         });
        waitFor("record", "the record from the store", kPageLimit, [&] { return name->has_value(); });
        return **name;
    }

    // Every log line so far, by component: the SDK logger's components, then the platform API's
    // logger as "Platform"; secrets redacted.
    std::vector<std::pair<std::string, std::vector<std::string>>> logLines() const {
        std::vector<std::pair<std::string, std::vector<std::string>>> components;
        for (const auto& component : outside::quorvanesdk::QVSDKLogger::components()) {
            // This reference into the vector holds only until the next emplace_back, so a
            // component's lines are filled before another component is added.
            auto& lines = components.emplace_back(component, std::vector<std::string>{}).second;
            for (const auto& entry : outside::quorvanesdk::QVSDKLogger::shared(component)->entries()) {
                lines.push_back(levelName(entry.level) + " " + redact(entry.message));
            }
        }
        // Without an assembly, as before the sign-in is done, only the SDK's components are
        // listed.
        if (assembly) {
            auto& lines = components.emplace_back("Platform", std::vector<std::string>{}).second;
            for (const auto& message : assembly->logger()->messages()) lines.push_back(redact(message));
        }
        return components;
    }

    // One file per component, readable by its owner only like the data root's files.
    void writeLogs() {
        // A component without lines still gets a file, an empty one. The names go through
        // safeFolderName, since they become file names.
        for (const auto& [component, lines] : logLines()) {
            std::string text;
            for (const auto& line : lines) text += line + "\n";
            try {
                platform::security::writePrivateFileAtomically(
                    options.runFolder / "logs" / (platform::foundation::ApplicationData::safeFolderName(component) + ".log"),
                    text, platform::security::Durability::deferred);
            } catch (const std::exception&) {
                // That component's file is left out; the run's outcome stands without it.
            }
        }
        out << "logs: " << (options.runFolder / "logs").string() << std::endl;
    }
};

HostRunner::HostRunner(Options options, std::ostream& output)
    : state_(std::make_unique<State>(std::move(options), output)) {}

HostRunner::~HostRunner() {
    auto& state = *state_;
    // Stopped first, so that work still under way gets no more answers from it while the objects
    // below are let go.
    state.server.stop();
    // The record stores close once the last of the run's work lets go of them; the next run in this
    // process opens them again.
    std::vector<std::weak_ptr<dastrel::SQLiteStore>> stores;
    // Weak pointers, taken while the managers are still reachable: they do not keep the stores
    // open, but tell later when the last owner has gone. Either manager may be missing when a run
    // ended early.
    for (const auto* manager : {state.offlineManager.get(), state.assembly ? state.assembly->manager().get() : nullptr}) {
        if (manager) stores.push_back(manager->bootstrapper()->sqliteStore());
    }
    // A sync still under way holds the primer, and through it a manager and its web view, which may only
    // be let go on this thread: hold the managers until that work has let go of the primer.
    std::vector<std::shared_ptr<gallowin::GallowinManager>> managers;
    for (auto manager : {state.offlineManager, state.assembly ? state.assembly->manager() : nullptr}) {
        if (manager) managers.push_back(std::move(manager));
    }
    // Without a primer this is empty and counts as expired, so the wait below has nothing to wait
    // for.
    const std::weak_ptr<quintarel::QuintarelPrimer> primer = state.primer;
    state.screen = State::Screen{};
    state.window.reset();
    state.primer.reset();
    state.offlineManager.reset();
    // The loop has to turn here, because a sync under way may need the main thread to finish and
    // release the primer. When the limit passes, the teardown goes on regardless.
    if (state.loop) state.loop->runUntil([&] { return primer.expired(); }, kStoreCloseLimit);
    state.assembly.reset();
    // Drops the references that kept the managers alive through the wait, on this thread. Only
    // after this can the stores expire, so the second wait must come later.
    managers.clear();
    if (state.loop) {
        state.loop->runUntil([&] { return std::all_of(stores.begin(), stores.end(), [](const auto& store) {
                                 return store.expired();
                             }); },
                             kStoreCloseLimit);
    }
    // The current user, the server trust and the data root belong to the process, not to this
    // runner. They are cleared last, after the stores' wait, so a next run in the process does not
    // begin with this one's.
    QVUserAccountManager::shared().setCurrentUser(nullptr);
    clearServerTrust();
    platform::foundation::ApplicationData::setRoot({});
}

void HostRunner::startUp() {
    auto& state = *state_;
    try {
        // Prepared outside the loop's lifetime: when this fails, no loop, server or window exists
        // yet, and the destructor skips its waits.
        state.prepareDataRoot();
    } catch (const std::exception& error) {
        throw RunFailure("data root", error.what());
    }
    state.loop.emplace();
    state.startDemoServer();
    state.window = std::make_shared<platform::ui::Window>(
        platform::ui::Rect{{0, 0}, {kScreenWidth, kScreenHeight}});
    state.window->makeKeyAndVisible();
    // Needs the server for the URL and certificate, the window for the login screen and the loop
    // for its waits, so it comes after all three.
    state.signIn();

    const auto bootStart = Clock::now();
    state.show(*state.assembly->manager());
    state.boot(*state.assembly->manager(), "boot");
    state.summary.bootSeconds = secondsSince(bootStart);
    state.primer = state.assembly->makePrimer();
    const auto syncStart = Clock::now();
    // Started before the first page is awaited, so the two overlap. The sync's time therefore runs
    // at least until the first page's picture is written, even if the sync ended earlier.
    const auto syncEnd = PrimingAssembly::startSync(*state.primer);
    state.waitForPage("first page", 1);
    // Counted from the start of the boot, so this figure includes bootSeconds and is not to be
    // added to it.
    state.summary.pageSeconds = secondsSince(bootStart);
    state.out << dump() << std::endl;
    state.writeShot("first-page");
    state.waitFor("sync", "the sync's end", kSyncLimit, [&] { return syncEnd->ended(); });
    state.summary.syncSeconds = secondsSince(syncStart);
    state.reportSync("sync");
    // route() opens the first record's edit page and returns its name from the store. This has to
    // follow the sync, which brings the record, and it leaves that page on top for the next
    // picture.
    state.out << "record: " << route(kDemoRecordTypes[0], demoRecordId(kDemoRecordTypes[0], 1)) << std::endl;
    state.writeShot("quick-action");
    state.scanFromPage("scan");
    // The developer console of this boot, as its root and log screens' dumps.
    try {
        writeConsoleDumps(state.assembly->manager()->bootstrapper()->bootstrapManager()->debugConsoleView(std::nullopt),
                          screensFolder());
    } catch (const std::exception& error) {
        throw RunFailure("console", error.what());
    }
    state.out << "console: " << (screensFolder() / "console-root.txt").string() << std::endl;
}

RunSummary HostRunner::finish() {
    auto& state = *state_;
    // The server stops before the offline manager is made, so nothing in the second boot can be
    // answered by it. The time measured below leaves the stopping out.
    state.server.stop();
    state.out << "server: stopped" << std::endl;
    const auto start = Clock::now();
    // Opens the same records folder the sync filled, with a key asked for anew, so the second boot
    // reads what the first one stored.
    state.offlineManager = gallowin::GallowinManager::make(state.assembly->recordsFolder(), state.storeKey(), nullptr,
                                                           state.assembly->platformAPI());
    if (!state.offlineManager) throw RunFailure("offline boot", "no service manager");
    // Cleared so that the offline page's outcome is the first in the list; the online outcomes
    // would otherwise satisfy the wait for 1 at once.
    state.routes->outcomes.clear();
    state.show(*state.offlineManager);
    state.boot(*state.offlineManager, "offline boot");
    state.waitForPage("offline page", 1);
    state.summary.offlineSeconds = secondsSince(start);
    const std::string type = kDemoRecordTypes[0];
    const auto name = state.recordName(*state.offlineManager, type, demoRecordId(type, 1));
    // Cuts the seven characters of "error: ", so "error: no Name" fails the step with "no Name".
    if (name.starts_with("error: ")) throw RunFailure("offline record", name.substr(7));
    state.out << "offline: " << demoRecordId(type, 1) << " answered from the store: " << name << std::endl;
    state.writeLogs();
    state.summary.recordsPerType = state.options.recordsPerType;
    // An unreadable peak is given as 0 instead of failing a run that has otherwise succeeded.
    state.summary.peakRSSKilobytes = peakResidentKilobytes().value_or(0);
    state.out << state.summary.line() << std::endl;
    return state.summary;
}

std::string HostRunner::dump() {
    auto& state = *state_;
    // The text is fetched first because that turns the main loop; the web view's holder is looked
    // up afterwards, so its pointer is current while the window is dumped.
    const auto text = state.pageText();
    const platform::ui::View* webHolder = state.webHolder();
    // The page's content is not part of the native view tree, so the holder's entry gets the
    // page's text; for other views the function returns nothing.
    return platform::ui::testing::dump(*state.window, [&](const platform::ui::View& view) -> std::optional<std::string> {
        if (&view != webHolder) return std::nullopt;
        return "WebView \"" + text + "\"";
    });
}

std::string HostRunner::shortDump() {
    auto& state = *state_;
    const auto top = state.screen.navigation ? state.screen.navigation->topViewController() : nullptr;
    // "deep" counts the opened pages with the home page included, so the home alone reads "1
    // deep". Reading the page's text needs a container, so this is for use after startUp().
    return "shown: " + (top ? top->debugName() : std::string("none")) + " (" +
           std::to_string(state.screen.controllers.size()) + " deep) page \"" + state.pageText() + "\" runtime " +
           (state.pageReady() ? "ready" : "not ready") + ", server " + (state.server.isRunning() ? "running" : "stopped");
}

std::filesystem::path HostRunner::shot(const std::string& name) { return state_->writeShot(name); }

std::string HostRunner::route(const std::string& type, const std::string& id) {
    auto& state = *state_;
    auto controller = state.makeController(state.screen.container, quickActionPage(type, id));
    state.screen.controllers.push_back(controller);
    // Taken before the push, so an outcome reported during the push itself is still counted. With
    // 2 outcomes in the list, the wait is for 3.
    const auto expected = state.routes->outcomes.size() + 1;
    state.screen.navigation->push(controller, false);
    controller->view();
    state.waitForPage("route", expected);
    auto& manager = state.offlineManager ? *state.offlineManager : *state.assembly->manager();
    return state.recordName(manager, type, id);
}

void HostRunner::sync() { state_->runSync("sync"); }

void HostRunner::stopServer() { state_->server.stop(); }

void HostRunner::startServer() {
    auto& state = *state_;
    // Starting a running server does nothing, so the command can be repeated.
    if (state.server.isRunning()) return;
    try {
        state.server.start();
    } catch (const std::exception& error) {
        throw RunFailure("server", error.what());
    }
    // A started server has a new certificate; its tokens stay valid, so the user stays signed in.
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(state.server.certificateAuthorityPEM());
}

void HostRunner::reload() {
    auto& state = *state_;
    // The runtime is busy from here until the new page reports ready.
    state.screen.container->bootstrap();
    state.waitFor("reload", "the page's ready report", kPageLimit, [&] { return state.pageReady(); });
    // The new page shows no route yet: a new controller for the top's route takes the web view.
    auto& top = state.screen.controllers.back();
    top = state.makeController(state.screen.container, top->route().pageReference);
    // The new bootstrap may have added outcomes while it was awaited, so the count is taken only
    // now, just before the new controller is put in place.
    const auto expected = state.routes->outcomes.size() + 1;
    // The stack keeps its depth: the list's last entry is already the new controller, and the
    // pages below it are handed over unchanged.
    state.screen.navigation->setViewControllers({state.screen.controllers.begin(), state.screen.controllers.end()},
                                                false);
    top->view();
    state.waitForPage("reload", expected);
}

std::vector<std::string> HostRunner::logTail(std::size_t count) const {
    std::vector<std::string> tail;
    // Lines stay grouped by component, with "Platform" last, and are not merged by time, so the
    // tail is the end of that grouped list.
    for (const auto& [component, lines] : state_->logLines()) {
        for (const auto& line : lines) tail.push_back(component + " " + line);
    }
    // With 5 lines and a count of 2 the first 3 are erased; with fewer lines than asked for, all
    // are returned. The check also keeps the unsigned subtraction from wrapping.
    if (tail.size() > count) tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(count));
    return tail;
}

std::filesystem::path HostRunner::screensFolder() const { return state_->options.runFolder / "screens"; }

}  // namespace testsupport
