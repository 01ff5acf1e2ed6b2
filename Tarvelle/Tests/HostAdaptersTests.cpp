/*
 * Exercises the host's adapter classes against in-memory doubles and judges them by what they
 * leave behind: lines in the shared AppLogger, calls noted by the recording container, and the
 * objects they return. The fixture supplies a temporary folder, that container and a test
 * application, which a test attaches to a delegate or manager only when it wants one present. The
 * log, the main bundle, the account manager and the network monitor are shared across the process,
 * so tests reset or restore what they rely on. Results that may arrive late are awaited by polling
 * the log or draining the main queue before the check.
 */
#include "Bastrove/User/PlatformUserAccountManager.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Outside/CumulexPlugins/BarcodeScannerPlugin.h"
#include "Outside/CumulexPlugins/ContactsService.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationPlatformAPIFactory.h"
#include "Tarvelle/Sources/CumulexPluginManaging.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"
#include "Tarvelle/Sources/MyO11yChildContextProvider.h"
#include "Tarvelle/Sources/TransactionMap.h"
#include "Tarvelle/Sources/UserManager.h"
#include "Tarvelle/Sources/WendrithAppLauncherManager.h"
#include "Tarvelle/Sources/WendrithHostDelegate.h"
#include "Tarvelle/Tests/HostTestApplication.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/WorkerServicesManager.h"
#include "TestSupport/Worker/FixtureRecordWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVSDKLogger;
using testing::HostTestApplication;
using testing::RecordingResetting;

// Only the community id varies between callers. The factory test compares against the same
// literals, so the two must change together.
bastrove::Z1User user(std::optional<std::string> communityId = std::nullopt) {
    return bastrove::Z1User{nullptr, "005A", "00DA", std::move(communityId), "ada@example.test", "Ada Lovelace", "Ada"};
}

// Keeps the order of the log and drops the levels. A test that compares the whole list therefore
// also proves that nothing else was logged since the fixture cleared it.
std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (const auto& entry : AppLogger::logger()->entries()) lines.push_back(entry.message);
    return lines;
}

