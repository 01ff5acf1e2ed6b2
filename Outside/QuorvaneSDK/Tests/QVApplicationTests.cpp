/*
 * Checks QVApplication's life cycle within one process: launching, connecting and disconnecting
 * scenes, entering the background and keeping background tasks. The fixture writes a bundle
 * manifest and registers delegate classes by name; launch then creates the app delegate from its
 * name and reaches the scene delegate through the manifest. Both recording delegates append to one
 * shared journal, so a test compares a single ordered list of callbacks. Tests that look at a
 * later step clear the journal first.
 */
#include "Outside/QuorvaneSDK/QVApplication.h"

#include "Platform/Foundation/ApplicationNotifications.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace outside::quorvanesdk {
namespace {

using platform::ui::SceneConfiguration;
using platform::ui::SceneSession;

// Owned jointly by the fixture, the registered factories and the delegates, so a delegate that
// outlives the fixture still writes to a live object.
struct Journal {
    std::vector<std::string> lines;
};

class RecordingAppDelegate : public platform::ui::ApplicationDelegate {
public:
    RecordingAppDelegate(std::shared_ptr<Journal> journal, std::string configurationName, bool launches)
        : journal_(std::move(journal)), configurationName_(std::move(configurationName)), launches_(launches) {}
    // Records before answering, so a refused launch leaves "launched" in the journal too. A false
    // answer makes launch throw std::runtime_error.
    bool didFinishLaunching() override {
        journal_->lines.push_back("launched");
        return launches_;
    }
    // The configuration name is what links to the manifest: "Default Configuration" under the
    // session's role leads to TestSceneDelegate.
    SceneConfiguration configurationForConnecting(const SceneSession& session) override {
        journal_->lines.push_back("configure " + session.role);
        return SceneConfiguration{configurationName_, session.role, ""};
    }

private:
    std::shared_ptr<Journal> journal_;
    std::string configurationName_;
    bool launches_;
};

class RecordingSceneDelegate : public platform::ui::WindowSceneDelegate {
public:
    explicit RecordingSceneDelegate(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    void sceneWillConnect(platform::ui::WindowScene& scene, const SceneSession& session) override {
        // For session scene-1 and a scene of 390 by 844 this gives "connect scene-1 390x844"; the
        // int casts keep fractional digits out of the text.
        journal_->lines.push_back("connect " + session.persistentIdentifier + " " +
                                  std::to_string(int(scene.bounds().size.width)) + "x" +
                                  std::to_string(int(scene.bounds().size.height)));
    }
    void sceneDidEnterBackground(platform::ui::WindowScene&) override { journal_->lines.push_back("background"); }
    void sceneDidDisconnect(platform::ui::WindowScene&) override { journal_->lines.push_back("disconnect"); }

private:
    std::shared_ptr<Journal> journal_;
};

class QVApplicationTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the bundle directory and the journal exist
    // when the manifest is written and the factories copy the pointer.
    QVApplicationTest() {
        // "Other" comes first and names a class that is not registered, so taking the first entry
        // instead of matching the configuration name would not reach TestSceneDelegate. The
        // temporary stream closes at the end of the statement, so the file is complete before
        // setMain gets the directory.
        std::ofstream(bundle.path() / "Info.json") << R"({"UIApplicationSceneManifest": {"UISceneConfigurations": {
            "UIWindowSceneSessionRoleApplication": [
              {"UISceneConfigurationName": "Other", "UISceneDelegateClassName": "NoSuchDelegate"},
              {"UISceneConfigurationName": "Default Configuration", "UISceneDelegateClassName": "TestSceneDelegate"}]}}})";
        platform::foundation::Bundle::setMain(bundle.path());
        // The capture copies the shared_ptr instead of taking this, because registration is static
        // and can outlast the fixture.
        QVApplication::registerApplicationDelegateClass(
            "TestAppDelegate", [journal = journal] {
                return std::make_shared<RecordingAppDelegate>(journal, "Default Configuration", true);
            });
        QVApplication::registerApplicationDelegateClass(
            "RefusingAppDelegate", [journal = journal] {
                return std::make_shared<RecordingAppDelegate>(journal, "Default Configuration", false);
            });
        QVApplication::registerSceneDelegateClass(
            "TestSceneDelegate", [journal = journal] { return std::make_shared<RecordingSceneDelegate>(journal); });
    }

    testsupport::TemporaryDataRoot bundle{"QVApplicationBundle."};
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    QVApplication application;
};

