/*
 * Drives the scene delegate and the app delegate and checks the screens, log lines and background
 * tasks that result. The scene tests connect a window scene and drain the main queue until the
 * window shows what they expect; the fixture's container parts replace the application, service
 * manager and boot, and keep each application made in `apps`. The app delegate tests call the
 * delegate directly or send the application to the background, then poll for the outcome. The
 * current user, log, main bundle and trust anchor are shared by the whole process, so they have to
 * be set before the step that reads them and reset afterwards.
 */
#include "Gallowin/Domain/Service/GallowinManagerErrors.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVAccountStore.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Dispatch/Tests/Signal.h"
#include "Platform/Dispatch/WriterThread.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/MissingResources.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Platform/Notifications/NotificationRequest.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/ImageLoader.h"
#include "Platform/UI/Scene.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/AppDelegate.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/SceneDelegate.h"
#include "Tarvelle/Tests/HostTestApplication.h"
#include "Tarvelle/Tests/HostTestParts.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/TestUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <thread>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVSDKAuthHelper;
using outside::quorvanesdk::QVUserAccountManager;
using platform::foundation::ErrorPtr;

// Drains the main queue on the real clock, advancing the test clock too, until `done` holds (30 s at most).
bool waitFor(platform::ui::testing::ApplicationScope& scope, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the deadline, so one that already holds returns true without
    // draining anything.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The test clock gains 0.5 s per round while the real pause is 2 ms. A delay of 3 s on the
        // test clock thus passes in six rounds, or roughly 12 ms of sleeping. The deadline uses
        // the real clock and is not shortened by these jumps.
        scope.clock().advanceSeconds(0.5);
        platform::dispatch::MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Builds an account by hand, without a login or a server. It does not become the current user
// until the caller sets it, and `instanceURL` is the one part the tests vary.
std::shared_ptr<outside::quorvanesdk::QVUserAccount> signedInAccount(const std::string& instanceURL) {
    auto credentials = std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(
        outside::quorvanesdk::QVOAuthCredentials::Endpoints{platform::foundation::URL::fromString(instanceURL),
                                                            std::nullopt, std::nullopt, "vx.example.test", std::nullopt,
                                                            std::nullopt},
        "token");
    return std::make_shared<outside::quorvanesdk::QVUserAccount>(
        "005A", "00DA", credentials,
        outside::quorvanesdk::QVIdentityData{std::nullopt, "ada@example.test", "Ada Lovelace", "Ada"});
}

// Each scene test gets its own delegate, container and list of applications. Setting `bootFails`
// or `readsTheStoreKeys` before a start-up chooses how that start-up goes.
class ScenesTest : public ::testing::Test {
protected:
    ScenesTest() {
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        AppLogger::logger()->clear();
        // With this variable set the scene gets a window but no root, as the test-run case below
        // shows. A value inherited from the environment would therefore stall the tests that wait
        // for a root.
        unsetenv(SceneDelegate::kTestRunEnvironmentKey);
        QVUserAccountManager::shared().setCurrentUser(nullptr);
    }
    ~ScenesTest() override {
        unsetenv(SceneDelegate::kTestRunEnvironmentKey);
        // The delegate is let go before the user is cleared. The drain then runs whatever is still
        // queued while the container, the applications and their filled registries exist; the
        // registries are emptied last.
        delegate.reset();
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        platform::dispatch::MainQueue::drain();
        for (const auto& app : apps) app->registry->removeAll();
    }

    // Makes the doubles the container works with. The lambdas hold `this` and read the fixture's
    // members when they are called, so a test can change the outcome between two start-ups.
    ApplicationContainer::Parts parts() {
        ApplicationContainer::Parts parts;
        parts.makeApplication = [this](auto factory, auto, auto) {
            // Each application made is added here, so the size of `apps` counts the start-ups that
            // got this far and `apps[1]` belongs to the second. The container receives the same
            // object, which lets installed() compare tab bars by pointer.
            apps.push_back(std::make_shared<testing::HostTestApplication>(factory));
            return apps.back();
        };
        parts.makeServiceManager = [this](auto, auto key, auto salt, auto) -> ApplicationContainer::MadeServiceManager {
            // The key and salt callbacks report trouble by throwing. A GallowinManagerErrors is
            // turned into the failure result that the container expects; an exception of another
            // type would pass through.
            try {
                // As the record store's opening asks for its key and salt: with leave to make them only for
                // a store that holds nothing yet.
                if (readsTheStoreKeys) {
                    key(*readsTheStoreKeys);
                    salt(*readsTheStoreKeys);
                }
            } catch (const gallowin::GallowinManagerErrors& error) {
                return ApplicationContainer::MadeServiceManager::failure(platform::foundation::makeError(error));
            }
            return ApplicationContainer::MadeServiceManager::success(std::make_shared<testing::IdleServiceManager>());
        };
        parts.boot = [this](gallowin::GallowinManaging&, std::function<void(ErrorPtr)> completion) {
            // The completion runs from the main queue, after boot has returned, so nothing happens
            // until a test drains. `bootFails` is read when this block runs, not when boot is
            // called: a test must leave it alone until it has seen the outcome.
            platform::dispatch::DispatchQueue::main()->async([this, completion] {
                completion(bootFails ? std::make_shared<platform::foundation::GenericError>("no manifest") : nullptr);
            });
            return true;
        };
        parts.clearBootstrapData = [](gallowin::GallowinManaging&) {};
        parts.makeRuntimePlugin = [](auto, auto, auto) { return std::make_shared<testing::RuntimePlugin>(); };
        return parts;
    }

    // Connects a window scene to the delegate, as the application does at launch.
    void connect() {
        // The scenes are kept in the vector so that an earlier one outlives a second connection.
        // The argument is built before the push, so the first scene is named "scene-1" and the
        // next "scene-2".
        scenes.push_back(std::make_shared<platform::ui::WindowScene>(
            platform::ui::SceneSession{"scene-" + std::to_string(scenes.size() + 1),
                                       platform::ui::kWindowApplicationSessionRole},
            platform::ui::Rect{{0, 0}, {390, 844}}));
        delegate->sceneWillConnect(*scenes.back(), scenes.back()->session());
    }

    // Needs connect() first: the window is dereferenced without a check.
    std::shared_ptr<platform::ui::ViewController> root() const { return delegate->window->rootViewController(); }
    // The dump of the error screen the window shows once it has a root; empty when its root is another screen.
    std::string shownErrorScreen() {
        if (!waitFor(scope, [&] { return root() != nullptr; })) return {};
        // The cast tells the kind of controller, not which screen it holds: the login is a
        // HostingController too. Callers therefore look for the error's text in the dump. On a
        // timeout or another root the empty string makes their search fail.
        const auto errorScreen = std::dynamic_pointer_cast<platform::declarative::HostingController>(root());
        if (!errorScreen) return {};
        errorScreen->host().render();
        return platform::declarative::dump(errorScreen->host());
    }

    // Waits until the start-up with this zero-based index has put its tab bar in the window. The
    // size is compared first, so `apps[index]` is not touched before it exists.
    bool installed(std::size_t index) {
        return waitFor(scope, [&] { return apps.size() > index && root() == apps[index]->tabBar; });
    }

    testsupport::TemporaryDataRoot dataRoot{"Scenes."};
    platform::ui::testing::ApplicationScope scope;
    std::vector<std::shared_ptr<testing::HostTestApplication>> apps;
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    // parts() runs here, before `bootFails` and `readsTheStoreKeys` below are initialised. That
    // works because it merely stores lambdas; reading those members directly in parts() would read
    // them too early. `apps` and `cache` are declared above and already exist.
    ApplicationContainer container{parts(), cache};
    std::shared_ptr<SceneDelegate> delegate = std::make_shared<SceneDelegate>(container);
    std::vector<std::shared_ptr<platform::ui::WindowScene>> scenes;
    bool bootFails = false;
    // How the double's store asks for its keys; not at all when empty.
    std::optional<platform::security::KeyCreation> readsTheStoreKeys;
};

TEST_F(ScenesTest, AUserSignsInOnAFreshRootAndTheTabsBecomeTheRoot) {
    testsupport::PlatformServer server;
    server.start();
    // The server's certificate comes from its own authority, so the SDK has to be told to accept
    // that authority before the login sends a request.
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
    QVSDKAuthHelper::setLoginServerURL(server.baseURL());
    // Removes a stored account, so that the scene starts with nobody signed in and shows the
    // login.
    outside::quorvanesdk::QVAccountStore::remove();

    connect();
    EXPECT_TRUE(delegate->window->isKeyWindow());
    // No draining is needed before this: the login is the root as soon as connect() returns.
    const auto login = std::dynamic_pointer_cast<platform::declarative::HostingController>(root());
    ASSERT_NE(login, nullptr);
    platform::declarative::Driver driver(login->host(), scope.clock());
    driver.advance(platform::ui::Seconds{1});
    driver.type(driver.find("login.username"), testsupport::testuser::kUserName);
    driver.type(driver.find("login.password"), testsupport::testuser::kPassword);
    driver.tap(driver.find("login.submit"));
    ASSERT_TRUE(installed(0)) << platform::declarative::dump(login->host());
    // One more drain lets a second start-up that is still queued show itself before the
    // applications are counted.
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(apps.size(), 1u);  // the sign-in's user change and the login's completion start one start-up
    EXPECT_NE(QVUserAccountManager::shared().currentUser(), nullptr);
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
}

TEST_F(ScenesTest, UnderATestRunTheSceneGetsAWindowAndNoRoot) {
    // A user is signed in, so the missing root below is owed to the variable and not to a missing
    // account.
    QVUserAccountManager::shared().setCurrentUser(signedInAccount("https://org.example.test/"));
    setenv(SceneDelegate::kTestRunEnvironmentKey, "/tmp/config.xctestconfiguration", 1);
    connect();
    // Runs the queue until it is empty. A start-up that was wrongly queued would have made an
    // application by the time `apps` is checked.
    waitFor(scope, [] { return platform::dispatch::MainQueue::pendingCount() == 0; });
    ASSERT_NE(delegate->window, nullptr);
    EXPECT_EQ(delegate->window->bounds().size.width, 390);
    EXPECT_EQ(root(), nullptr);
    EXPECT_TRUE(apps.empty());
    EXPECT_NE(delegate->userChangeNotificationHandler, nullptr);
}

TEST_F(ScenesTest, ASecondConnectionNeitherLogsInNorRegistersAgain) {
    QVUserAccountManager::shared().setCurrentUser(signedInAccount("https://org.example.test/"));
    connect();
    ASSERT_TRUE(installed(0));
    const auto firstWindow = delegate->window;
    connect();
    // The second scene gets a window of its own, yet the count below stays at one application.
    EXPECT_NE(delegate->window, firstWindow);
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(apps.size(), 1u);

    platform::foundation::NotificationCenter::defaultCenter().post(outside::quorvanesdk::kQVNotificationUserDidSwitch);
    // Waiting for two applications alone could stop too early. With the queue empty as well, a
    // second handler's start-up would show as a third application.
    waitFor(scope, [&] { return apps.size() >= 2 && platform::dispatch::MainQueue::pendingCount() == 0; });
    EXPECT_EQ(apps.size(), 2u);  // one handler: one start-up per switch
}

TEST_F(ScenesTest, AUserChangeWithASheetUpDismissesItThenStartsOver) {
    QVUserAccountManager::shared().setCurrentUser(signedInAccount("https://org.example.test/"));
    connect();
    ASSERT_TRUE(installed(0));
    auto sheet = platform::ui::make<platform::ui::ViewController>();
    root()->present(sheet, true);
    // Lets the presentation finish first, so that the user change meets a sheet that is fully up
    // and not one still on its way.
    waitFor(scope, [&] { return !sheet->isBeingPresented(); });
    ASSERT_EQ(root()->presentedViewController(), sheet);

    platform::foundation::NotificationCenter::defaultCenter().post(outside::quorvanesdk::kQVNotificationUserDidSwitch);
    ASSERT_TRUE(installed(1));
    // The first application's tab bar presented the sheet, so it is the one asked whether the
    // sheet is gone, though the second tab bar is now the root.
    EXPECT_EQ(apps[0]->tabBar->presentedViewController(), nullptr);
}

TEST_F(ScenesTest, FirstLaunchFailureShowsTheErrorScreenAndALaterOneAnAlert) {
    QVUserAccountManager::shared().setCurrentUser(signedInAccount("https://org.example.test/"));
    bootFails = true;
    // The count covers the whole process, so it is taken before the launch and compared with its
    // later value, not with zero.
    const auto missingTexts = platform::foundation::missingLocalizationKeyCount();
    connect();
    const auto text = shownErrorScreen();
    EXPECT_NE(text.find("Text \"Error\""), std::string::npos) << text;
    EXPECT_NE(text.find("The app could not start: The operation could not be completed. Please restart the app."),
              std::string::npos)
        << text;
    // The screen looks its title and its filled message up again: both are in the host's string table.
    EXPECT_EQ(platform::foundation::missingLocalizationKeyCount(), missingTexts);
    const auto entries = AppLogger::logger()->entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.message ==
               "[Tarvelle/SceneDelegate] Unable to bootstrap configurable app: The operation could not be completed.";
    }));

    bootFails = false;
    platform::foundation::NotificationCenter::defaultCenter().post(outside::quorvanesdk::kQVNotificationUserDidSwitch);
    // The failed launch had already made `apps[0]`, so the first start-up to succeed is `apps[1]`.
    ASSERT_TRUE(installed(1));
    bootFails = true;
    platform::foundation::NotificationCenter::defaultCenter().post(outside::quorvanesdk::kQVNotificationUserDidSwitch);
    // Once tabs are installed, a failed start-up leaves them as the root and presents an alert
    // over them. That is why the wait looks at the presented controller and the next check still
    // expects `apps[1]`.
    ASSERT_TRUE(waitFor(scope, [&] { return root()->presentedViewController() != nullptr; }));
    EXPECT_EQ(root(), apps[1]->tabBar);
    const auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(root()->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "The app could not start. Your previous screens are still shown.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
}

