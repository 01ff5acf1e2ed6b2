/*
 * Draws small windows with renderPNG and compares points and regions of the resulting picture with
 * expected colours. Simple views go through windowPicture, which puts them in a plain controller's
 * view on a white 100 x 100 window, and the table test samples what comes back. Tests that need a
 * bar, a hosted tree, replaced content or an indicator's state build their own window and keep its
 * scope alive until the picture is taken. Places are in points, and rectangles are origin then
 * size.
 */
#include "Platform/Render/Tests/PictureTesting.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/GradientLayer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StackView.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace platform::render {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using testing::kBlue;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;
using testing::near;
using testing::Sample;

// The frame may be empty when a parent sets it later, as in the stack view case.
std::shared_ptr<ui::View> colored(ui::Rect frame, ui::Color color) {
    auto view = ui::make<ui::View>(frame);
    view->setBackgroundColor(color);
    return view;
}

// The content is a function so that a case's views are made when the case runs, not when the table
// is built. Samples use the root view's coordinates, not those of the view under test.
struct ViewCase {
    const char* name;
    std::function<std::shared_ptr<ui::View>()> content;  // placed in a 100 x 100 root view at 0,0
    std::vector<Sample> samples;
};

// A window of 100 x 100 points whose root controller's view holds the case's view.
testing::Picture windowPicture(const std::shared_ptr<ui::View>& content) {
    // The window lives only as long as this scope, so the function returns the finished picture
    // and nothing that refers to the window.
    ui::testing::ApplicationScope scope({100, 100});
    auto controller = ui::make<ui::ViewController>();
    scope.window()->setRootViewController(controller);
    controller->view()->addSubview(content);
    auto png = renderPNG(*scope.window());
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
    // and an empty picture is returned. The table test checks valid() before it samples.
    EXPECT_TRUE(png.isSuccess());
    return png.isSuccess() ? testing::Picture(png.value()) : testing::Picture({});
}

