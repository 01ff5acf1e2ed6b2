// The offline screens end to end, driven as a user on a window: the offline plugin is created over a real
// registry (runtime service manager booting the fixture application from the local HTTPS platform server,
// metadata service over the server's metadata routes, view-provider registry, feature flags, the primer
// syncing the server's priming records) with the host's encrypted file cache; a test navigator shows the
// plugin's pages on a navigation controller. The user opens the offline home, syncs, opens a type,
// searches a primed record offline, opens it, and finds it among the recent picks of a new search page;
// offline, the status card says so and refresh is disabled.
#include "Quintarel/Classes/Domain/Models/UEMPageReferenceUtils.h"
#include "Quintarel/Classes/Plugin/QuintarelPlugin.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"

#include "Hestrand/Classes/Services/Hestrand.h"
#include "Ivrendale/BetaPlatformAPI.h"
#include "Kestrimo/Service/UEMProvider.h"
#include "Orvessel/Classes/Orvessel.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Pellimore/Services/BrandingService/BrandingProviding.h"
#include "Pellimore/Services/BrandingService/BrandingService.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Net/ManualPathSource.h"
#include "Platform/Net/PathSource.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/HttpImageLoader.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Quintarel/Tests/OfflinePluginPlatform.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tarvelle/Sources/HostFileCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/Navigation/TestNavigator.h"
#include "TestSupport/Priming/PrimingStack.h"
#include "Venhallow/FeatureFlagManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <variant>
#include <vector>

namespace quintarel {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using namespace std::chrono_literals;

// A branding without bar-button colours: bar buttons keep the style's defaults.
class PlainBranding final : public pellimore::BrandingProviding {
public:
    void applyBranding(std::any) override {}
    std::shared_ptr<const pellimore::BarButtonStyling> barButtonStyling() override { return nullptr; }
};

class OfflineScreensEndToEndTest : public ::testing::Test {
protected:
    OfflineScreensEndToEndTest() {
        stack.setRecordSet({{"Account", 3}, {"Contact", 2}}, 2);
        stack.boot();
        primer = stack.makePrimer();
        platform::net::setPathSource(path);
        platform::net::URLSessionConfiguration session;
        session.extraTrustAnchorPEM = stack.server().certificateAuthorityPEM();
        ui::ImageLoader::setShared(std::make_shared<ui::HttpImageLoader>(session));
    }
    ~OfflineScreensEndToEndTest() override {
        plugin.reset();
        registry->removeAll();
        ui::ImageLoader::setShared(nullptr);
        platform::net::resetPathSource();
    }

    // The registry and the plugin over the platform API of the window's navigator.
    void createPlugin(const std::shared_ptr<testsupport::TestNavigator>& navigator) {
        api = std::make_shared<ivrendale::BetaPlatformAPI>(
            testing::OfflinePluginPlatform::user(), navigator,
            std::make_shared<outside::tessalineimplementation::NetworkProvider>(),
            tarvelle::makeHostFileCache(stack.storeFile().parent_path().parent_path() / "offline-screens-cache"),
            instrumentation, nullptr, stack.logger(), registry, primers, primers);
        registry->add({"GallowinManager", 1}, stack.manager());
        registry->add({"Orvessel", 1}, orvessel::Orvessel::make(api, 604800));
        registry->registerService(hestrand::Hestrand::create(*api, 604800, "theme4",
                                                             platform::dispatch::DispatchQueue::makeConcurrent(
                                                                 hestrand::Hestrand::Constants::queueLabel)),
                                  api);
        registry->add({"UEMProviderService", 1}, std::make_shared<kestrimo::UEMProvider>());
        registry->registerService(views, api);
        registry->registerService(std::make_shared<venhallow::FeatureFlagManager>(), api);
        registry->add(pellimore::BrandingService::serviceIdentifier(),
                      std::make_shared<pellimore::BrandingService>(std::make_shared<PlainBranding>()));
        registry->add(QuintarelPrimer::serviceIdentifier(), primer);
        plugin = std::make_shared<QuintarelPlugin>(api);
        navigator->addPluginNavigation(plugin->navigation());
    }

    void waitFor(const std::function<bool()>& done, const std::string& what) {
        testsupport::drainMainUntil(done, 60s, what);
    }

