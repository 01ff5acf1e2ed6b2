// The developer console of a real boot: the boot manager downloads and promotes the platform server's
// application (with its label modules in a second locale) into the SDK stand-in's encrypted stores,
// caches images, logs through the runtime logger and from script through "JSLoggerPlugin" in a real
// JavaScriptCore context; then the console, opened from the boot manager and through the forwarding
// adapter, is visited screen by screen as a user would.
#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Console/ConsoleCapture.h"
#include "Corvessa/Console/JSLoggerPlugin.h"
#include "Corvessa/Console/Views/BinaryDataDetailView.h"
#include "Corvessa/Console/Views/DebugConsoleView.h"
#include "Corvessa/Console/Views/LogRowView.h"
#include "Corvessa/Console/Views/TaskRowView.h"
#include "Gallowin/Domain/Runtime/BootstrapManagerForwarder.h"
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/TestImages.h"

#include <gtest/gtest.h>

#include <regex>

namespace gallowin {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using corvessa::BinaryData;
using corvessa::BootstrapManager;
using corvessa::ConsoleCapture;
using platform::foundation::URL;

constexpr auto kTimeout = std::chrono::seconds(60);

// Turns a callback-style call into a blocking one: start receives the function to call with the
// answer, and awaitOnMain waits up to kTimeout for the future. The caller names T, which cannot be
// deduced from start. The limit applies to each awaited step, not to the whole boot.
template <class T, class Start>
T awaitAnswer(Start start) {
    return testsupport::awaitOnMain(testsupport::futureOf<T>(start), kTimeout, "the boot");
}

// Members are filled in stages: the server and host in SetUp, the manager in boot(), and the
// window scope, screen driver and controller by the test body once the boot has succeeded.
// console() dereferences screen and controller, so open() has to come first.
class ConsoleEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.on("GET", "/photo.jpg", [this](const testsupport::RecordedRequest&) {
            auto answer = testsupport::ServerResponse::text(jpeg, 200, "image/jpeg");
            answer.headers.emplace_back("Cache-Control", "max-age=600");
            return answer;
        });
        server.start();
        host = std::make_shared<corvessa::testing::NetworkTestHostApp>(
            server.certificateAuthorityPEM(),
            corvessa::testing::NetworkTestHostApp::encryptedFileStores("ConsoleEndToEnd"));
    }
    // The console loggers are reached through static functions and do not belong to the fixture,
    // so they are torn down explicitly to keep this test's lines from the next one.
    void TearDown() override { ConsoleCapture::destroyDebugConsoleLoggers(); }

    // Downloads, promotes and loads the French labels; caches two server images and three records that a
    // browser must cope with; logs one line from script.
    void boot() {
        auto configuration = corvessa::BootstrapConfiguration::standard(
            corvessa::VWRConfiguration(*URL::fromString(server.baseURL()), corvessa::ServerAPIVersion::v58,
                                       "velmoramobileruntime/app"),
            true, 3600, true, false, false, false, false, false, false);
        manager =
            BootstrapManager::make(host, outside::observability::InMemoryInstrumentedSession::make(), configuration);
        auto downloaded =
            awaitAnswer<platform::foundation::Result<bool>>([&](auto done) { manager->downloadApp(nullptr, done); });
        ASSERT_TRUE(downloaded.isSuccess());
        manager->promoteCachesIfReady();
        // No result of the promotion is looked at; the presence of a production manifest is the
        // proof that it took place.
        const auto manifest = manager->resourceStore()->manifest(corvessa::CacheType::production);
        ASSERT_TRUE(manifest);
        std::set<std::string> roots;
        for (const auto& reference : manifest->requiredBootstrapModules()) roots.insert(reference.specifier);
        auto labels = awaitAnswer<std::optional<corvessa::ModuleManagerError>>([&](auto done) {
            manager->moduleManager()->downloadLabelModules(roots, corvessa::Locale("fr-fr"),
                                                           corvessa::CacheType::production, nullptr, done);
        });
        ASSERT_FALSE(labels);
        cacheImages();
        logFromScript();
    }

    void cacheImages() {
        auto binaries = manager->binaryDataManager();
        // The paths have no leading slash because baseURL() ends in one; "photo.jpg" thus meets
        // the "/photo.jpg" route of SetUp.
        for (const std::string path : {"resource/1700000000000/logo.png", "photo.jpg"}) {
            auto fetched = awaitAnswer<platform::foundation::Result<BinaryData>>([&](auto done) {
                binaries->downloadBinaryData(*URL::fromString(server.baseURL() + path), true, done);
            });
            ASSERT_TRUE(fetched.isSuccess()) << path;
        }
        // One shared expiry an hour ahead. The JPEG below subtracts 7200 seconds from it and so
        // expired an hour ago (3600 - 7200 = -3600).
        const auto later = platform::foundation::Clock::system().now().addingSeconds(3600);
        // The length is given because the literal holds zero bytes: from the pointer alone the
        // string would end after 7 characters instead of 43.
        const std::string gif(
            "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00"
            "\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
            43);
        // Put straight into the cache, with no download from images.test. Together with the two
        // downloads, these three records make the count of 5 on the root screen.
        binaries->cacheBinaryData(BinaryData(gif, "image/gif", later, false),
                                  *URL::fromString("https://images.test/a.gif"));
        // The declared type says PNG but the bytes are text, so the preview has to depend on the
        // content and not on the type.
        binaries->cacheBinaryData(BinaryData("<html>not an image</html>", "image/png", later, false),
                                  *URL::fromString("https://images.test/lies.png"));
        binaries->cacheBinaryData(BinaryData(jpeg, "image/jpeg", later.addingSeconds(-7200), false),
                                  *URL::fromString("https://images.test/old.jpg"));
    }

    void logFromScript() {
        auto context = platform::script::ScriptContext::create("test.console-script");
        auto bridge =
            outside::cumulex::BridgeBuilder::createBridge(context, {std::make_shared<corvessa::JSLoggerPlugin>()});
        // Runs on the context's own queue and waits, so the script has finished when boot()
        // returns; bridge is a local that lives past the evaluation.
        context->queue()->sync([&] {
            context->evaluate("__cumulex.plugins.JSLoggerPlugin.logWarning('script says hello');", "console.js");
        });
    }

    // Shows `view` as the window's screen.
    void open(std::shared_ptr<const corvessa::DebugConsoleView> view) {
        // A new controller for each call, so the second console starts at its root screen whatever
        // the first had open.
        controller = ui::make<d::HostingController>(d::component(std::move(view)));
        scope->window()->setRootViewController(controller);
        screen->settle();
    }
    d::Driver console() { return screen->declarative(*controller); }
    // Used after opening Logs and Tasks, before their rows are examined: both loggers are read,
    // with the results ignored, and only then is the screen settled.
    void settleLoads() {
        ConsoleCapture::logLogger()->values();
        ConsoleCapture::taskLogger()->values();
        screen->settle();
    }
    // The dump with the server's address, times and the log count made fixed.
    std::string readable(std::string dump) const {
        // The inner replace escapes the address for use as a pattern: each special character gets
        // a backslash ($& is the match), so "a.b/" becomes "a\.b\/" and its dot no longer matches
        // any character.
        dump = std::regex_replace(
            dump, std::regex(std::regex_replace(server.baseURL(), std::regex(R"([.^$|()\[\]*+?\\/])"), R"(\$&)")),
            "https://server/");
        dump = std::regex_replace(dump, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"), "<time>");
        // Only the digits after the log sign are masked. The warning count next to it stays in the
        // text, so the expected screen still demands exactly one warning.
        return std::regex_replace(dump, std::regex("\U0001FAB5[0-9]+"), "\U0001FAB5<n>");
    }
    // The quotes make this a match on a whole text: "Download App" would not be found in "Download
    // App Data". The dump is not passed through readable(), so an expected address has to be the
    // server's real one.
    bool shows(const std::string& text) {
        return console().dump({.modifiers = false}).find("\"" + text + "\"") != std::string::npos;
    }

    // Members are destroyed in reverse order, so the data root goes last, after the manager, host
    // and server. For the same reason jpeg, which the photo handler reads, stands before the
    // server, and scope before the screen driver built from it.
    testsupport::TemporaryDataRoot root{"console-e2e-"};
    std::string jpeg = ui::ImageCodec::encodeJPEG(*ui::ImageCodec::decode(testsupport::kTwoByThreePNG), 0.9);
    testsupport::PlatformServer server;
    std::shared_ptr<corvessa::testing::NetworkTestHostApp> host;
    std::shared_ptr<BootstrapManager> manager;
    std::optional<ui::testing::ApplicationScope> scope;
    std::optional<d::ScreenDriver> screen;
    std::shared_ptr<d::HostingController> controller;
};