TEST(ViewPictureTest, ViewsDrawAtTheirFramesWithTheirLayers) {
    const ViewCase cases[] = {
        {"a subview is placed in its superview's coordinates",
         [] {
             // The blue view starts at 20 + 10 = 30 and ends at 50 on both axes, so 35 is blue
             // while 25 and 60 are still red.
             auto outer = colored({{20, 20}, {60, 60}}, kRed);
             outer->addSubview(colored({{10, 10}, {20, 20}}, kBlue));
             return outer;
         },
         {{35, 35, kBlue}, {25, 25, kRed}, {60, 60, kRed}, {10, 10, kWhite}}},
        {"a corner radius leaves the corners out",
         [] {
             auto view = colored({{20, 20}, {60, 60}}, kRed);
             // The top left arc has its centre at (40, 40). The point (21, 21) is about 27 points
             // from it, beyond the radius of 20, so it stays white. The point (50, 21) is on the
             // straight part of the edge, x 40 to 60, and stays red.
             view->layer().setCornerRadius(20);
             return view;
         },
         {{21, 21, kWhite}, {50, 50, kRed}, {50, 21, kRed}}},
        {"masks-to-bounds clips the subviews",
         [] {
             auto outer = colored({{20, 20}, {40, 40}}, kRed);
             outer->layer().setMasksToBounds(true);
             // The blue view covers 40 to 100 in the window, but its parent ends at 60. So (50,
             // 50) is blue and (70, 70), inside the child but outside the parent, stays white.
             outer->addSubview(colored({{20, 20}, {60, 60}}, kBlue));
             return outer;
         },
         {{50, 50, kBlue}, {70, 70, kWhite}, {30, 30, kRed}}},
        {"without masks-to-bounds subviews draw outside",
         [] {
             auto outer = colored({{20, 20}, {40, 40}}, kRed);
             // The geometry is that of the case before, so the same point (70, 70) now turns blue.
             outer->addSubview(colored({{20, 20}, {60, 60}}, kBlue));
             return outer;
         },
         {{70, 70, kBlue}}},
        {"a border is drawn inside the edge over the content",
         [] {
             auto view = colored({{20, 20}, {60, 60}}, kRed);
             // The border takes x 20 to 24, so 21 is green and 26 is already the red content.
             view->layer().setBorderWidth(4);
             view->layer().setBorderColor(kGreen);
             return view;
         },
         {{21, 50, kGreen}, {26, 50, kRed}}},
        {"hidden views and their subviews are not drawn",
         [] {
             auto view = colored({{20, 20}, {60, 60}}, kRed);
             // The subview would cover 20 to 30, so the sample at (22, 22) shows that it is not
             // drawn on its own.
             view->addSubview(colored({{0, 0}, {10, 10}}, kBlue));
             view->setHidden(true);
             return view;
         },
         {{50, 50, kWhite}, {22, 22, kWhite}}},
        {"alpha blends the view with what is under it",
         [] {
             auto view = colored({{20, 20}, {60, 60}}, kRed);
             // Half red over white leaves red at 1 and gives 0.5 + 0 = 0.5 for green and blue.
             view->setAlpha(0.5);
             return view;
         },
         {{50, 50, ui::Color(1, 0.5, 0.5)}}},
        {"a gradient layer spreads its colours",
         [] {
             auto view = ui::make<ui::View>(ui::Rect{{0, 0}, {100, 100}});
             auto gradient = std::make_shared<ui::GradientLayer>();
             gradient->setFrame({{0, 0}, {100, 100}});
             // With no direction set, the colours are expected to run from top to bottom. One
             // point from the edge the mix is about 1 percent, well within the tolerance of 0.04.
             gradient->colors = {kRed, kBlue};
             view->layer().addSublayer(gradient);
             return view;
         },
         {{50, 1, kRed}, {50, 99, kBlue}, {50, 50, ui::Color(0.5, 0, 0.5)}}},
        {"a stack view lays out arranged views that have no frame",
         [] {
             auto stack = ui::make<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{
                 colored({}, kRed), colored({}, kBlue)});
             stack->setFrame({{0, 0}, {100, 40}});
             // Each view gets (100 - 10) / 2 = 45 points: red from 0 to 45, the gap to 55, blue to
             // 100. The sample at y 60 is below the stack's height of 40.
             stack->distribution = ui::StackDistribution::fillEqually;
             stack->spacing = 10;
             return stack;
         },
         {{20, 20, kRed}, {50, 20, kWhite}, {80, 20, kBlue}, {50, 60, kWhite}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = windowPicture(c.content());
        // A failure here ends the whole test, so the cases after it do not run.
        ASSERT_TRUE(shown.valid());
        for (const auto& sample : c.samples) {
            EXPECT_TRUE(near(shown.at(sample.x, sample.y), sample.color, 0.04)) << "at " << sample.x << "," << sample.y;
        }
    }
}

TEST(ViewPictureTest, ALabelIsCutToItsFrameAndItsLines) {
    auto label = ui::make<ui::Label>(ui::Rect{{10, 40}, {60, 20}});
    label->setText("a long label that does not fit");
    label->setTextColor(kBlue);
    const auto shown = windowPicture(label);
    // Finding the text inside the frame comes first, since a label that drew nothing would pass
    // the two checks after it.
    EXPECT_TRUE(shown.contains({{10, 40}, {60, 20}}, kBlue));
    EXPECT_FALSE(shown.contains({{70, 0}, {30, 100}}, kBlue)) << "nothing right of the frame";
    EXPECT_FALSE(shown.contains({{0, 0}, {100, 40}}, kBlue)) << "nothing above the frame";
}

TEST(ViewPictureTest, AnActivityIndicatorIsDrawnWhileItIsShown) {
    struct Case {
        const char* name;
        bool animating, hidesWhenStopped, drawn;
    };
    const Case cases[] = {{"animating", true, true, true},
                          {"stopped, hidden as it stops", false, true, false},
                          {"stopped, kept on screen", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::ApplicationScope scope({100, 100});
        auto indicator = ui::make<ui::ActivityIndicatorView>(ui::Rect{{40, 40}, {20, 20}});
        // The indicator is started in every case and the hiding rule is set before it stops, so a
        // stopped case goes through a real change from running to stopped with its rule in place.
        indicator->startAnimating();
        indicator->setHidesWhenStopped(c.hidesWhenStopped);
        if (!c.animating) indicator->stopAnimating();
        auto controller = ui::make<ui::ViewController>();
        scope.window()->setRootViewController(controller);
        controller->view()->addSubview(indicator);
        const auto png = renderPNG(*scope.window());
        ASSERT_TRUE(png.isSuccess());
        // Comparing with c.drawn checks both ways: ink must be there when expected and absent when
        // not.
        EXPECT_EQ(testing::Picture(png.value()).inkedWithin({{40, 40}, {20, 20}}), c.drawn);
    }
}

TEST(ViewPictureTest, AReplacedViewShowsItsImageBelowTheBarThatCoversIt) {
    ui::testing::ApplicationScope scope({100, 200});
    auto page = ui::make<ui::ViewController>();
    page->setTitle("Page");
    scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
    auto bitmap = std::make_shared<ui::Bitmap>();
    bitmap->width = 20;
    bitmap->height = 10;
    // The bitmap needs one value for each pixel, 20 x 10 = 200. At full alpha a premultiplied
    // colour equals the plain one, here opaque red.
    bitmap->premultipliedARGB.assign(200, 0xFFFF0000);
    const ui::Image snapshot = ui::Image::bitmap(bitmap);
    RenderOptions options;
    // The callback recognises the view by its address, which holds as long as the page keeps this
    // view. Returning nullopt leaves a view to be drawn as usual, so the bar still appears.
    const ui::View* replaced = page->view().get();
    options.viewContent = [&](const ui::View& view) -> std::optional<ui::Image> {
        return &view == replaced ? std::optional(snapshot) : std::nullopt;
    };
    const auto png = renderPNG(*scope.window(), options);
    ASSERT_TRUE(png.isSuccess());
    const testing::Picture shown(png.value());
    EXPECT_TRUE(near(shown.at(50, 20), ui::Color::rgb255(249, 249, 249))) << "the bar, up into the status area";
    EXPECT_TRUE(shown.contains({{0, 47}, {100, 44}}, ui::Color::black())) << "the bar's title";
    EXPECT_TRUE(near(shown.at(50, 95), kRed)) << "the image starts under the bar";
    // The image is scaled to the width of 100, so its height is 100 x 10 / 20 = 50. Starting under
    // the bar at 47 + 44 = 91 it ends at 141, which puts 138 inside and 145 outside.
    EXPECT_TRUE(near(shown.at(50, 138), kRed)) << "across the width, in proportion: 50 points high";
    EXPECT_TRUE(near(shown.at(50, 145), kWhite)) << "and no further";
}

TEST(ViewPictureTest, ATabBarShowsItsItemsAtTheBottomWithTheSelectedOneInTheTint) {
    ui::testing::ApplicationScope scope({200, 300});
    auto first = ui::make<ui::ViewController>(), second = ui::make<ui::ViewController>();
    first->view()->setBackgroundColor(kGreen);
    first->tabBarItem().title = "Home";
    second->tabBarItem().title = "Inbox";
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({first, second}, false);
    tabs->tabBar().setTintColor(kRed);
    scope.window()->setRootViewController(tabs);
    const auto png = renderPNG(*scope.window());
    ASSERT_TRUE(png.isSuccess());
    const testing::Picture shown(png.value());
    EXPECT_TRUE(near(shown.at(100, 100), kGreen)) << "the selected tab's view";
    EXPECT_TRUE(near(shown.at(100, 298), ui::Color::rgb255(249, 249, 249))) << "the bar, down over the safe area";
    // Two items share the width of 200, so each has 100 points. The bar's items take y 217 to 266,
    // and the remaining 34 points down to 300 are the safe area.
    EXPECT_TRUE(shown.contains({{0, 217}, {100, 49}}, kRed)) << "the selected item in the tint";
    EXPECT_FALSE(shown.contains({{100, 217}, {100, 49}}, kRed)) << "the other item is not";
    // Finding gray shows that the second item is drawn, so the missing red above does not come
    // from an empty half.
    EXPECT_TRUE(shown.contains({{100, 217}, {100, 49}}, ui::Color::system(ui::SystemColor::gray)));
}

TEST(ViewPictureTest, DriversWriteASnapshotOfTheWindowWithItsHostedTrees) {
    ui::testing::ApplicationScope scope({100, 100});
    d::ScreenDriver driver(scope);
    auto page = ui::make<d::HostingController>(d::rectangle().fill(kGreen));
    scope.window()->setRootViewController(page);
    driver.settle();
    // The test does not create this folder, so the snapshot succeeds only if the driver makes it.
    const auto path = std::filesystem::temp_directory_path() / ("render-snapshot-" + std::to_string(::getpid())) /
                      "screen.png";
    ASSERT_TRUE(driver.snapshot(path).isSuccess());
    std::ifstream file(path, std::ios::binary);
    // The whole file is copied into memory, so the folder can be removed before the picture is
    // decoded.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(path.parent_path());
    const testing::Picture shown(bytes);
    ASSERT_TRUE(shown.valid());
    EXPECT_TRUE(near(shown.at(50, 60), kGreen)) << "the hosted tree fills the view below the safe area";
    EXPECT_TRUE(ui::testing::Driver(scope).snapshot("/proc/no-such-folder/screen.png").isFailure())
        << "an unwritable path is reported, not thrown";
}

}  // namespace
}  // namespace platform::render