// Matches a whole message, not a part of one: "TTL to 60" is not found in a line that ends in "TTL
// to 600".
bool logged(const std::string& line) {
    const auto lines = logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Waits, draining the main queue, until `line` is logged; false after 30 s.
bool waitForLine(const std::string& line) {
    // A steady clock keeps the limit at 30 seconds even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!logged(line)) {
        // Looked at only after a failed lookup, so a line that is already there returns true at
        // once, without draining or sleeping.
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The waiting thread has to run the main queue itself; blocks queued there would otherwise
        // stay pending while this loop sleeps, and a line logged from one would never appear.
        platform::dispatch::MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class HostAdaptersTest : public ::testing::Test {
protected:
    HostAdaptersTest() {
        // Set for every test because the version test points the main bundle at folders of its
        // own, which vanish with its temporary root.
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        AppLogger::logger()->clear();
    }

    testsupport::TemporaryDataRoot root{"HostAdapters."};
    // Notes each call as one text, such as "reload" or "reset reload". Being a fixture member, it
    // outlives the delegates and managers that the test bodies build on it.
    RecordingResetting container;
    std::shared_ptr<HostTestApplication> app = std::make_shared<HostTestApplication>();
};

TEST_F(HostAdaptersTest, FactoryMakesANewPlatformAPIForEachNameWithTheUsersIdentity) {
    auto cache = std::make_shared<testsupport::InMemoryCache>();
    auto provider = std::make_shared<MyO11yChildContextProvider>(std::make_shared<TransactionMap>());
    auto services = std::make_shared<testsupport::ServiceRegistry>();
    // The cases cover a user with and without a community, and a call with and without a service
    // provider.
    const struct {
        std::optional<std::string> communityId;
        std::string name;
        std::shared_ptr<tessaline::ServiceProvider> serviceProvider;
    } cases[] = {{std::nullopt, "Wendrith", nullptr},
                 {"0DB9", "Wendrith-FeedbackService", services},
                 {std::nullopt, "GallowinManager", services}};
    for (const auto& c : cases) {
        ApplicationPlatformAPIFactory factory(user(c.communityId), cache, provider);
        const auto api = factory.generate(c.name, c.serviceProvider);
        // Compares pointers while the first object is still held, so equal addresses could only
        // mean that the factory returned the same object twice.
        EXPECT_NE(api, factory.generate(c.name, c.serviceProvider));
        EXPECT_EQ(api->user().userId(), "005A");
        EXPECT_EQ(api->user().org().id(), "00DA");
        EXPECT_EQ(api->user().org().community().has_value(), c.communityId.has_value());
        if (c.communityId) {
            EXPECT_EQ(api->user().org().community()->id(), *c.communityId);
        }
        EXPECT_EQ(api->user().username(), "ada@example.test");
        EXPECT_EQ(api->user().firstName(), "Ada");
        EXPECT_EQ(api->user().avatarURL(), std::nullopt);
        EXPECT_EQ(api->navigation(), nullptr);
        EXPECT_EQ(api->eventing(), nullptr);
        EXPECT_NE(api->network(), nullptr);
        EXPECT_NE(api->logger(), nullptr);
        // Pointer equality: the API must carry the very cache given to the factory, not one of its
        // own.
        EXPECT_EQ(api->cache(), cache);
        EXPECT_EQ(api->serviceProvider(), c.serviceProvider);
        // The user has no observability session here.
        EXPECT_EQ(api->instrumentation(), nullptr) << c.name;
    }
}

TEST_F(HostAdaptersTest, SetTTLWithoutAServiceManagerOnlyLogsTheDebugLine) {
    WendrithHostDelegate delegate(container);
    delegate.setTTL(60);  // no application yet
    delegate.wendrithApp = app;
    delegate.setTTL(60);  // an application without the service manager
    // Two calls, two equal lines: a missing application and a missing "GallowinManager" service
    // end in the same message. A third line from either call would fail the comparison.
    EXPECT_EQ(logLines(), (std::vector<std::string>{"[Tarvelle/WendrithHostDelegate] Failed to get Gallowin for setting TTL",
                                                    "[Tarvelle/WendrithHostDelegate] Failed to get Gallowin for setting TTL"}));
    EXPECT_EQ(AppLogger::logger()->entries()[0].level, QVSDKLogger::Level::warning);
}

TEST_F(HostAdaptersTest, SetTTLWithoutADataServiceLogsTheError) {
    WendrithHostDelegate delegate(container);
    delegate.wendrithApp = app;
    // Registering a manager gets the call past the first lookup; its null data service then leads
    // to the second failure, with its own message.
    app->registry->add({"GallowinManager", 1}, std::make_shared<testsupport::WorkerServicesManager>(nullptr));
    delegate.setTTL(60);
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"[Tarvelle/WendrithHostDelegate] Failed to get DataService for setting TTL: nil"}));
}

TEST_F(HostAdaptersTest, SetTTLReachesTheWorkerLibraryAndLogsBothLifetimes) {
    auto store = dastrel::SQLiteStore::open({root.path() / "store", dastrel::SQLiteStore::EncryptionOption::key([](auto) {
                                                 return platform::foundation::Data(32, '\x5A');
                                             })});
    testsupport::FixtureRecordWorker worker(store);
    WendrithHostDelegate delegate(container);
    delegate.wendrithApp = app;
    app->registry->add({"GallowinManager", 1}, std::make_shared<testsupport::WorkerServicesManager>(worker.dataService()));
    delegate.setTTL(60);
    // Each line is searched for in the whole log, so the two lifetimes may be logged in either
    // order.
    EXPECT_TRUE(waitForLine("[Tarvelle/WendrithHostDelegate] Set UI API Record TTL to 60"));
    EXPECT_TRUE(waitForLine("[Tarvelle/WendrithHostDelegate] Set Metadata TTL to 60"));
    // A lifetime past the library's integer range is clamped, not wrapped.
    delegate.setTTL(std::int64_t{1} << 40);
    // 2^40 has only zeros in its low 32 bits, so cutting it to 32 bits would log 0. The expected
    // 2147483647 is 2^31 - 1, the largest 32-bit signed value.
    EXPECT_TRUE(waitForLine("[Tarvelle/WendrithHostDelegate] Set UI API Record TTL to 2147483647"));
}

