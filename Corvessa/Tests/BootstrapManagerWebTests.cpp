// The boot manager in a real web view: the locale switch (the web view's module plugin gets the locale,
// the default locale in any spelling clears it, and the page is loaded), and the page's https images
// shown through the manager's "nativeimage" scheme handler from the binary cache.
#include "Corvessa/Tests/BootstrapManagerTestSupport.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"
#include "TestSupport/TestImages.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace corvessa {
namespace {

using namespace std::chrono_literals;

// Hears the main frame's committed and finished loads. The manager's completion comes once the load has
// started, and until the new page commits the view still shows its first empty page, whose readyState is
// "complete" too: a test that works in the generated page waits for its load to finish.
class FinishedLoads : public platform::web::MainFrameLoadObserver {
public:
    void loadDidCommit(const std::string& urlText) override { committed.push_back(urlText); }
    void loadDidFinish(const std::string& urlText) override { finished.push_back(urlText); }
    void loadDidFail(const platform::web::LoadFailure& failure) override {
        if (!failure.cancelled) failures.push_back(failure.description);
    }

    std::vector<std::string> committed;
    std::vector<std::string> finished;
    std::vector<std::string> failures;
};

// Evaluates `expression` in `view` until it is true; false after 30 s.
bool waitInPage(platform::web::MainLoop& loop, platform::web::WebView& view, const std::string& expression) {
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<platform::foundation::Result<platform::foundation::JSON>> answer;
        view.evaluateScript("Boolean(" + expression + ")", [&answer](auto result) { answer = std::move(result); });
        loop.runUntil([&] { return answer.has_value(); }, 10s);
        if (answer && answer->isSuccess() && answer->value() == platform::foundation::JSON(true)) return true;
        loop.runUntil([] { return false; }, 20ms);
    }
    return false;
}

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
    auto loads = std::make_shared<FinishedLoads>();
    view->addLoadObserver(loads);
    // Each switch's page commits before the next switch: a load that replaces another before the page's
    // process has started can stay uncommitted in the engine on a loaded machine, the view left blank.
    auto switchTo = [&](std::optional<Locale> locale) {
        const auto commits = loads->committed.size();
        std::optional<platform::foundation::ErrorPtr> done;
        manager->setAlternateLocale(std::move(locale), view, [&done](auto error) { done = std::move(error); });
        EXPECT_TRUE(loop.runUntil([&] { return done.has_value(); }, 30s));
        EXPECT_TRUE(loop.runUntil([&] { return loads->committed.size() > commits; }, 30s)) << "the page did not reload";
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

    // The generated page is what the view shows.
    EXPECT_TRUE(waitInPage(loop, *view, "document.querySelectorAll('script').length > 0"));
}

TEST(BootstrapManagerWebTest, ThePagesHttpsImagesAreShownFromTheBinaryCacheThroughTheManagersSchemeHandler) {
    testing::TemporaryDataRoot root;
    testsupport::PlatformServer server;
    server.start();
    auto app = testsupport::WorkerFixture::load().app();
    testsupport::serveWebRuntimeApp(server, app);
    server.on("GET", "/img/served.png", [](const testsupport::RecordedRequest&) {
        return testsupport::ServerResponse::text(testsupport::kTwoByThreePNG, 200, "image/png");
    });
    auto host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
    auto manager = BootstrapManager::make(host, outside::observability::InMemoryInstrumentedSession::make(),
                                          testing::serverConfiguration(server, ServerAPIVersion::v58, false, false));
    ASSERT_TRUE(testing::downloadApp(*manager).isSuccess());
    const auto cachedOnly = testing::url(server.url("/img/cached.png"));
    manager->binaryDataManager()->cacheBinaryData(
        BinaryData(testsupport::kTwoByThreePNG, "image/png",
                   platform::foundation::Clock::system().now().addingSeconds(3600), false),
        cachedOnly);

    auto handler = manager->nativeImageSchemeHandler();
    EXPECT_EQ(manager->nativeImageSchemeHandler(), handler);
    platform::web::MainLoop loop;
    auto view = std::make_shared<platform::web::WebView>();
    view->setURLSchemeHandler(handler, NativeImageSchemeHandler::kScheme);
    auto loads = std::make_shared<FinishedLoads>();
    view->addLoadObserver(loads);
    std::optional<platform::foundation::ErrorPtr> loaded;
    manager->setAlternateLocale(std::nullopt, view, [&loaded](auto error) { loaded = std::move(error); });
    ASSERT_TRUE(loop.runUntil([&] { return loaded.has_value(); }, 30s));
    ASSERT_FALSE(*loaded);
    ASSERT_TRUE(loop.runUntil([&] { return !loads->finished.empty() || !loads->failures.empty(); }, 30s))
        << "the generated page's load did not finish";
    ASSERT_EQ(loads->failures, std::vector<std::string>{});
    ASSERT_EQ(loads->finished, std::vector<std::string>{server.baseURL()});
    ASSERT_TRUE(waitInPage(loop, *view, "document.readyState === 'complete' && location.href === '" +
                                            server.baseURL() + "'"));

    // The page's image watcher turns each https source into "nativeimage".
    const std::string addImages = R"JS(
window.states = {};
for (const [id, path] of [['cached', 'img/cached.png'], ['served', 'img/served.png'], ['text', 'vwr/res/fixture.css']]) {
  const image = document.createElement('img');
  image.onload = () => { window.states[id] = image.src.split(':')[0] + ' ' + image.naturalWidth + 'x' + image.naturalHeight; };
  image.onerror = () => { window.states[id] = image.src.split(':')[0] + ' error'; };
  image.src = location.origin + '/' + path;
  document.body.appendChild(image);
}
return true;)JS";
    ASSERT_TRUE(waitInPage(loop, *view, "(() => {" + addImages + "})()"));
    ASSERT_TRUE(waitInPage(loop, *view, "Object.keys(window.states).length === 3"));
    std::optional<platform::foundation::Result<platform::foundation::JSON>> states;
    view->evaluateScript("window.states", [&states](auto result) { states = std::move(result); });
    ASSERT_TRUE(loop.runUntil([&] { return states.has_value(); }, 30s));
    ASSERT_TRUE(states->isSuccess());
    EXPECT_EQ(states->value(), platform::foundation::JSON::parse(
                                   R"({"cached": "nativeimage 2x3", "served": "nativeimage 2x3", "text": "nativeimage error"})"));
    EXPECT_TRUE(server.requests("/img/cached.png").empty());
    EXPECT_EQ(server.requests("/img/served.png").size(), 1u);
    EXPECT_TRUE(manager->binaryDataManager()->cachedBinaryData(testing::url(server.url("/img/served.png"))));
}

}  // namespace
}  // namespace corvessa
