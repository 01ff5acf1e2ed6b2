#include "Outside/QuorvaneSDK/QVAccountStore.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/MainLoop.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationClasses.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/SceneDelegate.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/PlatformServer/DemoMode.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/TestUser.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarvelle {
namespace {

using outside::quorvanesdk::QVApplication;

// The program's own entry against the demo-mode server: the user signs in on the SDK's login screen on a
// fresh data root, the runtime boots, the shell's tab bar becomes the window's root; a cache clear then
// rebuilds the application.
class HostEndToEndTest : public ::testing::Test {
protected:
    HostEndToEndTest() {
        testsupport::startDemoMode(server, 5);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        outside::quorvanesdk::QVSDKAuthHelper::setLoginServerURL(server.baseURL());
        platform::foundation::Bundle::setMain(TARVELLE_BUNDLE_PATH);
        registerApplicationClasses();
    }
    ~HostEndToEndTest() override {
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    bool runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!loop.runUntil(done, std::chrono::milliseconds(50))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    }

    std::shared_ptr<platform::ui::Window> window() const {
        const auto scene = application.connectedScenes().at(0);
        return std::dynamic_pointer_cast<SceneDelegate>(scene->delegate)->window;
    }

    std::shared_ptr<platform::ui::TabBarController> tabs() const {
        return std::dynamic_pointer_cast<platform::ui::TabBarController>(window()->rootViewController());
    }

    std::string logTail() const {
        std::string text;
        for (const auto& entry : AppLogger::logger()->entries()) text += entry.message + "\n";
        return text;
    }

    testsupport::TemporaryDataRoot dataRoot{"HostEndToEnd."};
    testsupport::PlatformServer server;
    platform::web::MainLoop loop;
    QVApplication application;
};

TEST_F(HostEndToEndTest, SignsInOnAFreshRootBootsToTheTabsAndRebuildsAfterACacheClear) {
    application.launch("AppDelegate");
    const auto login = std::dynamic_pointer_cast<platform::declarative::HostingController>(window()->rootViewController());
    ASSERT_NE(login, nullptr);
    platform::foundation::ManualClock clock;
    platform::declarative::Driver driver(login->host(), clock);
    driver.type(driver.find("login.username"), testsupport::testuser::kUserName);
    driver.type(driver.find("login.password"), testsupport::testuser::kPassword);
    driver.tap(driver.find("login.submit"));

    ASSERT_TRUE(runUntil([&] { return tabs() && !tabs()->viewControllers().empty(); }, std::chrono::seconds(120)))
        << logTail();
    EXPECT_TRUE(window()->isKeyWindow());
    EXPECT_NE(logTail().find("[Tarvelle/ApplicationContainer] VSDK BOOTSTRAP COMPLETE"), std::string::npos);
    const auto first = tabs();

    auto cleared = std::make_shared<bool>(false);
    ApplicationContainer::shared().reset(true, [cleared] { *cleared = true; });
    ASSERT_TRUE(runUntil([&] { return *cleared && tabs() && tabs() != first && !tabs()->viewControllers().empty(); },
                         std::chrono::seconds(120)))
        << logTail();
    application.enterBackground();
    ASSERT_TRUE(runUntil([&] { return application.runningBackgroundTasks().empty(); }, std::chrono::seconds(60)));
}

}  // namespace
}  // namespace tarvelle