TEST_F(HostAdaptersTest, ReloadRebuildsWithoutResetAndClearCacheResetsThenCompletes) {
    WendrithHostDelegate delegate(container);
    delegate.reload();
    EXPECT_EQ(container.calls, (std::vector<std::string>{"reload"}));
    int completions = 0;
    delegate.clearCache(platform::dispatch::OnceCallback<void()>([&] { ++completions; }));
    // One entry "reset reload" stands for a single call that asks for both; separate calls would
    // add two entries.
    EXPECT_EQ(container.calls, (std::vector<std::string>{"reload", "reset reload"}));
    // Checked without draining the queue, so the completion must have run before clearCache
    // returned, and exactly once.
    EXPECT_EQ(completions, 1);
}

TEST_F(HostAdaptersTest, VersionInfoNeedsBothBundleTexts) {
    // The last case gives the version as a number: a value that is present but not text counts as
    // missing, and the list stays empty.
    const struct {
        const char* info;
        std::vector<wendrith::SettingsVersionInfo> expected;
    } cases[] = {
        {R"({"CFBundleName": "Tarvelle", "CFBundleShortVersionString": "1.0.0"})", {{"Tarvelle", "1.0.0"}}},
        {R"({"CFBundleShortVersionString": "1.0.0"})", {}},
        {R"({"CFBundleName": "Tarvelle"})", {}},
        {R"({"CFBundleName": "Tarvelle", "CFBundleShortVersionString": 1})", {}},
    };
    WendrithHostDelegate delegate(container);
    int n = 0;
    for (const auto& c : cases) {
        // A new folder for each case, bundle0 to bundle3, keeps one case from reading the
        // Info.json of another.
        const auto folder = root.path() / ("bundle" + std::to_string(n++));
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the bundle is pointed at the folder.
        std::ofstream(folder / "Info.json") << c.info;
        platform::foundation::Bundle::setMain(folder);
        EXPECT_EQ(delegate.versionInfo(), c.expected) << c.info;
    }
    platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
    // The same delegate has served every case, so this also shows that it reads the main bundle at
    // each call and not once at construction.
    EXPECT_EQ(delegate.versionInfo(), (std::vector<wendrith::SettingsVersionInfo>{{"Tarvelle", "1.0.0"}}));
}

TEST_F(HostAdaptersTest, LauncherOnlyLogsTheDestination) {
    platform::ui::testing::ApplicationScope scope;
    WendrithAppLauncherManager launcher;
    const auto destination = tessaline::DestinationFactory::create(
        R"({"type":"standard__quickAction","attributes":{"actionName":"Account.Call"}})", std::nullopt, std::nullopt);
    launcher.showAppLauncher();
    launcher.go(*destination);
    const auto entries = AppLogger::logger()->entries();
    // Both launcher calls came before, so a single entry means that showAppLauncher logged
    // nothing. It is an assertion because the checks below index the entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, QVSDKLogger::Level::info);
    EXPECT_TRUE(entries[0].message.starts_with("[Tarvelle/WendrithAppLauncherManager] App is being asked to route to "));
    EXPECT_NE(entries[0].message.find("Account.Call"), std::string::npos);
    EXPECT_TRUE(entries[0].message.ends_with(" but this is not implemented."));
    // Neither call may put a screen into the window.
    EXPECT_EQ(scope.window()->rootViewController(), nullptr);
}

TEST_F(HostAdaptersTest, EachCallMakesEightFreshBridgePluginsInOrder) {
    platform::ui::testing::ApplicationScope scope;
    CumulexPluginManaging managing;
    std::vector<std::pair<std::string, bool>> presented;
    // Records the title and the animation flag instead of presenting, so the test can see what
    // each plugin passes on.
    auto presenter = [&](std::shared_ptr<platform::ui::ViewController> controller, bool animated) {
        presented.emplace_back(controller->title().value_or(""), animated);
    };
    const auto first = managing.getPlugins(nullptr, presenter);
    const auto second = managing.getPlugins(nullptr, presenter);
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), 8u);
    std::vector<std::string> namespaces;
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Both lists are still held here, so differing pointers prove that the second call built
        // new plugins.
        EXPECT_NE(first[i], second[i]);
        EXPECT_EQ(first[i]->pluginNamespace(), second[i]->pluginNamespace());
        namespaces.push_back(first[i]->pluginNamespace());
    }
    EXPECT_EQ(namespaces[0], "barcodeScanner");
    EXPECT_EQ(namespaces[3], "contactsService");
    EXPECT_EQ(namespaces[4], "documentScanner");
    // A set drops duplicates, so eight elements mean that no two plugins share a namespace.
    EXPECT_EQ(std::set<std::string>(namespaces.begin(), namespaces.end()).size(), 8u);

    auto screen = platform::ui::make<platform::ui::ViewController>();
    screen->setTitle("picker");
    std::dynamic_pointer_cast<outside::cumulexplugins::BarcodeScannerPlugin>(first[0])->presenter(screen, true);
    // The contacts presenter takes no animation flag, and the recorder must then see false.
    std::dynamic_pointer_cast<outside::cumulexplugins::ContactsService>(first[3])->presenter(screen);
    EXPECT_EQ(presented, (std::vector<std::pair<std::string, bool>>{{"picker", true}, {"picker", false}}));
}

