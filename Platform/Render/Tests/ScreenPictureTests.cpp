// Pictures of real screens: the layout page of the customization core, hosted in a navigation
// controller, the feature toggle screen (an imperative grouped table) and the search list's empty states.
#include "Platform/Render/Tests/PictureTesting.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "Ravensel/BaseComponents/QuorvaneSearchList.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneSearchListViewModel.h"
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Ravensel/Tests/PageTestSupport.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "Venhallow/FeatureToggleTableViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace platform::render {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using testing::near;

// The home page of the hosted-page test: a greeting, a divider and a card with two texts.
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

// Colours are looked for at places given in points, counted from the window's top left corner.
// Text has no fixed pixel to sample, so its colour is searched for within a rectangle written as
// origin then size: {{16, 95}, {200, 40}} covers x from 16 to 216 and y from 95 to 135. Flat areas
// are sampled at one point instead.
TEST(ScreenPictureTest, TheLayoutPageAndTheFeatureToggleScreenShowTheirColours) {
    ui::testing::ApplicationScope scope;
    // The driver is given the scope, so it is declared after it and is destroyed before it.
    d::ScreenDriver driver(scope);
    ravensel::testing::HostPlatform platform;
    auto viewModel = std::make_shared<ravensel::RVLRootVM>();
    auto page = ui::make<d::HostingController>(
        d::component<ravensel::RVLRootView>(viewModel, nullptr, platform.api, std::string("home.json"), nullptr));
    page->setTitle("Home");
    scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
    // The page is already in the window when its document and loading state arrive, so what is
    // drawn depends on these changes reaching the hosted tree. The call to settle() must come
    // after the last of them and before the picture is taken.
    viewModel->transactionId = "transaction-1";
    viewModel->uvmRoot = ravensel::testing::document(kHomePage);
    viewModel->loadingState = ravensel::LoadingState::complete;
    driver.settle();
    auto png = renderPNG(*scope.window());
    ASSERT_TRUE(png.isSuccess());
    const testing::Picture shown(png.value());
    // The width counts pixels while the places below are points: 390 points across at two pixels
    // each give 780.
    ASSERT_EQ(shown.width(), 780);
    EXPECT_TRUE(near(shown.at(195, 20), ui::Color::rgb255(249, 249, 249))) << "the bar, up into the status area";
    EXPECT_TRUE(shown.contains({{170, 50}, {50, 30}}, ui::Color::rgb255(0, 0, 0))) << "the bar's title";
    EXPECT_TRUE(shown.contains({{16, 95}, {200, 40}}, ui::Color::rgb255(0x18, 0x18, 0x18))) << "the greeting";
    EXPECT_TRUE(shown.contains({{100, 120}, {200, 40}}, ui::Color::rgb255(0xDD, 0xDB, 0xDA))) << "the divider";
    EXPECT_TRUE(shown.contains({{16, 150}, {150, 60}}, ui::Color::rgb255(0x70, 0x6E, 0x6B))) << "the card's label";
    // This is the greeting's text colour, searched for across the full width from y 300 to 800, so
    // a text laid out too far down would be found here.
    EXPECT_FALSE(shown.contains({{0, 300}, {390, 500}}, ui::Color::rgb255(0x18, 0x18, 0x18))) << "nothing below the card";
    EXPECT_TRUE(near(shown.at(300, 600), ui::Color::white())) << "the container's background";
}

