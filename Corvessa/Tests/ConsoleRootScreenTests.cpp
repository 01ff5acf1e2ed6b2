// The console's root screen: the configuration summary, the log collection switch, the insight links with
// their cache counts, and the host's custom actions.
#include "Corvessa/Common/VSDKRequest.h"
#include "Corvessa/Console/Views/DebugConsoleView.h"
#include "Corvessa/Console/Views/SummaryViewModel.h"
#include "Corvessa/Tests/ConsoleScreenTestSupport.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>

namespace corvessa {
namespace {

namespace d = platform::declarative;
using platform::foundation::URL;
using platform::foundation::UserDefaults;

// The optional is dereferenced while the program is still starting, so this text must stay a valid
// URL.
const URL kEndpoint = *URL::fromString("https://org.example.test/vwr/v58.0/application/amd/0/e/native/ai/app");

// The defaults stand for a v58 configuration without bundling or proxy and with nothing disabled,
// so a case names only what it changes. Designated initializers must follow the order of
// declaration, so moving a member here can break the cases below.
struct Switches {
    ServerAPIVersion version = ServerAPIVersion::v58;
    bool bundling = false, disableOfflineImages = false, disableBinaryCache = false, disableImagePrefetch = false,
         disableStaticResourceCache = false, useProxy = false, disableStaticResourcePrefetch = false;
};

// The switches are passed by position, and nearly all of them are bool, so two swapped arguments
// would still compile and only the feature texts would show it.
BootstrapConfiguration configuration(Switches s) {
    return BootstrapConfiguration::standard(
        VWRConfiguration(*URL::fromString("https://org.example.test/"), s.version, "app"), s.bundling, 3600, false,
        s.disableOfflineImages, s.disableBinaryCache, s.disableImagePrefetch, s.disableStaticResourceCache, s.useProxy,
        s.disableStaticResourcePrefetch);
}

// The features are joined by commas in a fixed order. Image prefetch needs the binary cache, so
// disabling the cache removes both names. The proxy counts only from v59 on. The static resource
// entry lists proxy and prefetch in brackets, reads "static resource cache" when neither applies,
// and disappears when that cache is disabled, even if a proxy was asked for.
TEST(SummaryViewModelTest, EnabledFeaturesNameWhatTheConfigurationTurnsOn) {
    const struct {
        const char* what;
        Switches switches;
        const char* features;
    } cases[] = {
        {"bundling, nothing disabled",
         {.bundling = true},
         "module bundling, webview offline image, binary cache, offline image prefetch, static resource (prefetch)"},
        {"no binary cache: no image prefetch either",
         {.bundling = true, .disableBinaryCache = true},
         "module bundling, webview offline image, static resource (prefetch)"},
        {"image prefetch off",
         {.disableImagePrefetch = true},
         "webview offline image, binary cache, static resource (prefetch)"},
        {"proxy asked for below v59",
         {.useProxy = true},
         "webview offline image, binary cache, offline image prefetch, static resource (prefetch)"},
        {"proxy at v59",
         {.version = ServerAPIVersion::v59, .useProxy = true},
         "webview offline image, binary cache, offline image prefetch, static resource (proxy+prefetch)"},
        {"proxy without prefetch",
         {.version = ServerAPIVersion::v60, .useProxy = true, .disableStaticResourcePrefetch = true},
         "webview offline image, binary cache, offline image prefetch, static resource (proxy)"},
        {"cache without proxy or prefetch",
         {.disableStaticResourcePrefetch = true},
         "webview offline image, binary cache, offline image prefetch, static resource cache"},
        {"static resource cache off",
         {.version = ServerAPIVersion::v59, .disableStaticResourceCache = true, .useProxy = true},
         "webview offline image, binary cache, offline image prefetch"},
        {"everything off",
         {.disableOfflineImages = true, .disableBinaryCache = true, .disableStaticResourceCache = true},
         ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SummaryViewModel(kEndpoint, configuration(c.switches)).enabledFeatures, c.features) << c.what;
    }
}

TEST(SummaryViewModelTest, VersionsComeFromTheConfigurationAndTheFrameworksOwnBundle) {
    testing::TemporaryDataRoot root;
    // Makes a bundle folder and returns a bundle over it. The folder is created even when there is
    // no text for Info.json, which gives the case of a bundle without an information dictionary.
    const auto write = [&](const std::string& folder, const std::string& info) {
        std::filesystem::create_directories(root.path() / folder);
        // The stream is a temporary, so it is closed and its text written out at the end of this
        // statement, before the bundle is made.
        if (!info.empty()) std::ofstream(root.path() / folder / "Info.json") << info;
        return platform::foundation::Bundle(root.path() / folder);
    };
    // Only a short version that is text gets shown. A missing file, a missing key and a number in
    // its place all give "v?", and none of them throws.
    const struct {
        const char* what;
        std::string info;
        const char* vsdk;
    } cases[] = {
        {"a short version", R"({"CFBundleShortVersionString": "2.3.4"})", "v2.3.4"},
        {"no information dictionary", "", "v?"},
        {"no short version", R"({"CFBundleVersion": "7"})", "v?"},
        {"a short version that is no text", R"({"CFBundleShortVersionString": 2})", "v?"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a folder of its own, so no Info.json from an earlier case can be found.
        const auto bundle = write("bundle" + std::to_string(n++), c.info);
        const SummaryViewModel summary(kEndpoint, configuration({.version = ServerAPIVersion::v60}), bundle);
        EXPECT_EQ(summary.vsdkVersion, c.vsdk) << c.what;
        EXPECT_EQ(summary.apiVersion, "v60.0");
        EXPECT_EQ(summary.url, kEndpoint.absoluteString());
    }
    // The build writes the runtime's own version into the bundle beside the executables.
    EXPECT_EQ(SummaryViewModel(kEndpoint, configuration({})).vsdkVersion, "v" + vsdkShortVersion());
}

class ConsoleRootScreenTest : public testing::ConsoleScreenTest {
protected:
    // Each call hosts a new view over the same three stores, so a test can change a store and call
    // this again to see the new counts. Bundling is on so that the summary has every feature to
    // name.
    void showConsole(std::optional<std::vector<DebugConsoleAction>> actions = std::nullopt) {
        show(d::component(std::make_shared<const DebugConsoleView>(kEndpoint, configuration({.bundling = true}),
                                                                   resources, modules, binaries, std::move(actions))));
    }
    // The titles of the "Insight" section's rows, in order.
    std::vector<std::string> insightRows() {
        // Collects every navigation link on the screen, which leaves out the collection switch and
        // the custom actions. A cache row's title and count come back as one text, such as "Module
        // cache 1".
        auto driver = ui();
        std::vector<std::string> rows;
        for (const auto& link : driver.findAll(d::ElementKind::navigationLink)) rows.push_back(driver.text(link));
        return rows;
    }

    // The stores belong to the fixture, so tests can fill them before the screen is built. No
    // loggers are made here, unlike in the log and task screen tests.
    std::shared_ptr<DuoCacheStore> resources = storePair();
    std::shared_ptr<DuoCacheStore> modules = storePair();
    std::shared_ptr<testing::InMemoryKeyValueStore> binaries =
        std::make_shared<testing::InMemoryKeyValueStore>("BinaryCache");
};

TEST_F(ConsoleRootScreenTest, TheSwitchWritesTheDefaultMakesOrDropsTheLoggersAndShowsOrHidesTheirLinks) {
    // Set outright so that the test starts from a known state whatever the default is.
    UserDefaults::standard()->set("isLogCollectionEnabled", false);
    showConsole();
    EXPECT_EQ(insightRows(), (std::vector<std::string>{"Resource cache 0", "Module cache 0", "Binary data cache 0"}));

    ui().tap(ui().findText("Log Collection"));
    // The tap's effects are checked only after the screen has settled, since the links come and go
    // with the switch.
    screen.settle();
    EXPECT_TRUE(UserDefaults::standard()->boolForKey("isLogCollectionEnabled"));
    EXPECT_TRUE(ConsoleCapture::logLogger());
    EXPECT_TRUE(ConsoleCapture::taskLogger());
    EXPECT_EQ(insightRows(),
              (std::vector<std::string>{"Logs", "Tasks", "Resource cache 0", "Module cache 0", "Binary data cache 0"}));
    EXPECT_EQ(controller->host().lastAnimation(), d::AnimationSpec{}) << "the links come in with the default animation";

    ui().tap(ui().findText("Log Collection"));
    screen.settle();
    // With true as the fallback, this passes only if false was really stored. A key that was
    // merely removed would read as true.
    EXPECT_FALSE(UserDefaults::standard()->boolForKey("isLogCollectionEnabled", true));
    EXPECT_FALSE(ConsoleCapture::logLogger());
    EXPECT_EQ(insightRows().size(), 3u);
}

TEST_F(ConsoleRootScreenTest, OnlyTheLinksWhoseLoggerExistsShowWhileCollectionIsOn) {
    UserDefaults::standard()->set("isLogCollectionEnabled", true);
    showConsole();
    // The links follow the loggers themselves, not the stored default: with the default on and no
    // logger made, just the three cache links are there.
    EXPECT_EQ(insightRows().size(), 3u) << "collection on, but no logger was made";
    EXPECT_TRUE(shows("Log Collection"));
}

TEST_F(ConsoleRootScreenTest, CacheRowsCountEntriesWithoutTheBookkeepingOnes) {
    // "isProduction" and "isUpdateReady" are bookkeeping keys, so the resource count stays at 0
    // although the store holds entries.
    auto production = resources->productionCache();  // "isProduction" is there already
    production->setValue("true", "isUpdateReady");
    auto moduleStore = modules->productionCache();
    // Of the four module keys set here, these three are not counted, which leaves the one stored
    // under a URL and gives "Module cache 1".
    for (const char* key : {"rootModules", "specifierURLMap", "rootDependencyMap"}) moduleStore->setValue("{}", key);
    moduleStore->setValue("{}", "https://org.example.test/m1");
    binaries->setValue("x", "https://org.example.test/a.png");
    showConsole();
    EXPECT_EQ(insightRows(), (std::vector<std::string>{"Resource cache 0", "Module cache 1", "Binary data cache 1"}));

    // "manifest" is an ordinary entry, so it raises the resource count from 0 to 1, but only on a
    // newly built screen.
    production->setValue("{}", "manifest");
    showConsole();
    EXPECT_EQ(insightRows().front(), "Resource cache 1") << "counts are read each time the screen is built";
}

TEST_F(ConsoleRootScreenTest, CustomActionsShowOnlyWhenThereAreSomeAndATapRunsOneOnce) {
    // No list and an empty list must look the same: the section's heading is left out in both
    // cases.
    const struct {
        const char* what;
        std::optional<std::vector<DebugConsoleAction>> actions;
    } none[] = {{"no list", std::nullopt}, {"an empty list", std::vector<DebugConsoleAction>{}}};
    for (const auto& c : none) {
        showConsole(c.actions);
        EXPECT_FALSE(shows("Custom Actions")) << c.what;
    }

    // The actions hold references to these two counters, and the screen outlives this function's
    // locals, so no action may be tapped after the test body ends.
    int reloads = 0, resets = 0;
    showConsole(std::vector<DebugConsoleAction>{{"Reload", [&] { ++reloads; }}, {"Reset", [&] { ++resets; }}});
    EXPECT_TRUE(shows("Custom Actions"));
    ui().tap(ui().findText("Reload"));
    screen.settle();
    EXPECT_EQ(reloads, 1);
    // The second counter shows that a tap runs its own row's action and no other.
    EXPECT_EQ(resets, 0);
    // findText() gives the label alone, so rowOf() climbs to the list row around it before the
    // row's symbols are gathered.
    EXPECT_EQ(testing::symbolsIn(testing::rowOf(ui().findText("Reset"))), std::vector<std::string>{"bolt"});
}

TEST_F(ConsoleRootScreenTest, TheSummaryShowsTheURLVersionsAndFeatures) {
    showConsole();
    auto driver = ui();
    EXPECT_EQ(driver.navigationTitle(), "Debug Console");
    // shows() looks for the text between quotation marks, so each of these has to be the whole
    // text of an element, not a part of a longer one.
    EXPECT_TRUE(shows(kEndpoint.absoluteString()));
    EXPECT_TRUE(shows("api v58.0"));
    EXPECT_TRUE(shows("vsdk v" + vsdkShortVersion()));
    EXPECT_EQ(driver.style(driver.findText("api v58.0")).foreground, platform::ui::Color::white());
    EXPECT_TRUE(
        shows("module bundling, webview offline image, binary cache, offline image prefetch, "
              "static resource (prefetch)"));
}

}  // namespace
}  // namespace corvessa
