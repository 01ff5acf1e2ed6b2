// The boot manager's locale switch: the web view's module plugin gets the locale (the default locale,
// in any spelling, clears it) and the page is loaded into a real web view.
#include "Corvessa/Tests/BootstrapManagerTestSupport.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace corvessa {
namespace {

using namespace std::chrono_literals;

TEST(BootstrapManagerWebTest, ALocaleSwitchSetsTheWebViewsPluginAndReloadsThePage) {
    testing::TemporaryDataRoot root;
    testsupport::PlatformServer server;
    server.start();
    auto app = testsupport::WorkerFixture::load().app();
    testsupport::serveWebRuntimeApp(server, app);
    auto host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
    auto manager = BootstrapManager::make(host, outside::observability::InMemoryInstrumentedSession::make(),
                                          testing::serverConfiguration(server, ServerAPIVersion::v58, false, false));
    ASSERT_TRUE(testing::downloadApp(*manager).isSuccess());

    platform::web::MainLoop loop;
    auto view = std::make_shared<platform::web::WebView>();
    auto switchTo = [&](std::optional<Locale> locale) {
        std::optional<platform::foundation::ErrorPtr> done;
        manager->setAlternateLocale(std::move(locale), view, [&done](auto error) { done = std::move(error); });
        EXPECT_TRUE(loop.runUntil([&] { return done.has_value(); }, 30s));
        return done.value_or(nullptr);
    };
    auto modulePlugin = std::dynamic_pointer_cast<ModuleManagementPlugin>(manager->plugins().back());
    ASSERT_TRUE(modulePlugin);
    EXPECT_FALSE(switchTo(Locale("fr_FR")));
    EXPECT_EQ(modulePlugin->locale(), Locale("fr_FR"));
    EXPECT_FALSE(switchTo(Locale("EN_us")));
    EXPECT_EQ(modulePlugin->locale(), std::nullopt);
    auto lines = host->logLines();
    auto logged = [&lines](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.first.ends_with(text); });
    };
    EXPECT_TRUE(logged("Locale set to fr-fr and web view reloaded."));
    EXPECT_TRUE(logged("Locale set to nil and web view reloaded."));

    // The generated page is what the view shows: its scripts arrive once the load finishes.
    auto pageHasScripts = [&] {
        std::optional<platform::foundation::Result<platform::foundation::JSON>> answer;
        view->evaluateScript("document.querySelectorAll('script').length > 0",
                             [&answer](auto result) { answer = std::move(result); });
        loop.runUntil([&] { return answer.has_value(); }, 30s);
        return answer && answer->isSuccess() && answer->value() == platform::foundation::JSON(true);
    };
    bool shown = false;
    for (int i = 0; i < 300 && !shown; ++i) {
        shown = pageHasScripts();
        if (!shown) loop.runUntil([] { return false; }, 20ms);
    }
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace corvessa