// Keys that are gone or damaged do not come back with a restart: the error screen says what is wrong and
// the way out instead of asking for one. A key store that cannot be written says why, and that a start once
// that is mended works. The two are told apart by the error's kind (StoreKeysError::Kind).
TEST_F(ScenesTest, AFirstLaunchWithoutItsKeysSaysWhyAndTheWayOut) {
    using platform::security::KeyCreation;
    const std::string missing =
        "The app could not start: the keys that protect this device's data are missing or damaged, and that data "
        "cannot be read without them. To use the app again, start over: remove the app's data and sign in again. "
        "Drafts not yet uploaded are lost.";
    const std::string unavailable =
        "The app could not start: The key store file could not be read or written (No space left on device). "
        "Once that is mended, starting the app again will work.";
    // Each case pairs what the store asks of its keys with the state of the disk. With creation
    // not allowed, absent keys are an error at once; with creation allowed, the start fails only
    // because the new key file cannot be written.
    const struct {
        std::string name;
        KeyCreation creation;
        bool fullDisk;
        std::string shown;
    } cases[] = {
        {"the store exists, its keys do not", KeyCreation::notAllowed, false, missing},
        {"a first start on a full disk", KeyCreation::allowed, true, unavailable},
    };
    QVUserAccountManager::shared().setCurrentUser(signedInAccount("https://org.example.test/"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own data root, so no key file from the case before can change its
        // result.
        testsupport::TemporaryDataRoot caseRoot("Scenes.keys.");
        readsTheStoreKeys = c.creation;
        platform::foundation::testing::FullDiskFileCalls fullDisk(0, "KeyStore.json");
        // Declared after `fullDisk`, so it is destroyed before the calls it refers to. It is
        // filled in just the full-disk case, which leaves file access untouched in the other.
        // Inside the loop it hides the fixture's `scope`, but shownErrorScreen() still uses the
        // member.
        std::optional<platform::foundation::ScopedFileCalls> scope;
        if (c.fullDisk) scope.emplace(fullDisk);
        AppLogger::logger()->clear();
        const auto missingTexts = platform::foundation::missingLocalizationKeyCount();
        // A delegate that has already connected does not start up again for a second scene, so
        // each case needs a new one to count as a first launch.
        delegate = std::make_shared<SceneDelegate>(container);
        connect();
        const auto text = shownErrorScreen();
        EXPECT_NE(text.find("Text \"" + c.shown + "\""), std::string::npos) << text;
        // The general failure text ends in "Please restart the app."; neither message here may
        // give that advice. "Starting the app again" in the full-disk message does not contain the
        // word searched for.
        EXPECT_EQ(text.find("restart"), std::string::npos) << text;
        if (!c.fullDisk) {
            EXPECT_EQ(platform::foundation::missingLocalizationKeyCount(), missingTexts);
        }
        const auto entries = AppLogger::logger()->entries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
            // The prefix stops at "The key", where the descriptions of both errors still agree, so
            // one check serves both cases.
            return entry.message.starts_with("[Tarvelle/SceneDelegate] Unable to bootstrap configurable app: The key");
        }));
    }
}