    testsupport::PrimingStack stack{"OfflineScreens."};
    std::shared_ptr<platform::net::ManualPathSource> path =
        std::make_shared<platform::net::ManualPathSource>(platform::net::NetworkPath{platform::net::PathStatus::satisfied});
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<testing::PrimerRegistry> primers = std::make_shared<testing::PrimerRegistry>();
    std::shared_ptr<ravensel::ViewProviderService> views = std::make_shared<ravensel::ViewProviderService>();
    std::shared_ptr<QuintarelPrimer> primer;  // made once the worker has booted
    std::shared_ptr<tessaline::PlatformAPI> api;
    std::shared_ptr<QuintarelPlugin> plugin;
};

// The texts of every node with `identifier`, in screen order.
std::vector<std::string> textsOf(const d::ScreenDriver& screen, std::string_view identifier) {
    std::vector<std::string> texts;
    for (const auto& node : screen.findAll(identifier)) texts.push_back(screen.text(node));
    return texts;
}

// A dump that reads the same on every run: the server's port and the sync's time of day left out.
std::string readable(std::string dump) {
    dump = std::regex_replace(dump, std::regex(R"(127\.0\.0\.1:[0-9]+)"), "SERVER");
    return std::regex_replace(dump, std::regex(R"(today at [0-9]+:[0-9]+ [AP]M)"), "today at TIME");
}

// The offline home after the sync, in the dump's short form.
constexpr const char* kExpectedHome = R"(Window 390x844
  NavigationController > top: HostingController "My Offline Records"
    NavigationBar @0,47 390x44
      right: BarButtonItem [packlet_sync] ""
    HostingView > RVLRootView > UVMMapper > Group
      UVMMap > PackletStatusCard > PackletCardView [packlet_status] > VStack(leading, 0)
        PackletStatusOnlineView bg #FFFFFF > HStack(center, 12)
          Image "online-icon"
          HStack(center, 4) #04844B
            Text [connection_status] "Online" 14 semibold
            Text "·" 14
            Text [last_updated_text] "Last synced today at TIME" 14
      UVMMap > PackletObjectsList > VStack(leading, 0) [packlet_objectsList] bg #FFFFFF
        VStack(leading, 0) [packlet_object_row]
          PackletObjectRow > Button "Accounts 3"
            HStack(center, 16) bg #FFFFFF
              RemoteImage "https://SERVER/icons/account_16.png" loaded bitmap 96x96 bg #7F8DE1
              Text [packlet_object_row_label/title] "Accounts" 16 #181818
              Spacer
              Text [packlet_object_row_text] "3" 16 #747474
              Image ds(utility 31)
          Rectangle
        VStack(leading, 0) [packlet_object_row]
          PackletObjectRow > Button "Contacts 2"
            HStack(center, 16) bg #FFFFFF
              RemoteImage "https://SERVER/icons/contact_60.png" loaded bitmap 96x96 bg #A094ED
              Text [packlet_object_row_label/title] "Contacts" 16 #181818
              Spacer
              Text [packlet_object_row_text] "2" 16 #747474
              Image ds(utility 31)
)";

TEST_F(OfflineScreensEndToEndTest, OfflineScreensEndToEndSyncSearchAndRecentPicks) {
    ui::testing::ApplicationScope scope;
    d::ScreenDriver screen(scope);
    auto start = ui::make<d::HostingController>(d::Element());
    start->setTitle("Start");
    auto navigationController = ui::make<ui::NavigationController>(start);
    auto navigator = std::make_shared<testsupport::TestNavigator>(navigationController);
    scope.window()->setRootViewController(navigationController);
    createPlugin(navigator);
    const auto topTitle = [&] { return navigationController->topViewController()->title(); };

    // The offline home before the first sync: the list's placeholder, no rows, no status card.
    navigator->go(*UEMPageReferenceUtils(api).quintarelPageReferenceDestination(), false);
    screen.settle();
    EXPECT_EQ(topTitle(), "My Offline Records");
    EXPECT_TRUE(screen.findAll("packlet_object_row").empty());
    EXPECT_NE(screen.dump().find("QuorvaneListStencil"), std::string::npos);
    EXPECT_TRUE(screen.findAll("packlet_status").empty());

    // Refresh: the primer syncs the server's records; a second after completing, the rows show counts.
    screen.tap(screen.find("packlet_sync"));
    waitFor([&] { return primer->primerStatus().kind() == PrimingStatus::Kind::Completed; }, "the sync");
    screen.settle();
    EXPECT_EQ(textsOf(screen, "packlet_object_row_label/title"), (std::vector<std::string>{"Accounts", "Contacts"}));
    screen.advance(ui::Seconds(1.0));
    waitFor([&] { screen.settle(); return screen.dump().find(" loading") == std::string::npos; }, "the type icons");
    EXPECT_EQ(textsOf(screen, "packlet_object_row_text"), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(readable(screen.dump({.modifiers = false})), kExpectedHome);
    auto home = navigationController->topViewController();

    // A type's records page lists its primed records.
    screen.tap(screen.findAll("packlet_object_row_label/title").at(0));
    screen.settle();
    EXPECT_EQ(topTitle(), "Accounts");
    EXPECT_EQ(screen.findAll("packlet_record_row").size(), 3u);

    // Its search bar opens the offline search; part of a name finds the record, which opens.
    screen.tap(screen.find("search_field"));
    screen.settle();
    auto search = std::dynamic_pointer_cast<d::HostingController>(navigationController->topViewController());
    ASSERT_TRUE(search);
    EXPECT_NE(search, home);
    screen.declarative(*search).search("UNT 2");
    screen.settle();
    ASSERT_EQ(textsOf(screen, "record_title"), (std::vector<std::string>{"Account 2"}));
    screen.tap(screen.find("row"));
    screen.settle();
    const auto opened = navigator->pageReferences().back();
    EXPECT_EQ(opened.at("type"), "standard__recordPage");
    EXPECT_EQ(opened.at("attributes").at("recordId"), "Account-2");

    // A new search page of the type shows the record among the recent picks, read back from the cache.
    navigationController->pop(false);
    screen.settle();
    screen.tap(screen.find("search_field"));
    screen.settle();
    EXPECT_NE(navigationController->topViewController(), search);
    EXPECT_EQ(textsOf(screen, "record_title"), (std::vector<std::string>{"Account 2"}));
    EXPECT_TRUE(api->cache()->load("recentlySearchedRecords"));

    // Offline: back on the home, the status card says so and refresh is disabled.
    path->setPath(platform::net::NetworkPath{platform::net::PathStatus::unsatisfied});
    navigationController->setViewControllers({start, home}, false);
    waitFor([&] { screen.settle(); return screen.text(screen.find("packlet_status")).find("Offline") == 0; },
            "the offline card");
    const auto sync = std::get<std::shared_ptr<ui::BarButtonItem>>(screen.find("packlet_sync"));
    EXPECT_FALSE(sync->isEnabled);
    screen.tap(sync);
    screen.settle();
    EXPECT_EQ(primer->primerStatus().kind(), PrimingStatus::Kind::Completed);
}

}  // namespace
}  // namespace quintarel