TEST_F(QVApplicationTest, LaunchConnectsOnePhoneSizedSceneWithTheDelegateTheBundleNames) {
    application.launch("TestAppDelegate");
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"launched", "configure UIWindowSceneSessionRoleApplication",
                                                        "connect scene-1 390x844"}));
    ASSERT_EQ(application.connectedScenes().size(), 1u);
    EXPECT_NE(application.connectedScenes()[0]->delegate, nullptr);
}

// A second launch in one process after the first's scenes are disconnected: the delegates of the first are
// told and released, and the new launch's scene is the only one.
TEST_F(QVApplicationTest, DisconnectedScenesAreToldAndReleasedBeforeTheNextLaunch) {
    application.launch("TestAppDelegate");
    // launch has already connected one scene, so there are now two and the journal must show two
    // disconnects.
    application.connectScene();
    // A weak_ptr watches the delegate without owning it; a shared_ptr here would itself keep
    // expired() false.
    const std::weak_ptr<platform::ui::WindowSceneDelegate> first = application.connectedScenes()[0]->delegate;
    journal->lines.clear();
    application.disconnectScenes();
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"disconnect", "disconnect"}));
    EXPECT_TRUE(application.connectedScenes().empty());
    EXPECT_TRUE(first.expired());

    journal->lines.clear();
    application.launch("TestAppDelegate");
    // Scene numbering starts again after the disconnect: scene-1, not scene-3.
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"launched", "configure UIWindowSceneSessionRoleApplication",
                                                        "connect scene-1 390x844"}));
    EXPECT_EQ(application.connectedScenes().size(), 1u);
}

TEST_F(QVApplicationTest, UnknownClassesAndRefusedLaunchesFail) {
    EXPECT_THROW(application.launch("NoSuchDelegate"), std::runtime_error);
    EXPECT_THROW(application.launch("RefusingAppDelegate"), std::runtime_error);
    EXPECT_TRUE(application.connectedScenes().empty());
    // main reports failure as exit code 1 where launch throws. TestAppDelegate launches in the
    // other tests, so the delegate name is not what fails here.
    EXPECT_EQ(QVApplication::main("UIApplication", "TestAppDelegate"), 1);
}

TEST_F(QVApplicationTest, EnteringTheBackgroundTellsTheScenesThenPostsTheNotification) {
    application.launch("TestAppDelegate");
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    const auto token = center.addObserver(platform::foundation::kApplicationDidEnterBackgroundNotification,
                                          [this](const auto&) { journal->lines.push_back("posted"); });
    journal->lines.clear();
    application.enterBackground();
    // The default center outlives the fixture and the observer captures this, so it has to go
    // before the test ends. "posted" is already in the journal, as the notification is delivered
    // before enterBackground returns.
    center.removeObserver(token);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"background", "posted"}));
}

TEST_F(QVApplicationTest, BackgroundTasksRunUntilEndedOrExpired) {
    int expired = 0;
    const auto first = application.beginBackgroundTask("TelemetryPublisher", [&] { ++expired; });
    const auto second = application.beginBackgroundTask("Other", nullptr);
    EXPECT_NE(first, QVApplication::kInvalidBackgroundTask);
    EXPECT_NE(first, second);
    EXPECT_EQ(application.runningBackgroundTasks(), (std::vector<std::string>{"TelemetryPublisher", "Other"}));
    // Calls the handler of "TelemetryPublisher" once and accepts the null handler of "Other".
    // Expiry alone does not end a task: "Other" is still listed below.
    application.expireBackgroundTasks();
    EXPECT_EQ(expired, 1);
    application.endBackgroundTask(first);
    // Ending the same task twice is harmless and leaves the other task running.
    application.endBackgroundTask(first);
    EXPECT_EQ(application.runningBackgroundTasks(), (std::vector<std::string>{"Other"}));

    // With tasks disallowed, a begin returns the invalid identifier instead of throwing, so
    // callers have to compare against it.
    application.setBackgroundTasksAllowed(false);
    EXPECT_EQ(application.beginBackgroundTask("Refused", nullptr), QVApplication::kInvalidBackgroundTask);
}

}  // namespace
}  // namespace outside::quorvanesdk