TEST_F(ScenesTest, ALogoutShowsTheLoginOverTheOldScreens) {
    QVUserAccountManager::shared().setCurrentUser(signedInAccount("https://org.example.test/"));
    connect();
    ASSERT_TRUE(installed(0));
    QVUserAccountManager::shared().logout(QVUserAccountManager::shared().currentUser());
    // The login is presented over the old tabs and does not replace the root, so the wait is for a
    // presented controller.
    ASSERT_TRUE(waitFor(scope, [&] { return root()->presentedViewController() != nullptr; }));
    EXPECT_NE(std::dynamic_pointer_cast<platform::declarative::HostingController>(root()->presentedViewController()),
              nullptr);
    EXPECT_EQ(apps.size(), 1u);  // no start-up without a user
}

// Works with a real delegate over an application object that the test sends to the background
// itself. `application` is declared before `delegate`, which is built from it.
class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest() {
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        AppLogger::logger()->clear();
    }
    ~AppDelegateTest() override { QVUserAccountManager::shared().setCurrentUser(nullptr); }

    std::vector<std::string> lines() const {
        std::vector<std::string> found;
        for (const auto& entry : AppLogger::logger()->entries()) found.push_back(entry.message);
        return found;
    }

    // Whether a background task of that name runs.
    bool running(const char* task) const {
        // Both iterators have to come from the same list, so the answer is kept in a local. It
        // shows a single moment: a task may end on another thread right after it.
        const auto tasks = application.runningBackgroundTasks();
        return std::find(tasks.begin(), tasks.end(), task) != tasks.end();
    }

    testsupport::TemporaryDataRoot dataRoot{"AppDelegate."};
    outside::quorvanesdk::QVApplication application;
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>(application);
};

