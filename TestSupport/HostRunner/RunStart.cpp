/*
 * Brings a run from an empty process to a signed-in app. The steps build on each other:
 * prepareDataRoot sets up the folders and finds out whether the root is warm, startDemoServer uses
 * that to decide what a changed port means, launch needs the running server's certificate
 * authority, and signIn types the server's address into the login screen that launch led to. The
 * port file in the run folder carries the server's port from one run to the next.
 */
#include "TestSupport/HostRunner/RunStart.h"

#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/AppDelegate.h"
#include "Tarvelle/Sources/ApplicationClasses.h"
#include "Tarvelle/Sources/SceneDelegate.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunWaits.h"
#include "TestSupport/HostRunner/WindowScreens.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/TestUser.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {

namespace {

using outside::quorvanesdk::QVApplication;
using platform::foundation::ApplicationData;

// Takes 1 to 65535 and reads a missing file, other text or a number outside that range as no kept
// port, so the server then starts without a preferred one.
std::optional<int> readPort(const std::filesystem::path& file) {
    std::ifstream in(file);
    int port = 0;
    if (in >> port && port > 0 && port < 65536) return port;
    return std::nullopt;
}

}  // namespace

DataRoot prepareDataRoot(const RunOptions& options) {
    const auto& runFolder = options.runFolder;
    ApplicationData::createPrivateFolder(runFolder);
    DataRoot root{runFolder / "data"};
    if (options.fresh) {
        // The app's data and the server's record edits are removed together, so neither side
        // remembers records the other has lost. The port file stays, so a fresh run still tries
        // the kept port first.
        std::filesystem::remove_all(root.folder);
        std::filesystem::remove_all(runFolder / "server");
    }
    ApplicationData::createPrivateFolder(root.folder);
    ApplicationData::createPrivateFolder(runFolder / "server");
    // Has to be read before the app writes into the folder, as a cold root would look warm
    // afterwards. After a fresh start the folder was just made again, so this is false.
    root.warm = !std::filesystem::is_empty(root.folder);
    ApplicationData::setRoot(root.folder);
    return root;
}

void startDemoServer(PlatformServer& server, const RunOptions& options, bool warm, std::ostream& out) {
    const auto portFile = options.runFolder / "port";
    const auto keptPort = readPort(portFile);
    // Just a preference: the server may come up on another port, which is why the port is compared
    // again after the start.
    if (keptPort) server.setPreferredPort(*keptPort);
    try {
        startDemoMode(server, options.recordsPerType, options.runFolder / "server" / "record-edits.jsonl");
    } catch (const std::exception& error) {
        // Gives the exception a step name, so that it is reported like the runner's other
        // failures.
        throw RunFailure("server", error.what());
    }
    if (keptPort && server.port() != *keptPort) {
        // The kept data root's caches belong to the instance URL of the kept port: on another port the app
        // cannot start, and that port written down would fail every later run the same way.
        if (warm) {
            // Stopped before the failure is thrown, and before the port file is written, so the
            // kept port stays on record for the next run.
            server.stop();
            throw RunFailure("server", "the run folder's port " + std::to_string(*keptPort) + " (kept in " +
                                           portFile.string() +
                                           ": the data root's caches belong to its server) is held by another "
                                           "program; stop that program and run again, or start cold on another "
                                           "port with --fresh");
        }
        // A cold root has nothing tied to the old address, so the run may move. With 8443 kept and
        // the server on 8444, a warm run fails above, while this one goes on and 8444 replaces
        // 8443 in the port file.
        out << "server: the run folder's port " << *keptPort << " is held by another program; this cold run takes port "
            << server.port() << " and keeps it" << std::endl;
    }
    server.setPreferredPort(server.port());  // a restart keeps the instance URL
    // Reached once the port is settled: it is the kept one, there was none, or the root is cold.
    std::ofstream(portFile) << server.port() << "\n";
    // Runs after the port is final, so the callback can use the server's address.
    if (options.serverStarted) options.serverStarted(server);
    out << "server: " << server.baseURL() << " (demo mode, " << options.recordsPerType << " records a type)"
        << std::endl;
}

std::unique_ptr<WindowScreens> launch(const PlatformServer& server) {
    // An earlier run in this process left its scene connected: its delegate would answer this run's
    // sign-out by showing the login in that run's window.
    QVApplication::shared().disconnectScenes();
    ::unsetenv(tarvelle::SceneDelegate::kTestRunEnvironmentKey);
    // Set before the launch, so that the app's first connection can already verify the server's
    // certificate, which this authority issued.
    outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
    // signIn waits for the login screen, so a user kept from an earlier run must not be signed in
    // when the app starts.
    outside::quorvanesdk::QVSDKAuthHelper::logout();
    platform::foundation::Bundle::setMain(tarvelle::mainBundleFolder());
    tarvelle::registerLibraryBundles();
    // The launch below names its delegate by class name, so the classes have to be registered
    // first.
    tarvelle::registerApplicationClasses();
    try {
        QVApplication::shared().launch(tarvelle::AppDelegate::kClassName);
    } catch (const std::exception& error) {
        throw RunFailure("launch", error.what());
    }
    const auto& scenes = QVApplication::shared().connectedScenes();
    // Checked before front() is used, which is undefined on an empty list.
    if (scenes.empty()) throw RunFailure("launch", "no window scene");
    const auto delegate = std::dynamic_pointer_cast<tarvelle::SceneDelegate>(scenes.front()->delegate);
    // The cast gives null when the scene's delegate is of another class, and that is reported the
    // same way as a delegate without a window.
    if (!delegate || !delegate->window) throw RunFailure("launch", "no window");
    return std::make_unique<WindowScreens>(delegate->window);
}

// Signs in through the login screen's own fields and button, with the test user's name and
// password, instead of setting the account directly. The tokens are read from the account the app
// then holds.
SignedInUser signIn(RunWaits& waits, const WindowScreens& screens, const PlatformServer& server) {
    const auto& window = screens.window();
    std::shared_ptr<platform::declarative::HostingController> login;
    waits.waitFor("login", "the login screen as the window's root", kStepLimit, [&] {
        // The root may be missing or of another class at first, so the cast is repeated until it
        // fits. `login` then shares ownership of the controller while its host is driven.
        login = std::dynamic_pointer_cast<platform::declarative::HostingController>(window->rootViewController());
        return login != nullptr;
    });
    platform::foundation::ManualClock clock;  // typing and tapping start no timer
    platform::declarative::Driver driver(login->host(), clock);
    driver.replaceText(driver.find("login.server"), server.baseURL());
    driver.type(driver.find("login.username"), testuser::kUserName);
    driver.type(driver.find("login.password"), testuser::kPassword);
    driver.tap(driver.find("login.submit"));
    // The tap only starts the sign-in. The wait ends when there is a current user, which the lines
    // below dereference without a check.
    waits.waitFor("login", "the signed-in user", kStepLimit,
                  [&] { return outside::quorvanesdk::QVUserAccountManager::shared().currentUser() != nullptr; });
    const auto user = outside::quorvanesdk::QVUserAccountManager::shared().currentUser();
    // A token the credentials lack is returned as empty text, so callers must not take these
    // members as proof that a token exists.
    return {user->credentials()->accessToken().value_or(""), user->credentials()->refreshToken().value_or("")};
}

}  // namespace testsupport