TEST(ScreenPictureTest, TheFeatureToggleScreenShowsItsRowsOnTheGroupedBackground) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("render-toggle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before configureFlags is given its path.
    std::ofstream(folder / "appFlags.json") << R"([
      {"name": "b.z", "scope": "Release", "dataSources": [], "defaultValue": true},
      {"name": "a", "scope": "DevMode", "dataSources": [], "defaultValue": false},
      {"name": "B.x", "scope": "Release", "defaultValue": true, "dataSourceAlgorithm": "OR",
       "dataSources": [{"name": "Tollvar", "keyPath": "gates/x", "value": false}]}])";
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver(scope);
    auto manager = std::make_shared<venhallow::FeatureFlagManager>();
    manager->configureFlags((folder / "appFlags.json").string(), {"DevMode", "Release"},
                            std::make_shared<testsupport::InMemoryCache>(),
                            std::make_shared<testsupport::RecordingInstrumentation>());
    auto screen = ui::make<venhallow::FeatureToggleTableViewController>(manager);
    scope.window()->setRootViewController(ui::make<ui::NavigationController>(screen));
    driver.settle();
    auto png = renderPNG(*scope.window());
    // The folder goes before the first ASSERT, because a failed ASSERT returns from the test at
    // once and would leave it behind.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(png.isSuccess());
    const testing::Picture shown(png.value());
    const ui::Color grouped = ui::Color::system(ui::SystemColor::groupedBackground);
    // The point lies far below the three rows, where only the table itself can show.
    EXPECT_TRUE(near(shown.at(200, 700), grouped)) << "the table's background below its rows";
    EXPECT_TRUE(shown.contains({{0, 100}, {200, 60}}, ui::Color::black())) << "the explanation above the rows";
    EXPECT_TRUE(shown.contains({{8, 200}, {40, 200}}, ui::Color::system(ui::SystemColor::blue))) << "flag names in blue";
    // The strip from x 150 to 170 lies between the one searched for flag names, 8 to 48, and the
    // one searched for controls, 200 to 380, so neither gets in the way of the cell colour.
    EXPECT_TRUE(shown.contains({{150, 200}, {20, 200}}, ui::Color::white())) << "the rows' cells";
    EXPECT_TRUE(shown.contains({{200, 200}, {180, 200}}, ui::Color::rgb255(238, 238, 239))) << "segmented controls";
    // White is the cells' colour, so an extra row or one that is too tall would be found between y
    // 450 and 840.
    EXPECT_FALSE(shown.contains({{0, 450}, {390, 390}}, ui::Color::white())) << "no row below the last one";
}

// The positions come from the renderer's report of each text it draws, not from pixels, so the
// check does not depend on the wording or the colour of the texts.
TEST(ScreenPictureTest, TheSearchListsEmptyStatesStandInTheMiddleOfTheScreen) {
    for (const auto state : {ravensel::SearchState::noSearchResults, ravensel::SearchState::noRecentSearchResults}) {
        SCOPED_TRACE(state == ravensel::SearchState::noSearchResults ? "no results" : "no recent records");
        // Each state gets its own scope, view model and host, so nothing carries over from the
        // state before.
        ui::testing::ApplicationScope scope;
        auto search = std::make_shared<ravensel::QuorvaneSearchListViewModel>();
        search->setSearchTerm("Zoë");
        search->setSearchState(state);
        // The row builder returns an empty view, so no record could add a text to those collected
        // below.
        d::Host host(d::component<ravensel::QuorvaneSearchList>(search, std::nullopt, std::nullopt, true,
                                                               [](const ravensel::RecordRepresentation&) { return d::empty(); }));
        host.render();
        std::vector<DrawnFrame> texts;
        RenderOptions options;
        // The callback fills texts by reference while renderPNG runs, so the vector has to outlive
        // that call.
        options.drawn = [&](const DrawnFrame& frame) {
            // The search field's prompt sits at the top; the empty state's texts below it.
            if (frame.kind == DrawnFrame::Kind::text && frame.rect.minY() > 60) texts.push_back(frame);
        };
        ASSERT_TRUE(renderPNG(host, {390, 844}, options).isSuccess());
        // Without this check the loop below would pass when no text was drawn at all.
        ASSERT_FALSE(texts.empty());
        // The middle of a 390 point wide picture is 195, so a text's centre may lie from 191 to
        // 199.
        for (const auto& text : texts) EXPECT_NEAR(text.rect.midX(), 195, 4) << text.name;
    }
}

}  // namespace
}  // namespace platform::render