TEST_F(HostAdaptersTest, PluginVersionsListEightPairsWithTheDocumentScannerFifth) {
    const auto versions = CumulexPluginManaging::getPluginsVersions();
    ASSERT_EQ(versions.size(), 8u);
    // Index 4 is the same place that the document scanner has in the plugin list of the test
    // above.
    EXPECT_EQ(versions[4], (std::pair<std::string, std::optional<std::string>>{"DocumentScanner", "1.0.1"}));
    EXPECT_EQ(versions[0].first, "BarcodeScanner");
    EXPECT_EQ(versions[7].first, "NFCService");
}

TEST_F(HostAdaptersTest, LogoutResetsStopsTheMonitorAndLogsTheUserOut) {
    auto& accounts = outside::quorvanesdk::QVUserAccountManager::shared();
    auto credentials = std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(
        outside::quorvanesdk::QVOAuthCredentials::Endpoints{platform::foundation::URL::fromString("https://org.example.test/"),
                                                            std::nullopt, std::nullopt, "vx.example.test", std::nullopt,
                                                            std::nullopt},
        "token");
    // Signs a user in, so that the null current user checked below is the work of logout.
    accounts.setCurrentUser(std::make_shared<outside::quorvanesdk::QVUserAccount>(
        "005A", "00DA", credentials,
        outside::quorvanesdk::QVIdentityData{"0DB1", "ada@example.test", "Ada Lovelace", "Ada"}));
    // Without this start, the check that the monitor is disabled could pass on one that never ran.
    NetworkMonitor::shared()->start();
    UserManager manager(std::make_shared<bastrove::PlatformUserAccountManager>(accounts), container);
    manager.logout();
    // A plain "reset": logging out does not ask the container to reload as clearing the cache
    // does.
    EXPECT_EQ(container.calls, (std::vector<std::string>{"reset"}));
    EXPECT_FALSE(NetworkMonitor::shared()->enabled.get());
    EXPECT_EQ(accounts.currentUser(), nullptr);
    // The monitor is shared, so it is stopped here too, in case the check above failed and left it
    // running for later tests.
    NetworkMonitor::shared()->stop();
}

TEST_F(HostAdaptersTest, ChangeAccountPushesTheDetailsOnTheSelectedTabOnly) {
    platform::ui::testing::ApplicationScope scope;
    UserManager manager(std::make_shared<bastrove::PlatformUserAccountManager>(
                            outside::quorvanesdk::QVUserAccountManager::shared()),
                        container);
    manager.showChangeAccount();  // no application: nothing
    manager.wendrithApp = app;
    scope.window()->setRootViewController(app->tabBar);
    app->tabBar->setSelectedIndex(1);
    platform::dispatch::MainQueue::drain();
    const auto before = app->topScreen();
    manager.showChangeAccount();
    // Time and queue both move on before the check, so that a push which is animated or deferred
    // has finished.
    scope.clock().advanceSeconds(1);
    platform::dispatch::MainQueue::drain();
    EXPECT_NE(std::dynamic_pointer_cast<platform::declarative::HostingController>(app->topScreen()), nullptr);
    // The same navigation controller as before shows that the details were pushed within the
    // selected tab, not presented over it.
    EXPECT_EQ(before->navigationController(), app->topScreen()->navigationController());

    app->root = platform::ui::make<platform::ui::ViewController>();  // the root is no tab bar controller
    // Taken after the root was swapped, so the comparison below sees only what showChangeAccount
    // does.
    const auto shown = app->topScreen();
    manager.showChangeAccount();
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(app->topScreen(), shown);
}

}  // namespace
}  // namespace tarvelle