// Two checks share this text: the first console must equal it plus a Custom Actions section, the
// forwarder's console must equal it alone. The cache counts are part of the match, so a change in
// the number of cached modules or images has to be made here too.
const char* const kRootScreen = R"dump(Window 390x844
  HostingController > DebugConsoleView > NavigationStack
    List title "Debug Console"
      Section
        header: Text "Configuration"
        SummaryView > VStack(leading)
          Text "https://server/vwr/v58.0/application/amd/0/e/native/ai/velmoramobileruntime%2Fapp" footnote
          HStack
            Text "api v58.0" #FFFFFF 13
            Text "vsdk v1.0.0" #FFFFFF 13
        HStack
          VStack(leading)
            Text "Enabled Features"
            Text "module bundling, webview offline image, binary cache, offline image prefetch, static resource (prefetch)" footnote
          Spacer
          Image "list.bullet.clipboard.fill" #34C759 title
        Toggle "Log Collection only affects current session, on next launch, it will go back to the configuration setting." on
          VStack(leading)
            Text "Log Collection"
            Text "only affects current session, on next launch, it will go back to the configuration setting." footnote
      Section
        header: Text "Insight"
        Link "Logs"
          HStack
            Image "note.text"
            Text "Logs"
        Link "Tasks"
          HStack
            Image "flowchart"
            Text "Tasks"
        Link "Resource cache 4"
          CacheRow > HStack
            HStack
              Image "cylinder.split.1x2.fill"
              Text "Resource cache"
            Spacer
            Text "4" footnote
        Link "Module cache 15"
          CacheRow > HStack
            HStack
              Image "cylinder.split.1x2.fill"
              Text "Module cache"
            Spacer
            Text "15" footnote
        Link "Binary data cache 5"
          CacheRow > HStack
            HStack
              Image "cylinder.split.1x2.fill"
              Text "Binary data cache"
            Spacer
            Text "5" footnote
)dump";

