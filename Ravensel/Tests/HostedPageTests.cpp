/*
 * Drives one complete page document through the view model, root view, registry and component
 * adapters, and compares the resulting screen with a text dump. The test assigns the decoded
 * document and the loading state to the view model by hand, lets the driver settle and then reads
 * the whole window. Nesting, fonts, colours and identifiers are compared in one string, so a
 * change to one of the components used here shows up as a difference in this dump.
 */
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Ravensel/Tests/PageTestSupport.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;

// A home page as a layout document: a container holding a greeting, a divider and a card with two texts.
constexpr const char* kHomePage = R"({"id": "0Mh01", "apiName": "Home", "target": "mobile", "view":
    {"definition": "rvl/layout", "properties": {"direction": "column"}, "regions": {"components": {"components": [
        {"definition": "rvl/container", "properties": {"spacing": 12}, "regions": {"components": {"components": [
            {"definition": "rvl/text", "properties": {"text": "Good morning", "fontSize": 24, "fontWeight": "bold"},
             "regions": {}},
            {"definition": "rvl/divider", "regions": {}},
            {"definition": "rvl/card", "name": "summary", "properties": {"label": "Summary"},
             "regions": {"components": {"components": [
                {"definition": "rvl/text", "properties": {"text": "3 open cases"}, "regions": {}},
                {"definition": "rvl/spacing", "properties": {"orientation": "vertical", "size": "small"}, "regions": {}},
                {"definition": "rvl/text", "properties": {"text": "2 tasks due today"}, "regions": {}}]}}}
        ]}}}]}}}})";

// The page host's page, decoded by Kestrimo and rendered through the registry and the adapters, hosted
// in a navigation controller as the app shell shows it.
TEST(HostedLayoutPageTest, ALayoutDocumentRendersIntoAReadableScreen) {
    ui::testing::ApplicationScope scope;
    d::ScreenDriver driver(scope);
    testing::HostPlatform platform;
    auto viewModel = std::make_shared<RVLRootVM>();
    auto page = ui::make<d::HostingController>(
        d::component<RVLRootView>(viewModel, nullptr, platform.api, std::string("home.json"), nullptr));
    page->setTitle("Home");
    // The page is in the window before the view model has a document, and the dump is taken only
    // after settle(), so it shows state that was assigned after hosting.
    scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
    viewModel->transactionId = "transaction-1";
    viewModel->uvmRoot = testing::document(kHomePage);
    viewModel->loadingState = LoadingState::complete;
    driver.settle();

    // With modifiers off the dump leaves out frames, so the spacing node appears as a bare
    // Rectangle without its size. The container's spacing of 12 becomes VStack(leading, 12), and
    // texts without a fontSize come out at 16 in #181818.
    EXPECT_EQ(driver.dump({.modifiers = false}), R"(Window 390x844
  NavigationController > top: HostingController "Home"
    NavigationBar @0,47 390x44
    HostingView > RVLRootView > UVMMapper > Group
      UVMMap > RVLContainer > ScrollView [UVMContainer] bg #FFFFFF
        VStack(leading, 12)
          UVMMap > RVLText > QuorvaneText > Text "Good morning" 24 bold #181818
          UVMMap > RVLDivider > QuorvaneDivider > Divider bg #DDDBDA
          UVMMap > RVLCard > QuorvaneCard > VStack(center, 0) [card_summary] bg #FFFFFF
            Text "Summary" 18 semibold #706E6B
            UVMMapper > Group
              UVMMap > RVLText > QuorvaneText > Text "3 open cases" 16 #181818
              UVMMap > RVLSpacing > QuorvaneSpacing > Rectangle bg #00000000
              UVMMap > RVLText > QuorvaneText > Text "2 tasks due today" 16 #181818
)");
    // Exactly one stop with an event is expected, so a page that reported itself twice or not at
    // all fails even when its tree is right.
    EXPECT_EQ(platform.instrumentation->stoppedWithEvent().size(), 1u);
}

}  // namespace
}  // namespace ravensel