TEST_F(AppDelegateTest, AnswersTheSceneConfigurationNotificationsAndURLs) {
    const auto configuration = delegate->configurationForConnecting(
        platform::ui::SceneSession{"s", platform::ui::kWindowApplicationSessionRole});
    EXPECT_EQ(configuration.name, "Default Configuration");
    EXPECT_EQ(configuration.sessionRole, platform::ui::kWindowApplicationSessionRole);
    EXPECT_FALSE(delegate->open("https://example.test/"));
    EXPECT_EQ(delegate->willPresentNotification({}), 26u);

    int completed = 0;
    platform::notifications::NotificationRequest tapped;
    // The request carries a geofence id but no notification mode, which is why the logged line
    // shows "nil" for the mode and "fence-7" for the id.
    tapped.content.userInfo = {{"CumulexGeofenceId", "fence-7"}};
    delegate->didReceiveNotification(tapped, [&] { ++completed; });
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(lines().back(),
              "[Tarvelle/AppDelegate] Notification clicked on by the user.  NotificationMode: nil and GeofenceId: fence-7");
}

TEST_F(AppDelegateTest, BackgroundPublishesTelemetryOnlyWithASession) {
    ASSERT_TRUE(delegate->didFinishLaunching());
    // This first trip to the background is the counterpart of the one below: without a user's
    // session no telemetry task may be running.
    application.enterBackground();  // nobody signed in
    EXPECT_FALSE(running(AppDelegate::kTelemetryTaskName));

    auto account = signedInAccount("https://127.0.0.1:9/");
    QVUserAccountManager::shared().setCurrentUser(account);
    ApplicationContainer container({}, std::make_shared<testsupport::InMemoryCache>());
    // The session has to be registered before the next trip to the background, as the publishing
    // depends on it.
    container.configureableApplication([](auto) {});  // registers the user's session, then stops: no shell
    application.enterBackground();
    // The publish may end before a look at the running tasks (the server's port refuses at once), so
    // the test waits for its outcome line and then for the task to have ended.
    const auto published = [&] {
        const auto found = lines();
        // A line for an error and a line for an answer both count, as the test is about the
        // publishing being tried and ended, not about its success.
        return std::any_of(found.begin(), found.end(), [](const std::string& line) {
            return line.starts_with("[Tarvelle/AppDelegate] Instrumentation publishing error: ") ||
                   line.starts_with("[Tarvelle/AppDelegate] Instrumentation published successfully? ");
        });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Goes on until the outcome is logged and no background task is left, or 30 s have passed.
    // Both conditions are checked again after the loop, so a timeout fails the test.
    while ((!published() || !application.runningBackgroundTasks().empty()) &&
           std::chrono::steady_clock::now() < deadline) {
        platform::dispatch::MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(published());
    EXPECT_TRUE(application.runningBackgroundTasks().empty());
}

// Going to the background keeps a background task until a round of the process's drains is done, run on
// another thread than the main one: every drain registered (the primer's unsaved records are one), then
// the writes handed to the caches' writer threads.
TEST_F(AppDelegateTest, BackgroundKeepsATaskUntilEveryDrainAndTheCachesWritesAreDone) {
    ASSERT_TRUE(delegate->didFinishLaunching());
    platform::dispatch::WriterThread writer;
    auto held = std::make_shared<platform::dispatch::test::Signal>();
    auto written = std::make_shared<std::atomic<bool>>(false);
    // Keeps the writer thread busy until `held` is raised. The flag is set after the wait, so it
    // proves that the write ran to its end and not merely that it began.
    writer.post([held, written] {
        held->wait();
        written->store(true);
    });
    auto drainHeld = std::make_shared<platform::dispatch::test::Signal>();
    auto drained = std::make_shared<std::atomic<bool>>(false);
    // A second piece of work, held by its own signal, stands for a registered drain. With separate
    // signals the test can release one and see that the other still keeps the task alive.
    const auto drain = platform::dispatch::drainAtProcessExit([drainHeld, drained] {
        drainHeld->wait();
        drained->store(true);
    });
    application.enterBackground();
    EXPECT_TRUE(running(AppDelegate::kCacheWritesTaskName));
    // Frees the writer first although the round does the drains first. The task must therefore
    // still be running, whatever the writer thread has done by then.
    held->raise();
    EXPECT_TRUE(running(AppDelegate::kCacheWritesTaskName)) << "the drain is still held";
    drainHeld->raise();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Unlike the other waits, this loop does not drain the main queue: the round works on another
    // thread and has to end its task without that help.
    while (running(AppDelegate::kCacheWritesTaskName) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(running(AppDelegate::kCacheWritesTaskName));
    EXPECT_TRUE(drained->load());
    EXPECT_TRUE(written->load());
}

// The program's remote images (type icons on the offline screens) trust what the SDK's requests trust:
// an icon of the local server, whose authority only the SDK's settings know, loads after the launch.
TEST_F(AppDelegateTest, RemoteImagesLoadOverTheSDKSessionSettings) {
    testsupport::PlatformServer server;
    server.start();
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
    ASSERT_TRUE(delegate->didFinishLaunching());
    // The outer optional tells whether the callback came, the inner one whether it brought an
    // image. A failed load thus sets the outer and leaves the inner empty, while a timeout leaves
    // both unset.
    std::optional<std::optional<platform::ui::Image>> answer;
    platform::ui::ImageLoader::shared()->load(server.url("/icons/action.png"), {},
                                              [&](std::optional<platform::ui::Image> image) { answer = image; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        platform::dispatch::MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The trust anchor and the shared loader belong to the whole process. They are reset ahead of
    // the two checks below, because a failing ASSERT would return before a reset placed after it.
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    platform::ui::ImageLoader::setShared(nullptr);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->has_value());
}

}  // namespace
}  // namespace tarvelle