// The log screen under the Warning filter: the script's line; times and the record count vary by run.
const char* const kWarningLogScreen = R"dump(Window 390x844
  HostingController > DebugConsoleView > NavigationStack depth 2
    ConsoleLogsView > VStack title "Logs" inline
      List
        Section
          ConsoleLogsFilterView > ScrollView(horizontal) no indicators
            LazyHStack
              Button "All"
                Text "All" subheadline #000000 bg #FFFFFF
              Button "Warning"
                Text "Warning" subheadline #FFFFFF bg #000000
              Button "Error"
                Text "Error" subheadline #000000 bg #FFFFFF
              Button "Performance"
                Text "Performance" subheadline #000000 bg #FFFFFF
              Button "Bootstrap"
                Text "Bootstrap" subheadline #000000 bg #FFFFFF
              Button "Module"
                Text "Module" subheadline #000000 bg #FFFFFF
              Button "Binary"
                Text "Binary" subheadline #000000 bg #FFFFFF
              Button "Worker"
                Text "Worker" subheadline #000000 bg #FFFFFF
              Button "MHC"
                Text "MHC" subheadline #000000 bg #FFFFFF
          LogRowView > VStack(leading)
            LogRowHeaderView > HStack
              Text "WARNING" 10 #000000 bg #F8C8B4
              Text "<time>" caption #3C3C4399
              Spacer
            Spacer
            Text "⚠️ script says hello" 16 #F78523
            Spacer
            LogRowFooterView > HStack
              Text "UNSPECIFIED" bg #E6E6E6 #8C8C8C 9
              Text "JS" bg #E6E6E6 #8C8C8C 9
      ConsoleLogsToolbar > HStack subheadline
        Text "🪵<n>  ⚠️1"
        Spacer
        Button "Reverse order"
          HStack
            Image "arrow.up.arrow.down.circle"
            Text "Reverse order"
)dump";

// One boot serves all the checks, and the steps build on each other: each visit starts from a link
// on the root screen, so the one before it has to return there through back().
TEST_F(ConsoleEndToEndTest, ConsoleEndToEndEveryScreenOfARealBoot) {
    boot();
    // A failed ASSERT in boot() or cacheImages() leaves only that function; without this line the
    // test would go on with a missing or half-filled manager.
    if (HasFatalFailure()) return;
    scope.emplace();
    screen.emplace(*scope);
    int clears = 0;
    open(manager->debugConsoleView(std::vector<corvessa::DebugConsoleAction>{{"Clear caches", [&] { ++clears; }}}));
    const auto root = readable(screen->dump({.modifiers = false}));
    // The raw string opens with six spaces so that the added section lines up with the other
    // sections of kRootScreen.
    EXPECT_EQ(root, std::string(kRootScreen) + R"dump(      Section
        header: Text "Custom Actions"
        Button "Clear caches"
          HStack
            Image "bolt" tint #FFCC00
            Text "Clear caches"
)dump");
    console().tap(console().findText("Clear caches"));
    EXPECT_EQ(clears, 1);

    // Logs: the boot's lines and the script's; the Warning filter leaves the script's line.
    console().tap(console().findText("Logs"));
    settleLoads();
    EXPECT_TRUE(shows("BootstrapManager initialized: " + server.baseURL() +
                      "vwr/v58.0/application/amd/0/e/native/ai/velmoramobileruntime%2Fapp (bundling)."));
    console().tap(console().findText("Warning"));
    // The exact comparison also proves the filter: a boot line left in the list would add a second
    // LogRowView to the dump.
    EXPECT_EQ(readable(screen->dump({.modifiers = false})), kWarningLogScreen);
    console().back();

    // Tasks: the download's tree, expanded.
    console().tap(console().findText("Tasks"));
    settleLoads();
    auto tasks = console().findComponents<corvessa::TaskRowView>();
    ASSERT_FALSE(tasks.empty());
    console().expand(tasks.front());
    EXPECT_TRUE(shows("Download App Data"));
    EXPECT_TRUE(shows("Download Manifest"));
    console().back();

    // Resources: the manifest first, opening as JSON.
    console().tap(console().findText("Resource cache"));
    console().tap(console().findText("manifest"));
    EXPECT_EQ(console().navigationTitle(), "Manifest");
    console().back();
    console().back();

    // Modules: the greeting label in both locales.
    console().tap(console().findText("Module cache"));
    // The query is in capitals and the module name in lower case, so the search has to ignore case
    // for the row tapped below to be found.
    console().search("GREETING");
    const auto dump = console().dump({.modifiers = false});
    EXPECT_NE(dump.find("\"EN-US\""), std::string::npos) << dump;
    // This row comes from the label download in boot(), which asked for "fr-fr"; on failure the
    // whole dump is printed.
    EXPECT_NE(dump.find("\"FR-FR\""), std::string::npos) << dump;
    console().tap(console().findText("@quorvane/label/app.greeting"));
    EXPECT_EQ(console().navigationTitle(), "Module Code");
    console().back();
    console().back();

    // Binary data: previews for the server's PNG and JPEG only.
    console().tap(console().findText("Binary data cache"));
    // The expired JPEG is expected to show a preview, so expiry must not hide one; the GIF and the
    // mislabelled text must open without one.
    const struct {
        std::string key;
        bool preview;
    } records[] = {{server.baseURL() + "resource/1700000000000/logo.png", true},
                   {server.baseURL() + "photo.jpg", true},
                   {"https://images.test/a.gif", false},
                   {"https://images.test/lies.png", false},
                   {"https://images.test/old.jpg", true}};
    for (const auto& record : records) {
        console().tap(console().findText(record.key));
        bool preview = false;
        for (const auto& image : console().findAll(d::ElementKind::image)) {
            // An image element alone does not count, for it may be an icon; only one that holds a
            // bitmap is a preview.
            preview = preview || image.element().spec<d::ImageSpec>().image.hasBitmap();
        }
        // EXPECT rather than ASSERT, so a wrong record is named and the loop still goes back and
        // checks the others.
        EXPECT_EQ(preview, record.preview) << record.key;
        console().back();
    }
    console().back();
    EXPECT_EQ(readable(screen->dump({.modifiers = false})).substr(0, 40), root.substr(0, 40));

    // The same console through the forwarding adapter, without custom actions.
    BootstrapManagerForwarder forwarder(manager);
    // No actions are passed, so the Custom Actions section has to be gone, while the cache counts
    // must be those of the first visit.
    open(forwarder.debugConsoleView(std::nullopt));
    EXPECT_EQ(readable(screen->dump({.modifiers = false})), kRootScreen);
}

}  // namespace
}  // namespace gallowin
