/*
 * Drives AppTabBarController in a test window, from the request for tabs to the screens, bar
 * buttons, log lines and events that follow. ScriptedConfiguration takes the place of the document
 * reader and answers with a prepared result. The count of tabs is reported as soon as that answer
 * is delivered, but the tabs are built later on the main queue. A test therefore sets
 * `configuration->answer`, calls `update`, and drains the queue or settles the driver before it
 * looks at the view controllers. What the controller does to its surroundings is read from the
 * recording host, logger, instrumentation and branding.
 */
#include "Wendrith/Classes/Presentation/QuessaNavigationController.h"
#include "Wendrith/Classes/Presentation/TabBar/AppTabBarController.h"
#include "Wendrith/Classes/WendrithServiceProvider.h"
#include "Wendrith/Tests/ShellTestSupport.h"

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Jorvale/Extensions/TimeStamp.h"
#include "Pellimore/Services/BrandingService/BrandingService.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "Venhallow/FeatureFlagManager.h"

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendrith {
namespace {

namespace ui = platform::ui;
using platform::foundation::Result;

// Answers every request with the configuration it is given, at once or when the test says so.
class ScriptedConfiguration : public TabBarConfiguring {
public:
    // Has to be set before a request comes in, since tabBarConfig dereferences it without a check.
    std::optional<Result<TabBarConfig>> answer;
    bool hold = false;
    std::vector<std::string> appIds;
    // Deliveries kept back while `hold` is true, in the order of their requests; the test runs
    // them itself.
    std::vector<std::function<void()>> held;

    void tabBarConfig(const std::string& appId, Completion completion) override {
        appIds.push_back(appId);
        // The result is copied at the time of the request, so changing `answer` afterwards does
        // not alter a delivery that is still held.
        auto deliver = [completion, result = *answer] { completion(result); };
        if (hold) {
            held.push_back(deliver);
        } else {
            deliver();
        }
    }
};

// In milliseconds, the unit in which the ready event's start and end are compared.
std::int64_t jorvaleNow() { return jorvale::unixTimeStampInMillisecondsAsInt(); }

// The label also names the page: "home" leads to {"type":"native__home"}. It is pasted into the
// JSON text as it is, so labels must not need escaping.
TabBarConfig tabs(const std::vector<std::string>& labels) {
    std::vector<TabConfig> configured;
    for (const auto& label : labels) {
        configured.push_back(TabConfig{label, ui::Image::system("star"),
                                       testing::pageDestination(R"({"type":"native__)" + label + R"("})")});
    }
    return TabBarConfig(std::move(configured));
}

// Keeps the number of destinations, then fails at once with the text "offline", which the test
// looks for again in the log line and in the event.
class FailingPrimer : public almsbury::DestinationPriming {
public:
    void prime(const std::vector<tessaline::AnyDestination>& destinations, Completion completion) override {
        primed = destinations.size();
        completion(Result<void>::failure(platform::foundation::makeError(platform::foundation::GenericError("offline"))));
    }
    size_t primed = 0;
};

// The three colours differ, so a button tinted with the pressed or disabled one would not match
// the expected normal colour.
class BarStyling : public pellimore::BarButtonStyling {
public:
    ui::Color normalColor() const override { return ui::Color::rgb255(200, 10, 10); }
    ui::Color pressedColor() const override { return ui::Color::black(); }
    ui::Color disabledColor() const override { return ui::Color::gray(); }
};

class RecordingBranding : public pellimore::BrandingProviding {
public:
    explicit RecordingBranding(bool styled) : styled_(styled) {}
    void applyBranding(std::any element) override {
        // The pointer form of any_cast gives null instead of throwing. It matches the exact type
        // only, so a shared pointer to another class, even a related one, is recorded as false.
        branded.push_back(std::any_cast<std::shared_ptr<ui::NavigationBar>>(&element) != nullptr);
    }
    std::shared_ptr<const pellimore::BarButtonStyling> barButtonStyling() override {
        // Null stands for branding that has no styling for bar buttons, a case of its own in the
        // last test.
        return styled_ ? std::make_shared<BarStyling>() : nullptr;
    }
    std::vector<bool> branded;

private:
    bool styled_;
};

// A tab bar controller shown in a window, over a scripted configuration and the shell's own API.
class TabBarControllerTest : public ::testing::Test {
protected:
    // The members below are already built when this body runs. Settling here finishes the first
    // appearance of the empty controller, so a test sees only the effects of its own steps.
    TabBarControllerTest() {
        scope.window()->setRootViewController(controller);
        scope.window()->makeKeyAndVisible();
        driver.settle();
    }

    // Asks for the tabs; answers the counts reported before it returns. Every count, also one a held
    // configuration reports later, is kept in `reported` (the fixture outlives the held answers).
    std::vector<int> update() {
        const auto before = reported.size();
        controller->updateTabs([this, before](int count) {
            // Before the first tabs exist this holds trivially. Once there are tabs, it fails if
            // one update reports a second count, because `reported` has then grown past `before`.
            EXPECT_TRUE(controller->viewControllers().empty() || reported.size() == before);
            reported.push_back(count);
        });
        // Returns only what this call added: with one count kept from earlier and a 2 reported
        // now, `before` is 1 and the result is {2}. It is empty when the configuration holds its
        // answer.
        return {reported.begin() + static_cast<std::ptrdiff_t>(before), reported.end()};
    }

    // An index past the last tab throws from at(), and a tab of another class gives null.
    std::shared_ptr<QuessaNavigationController> tab(size_t index) const {
        return std::dynamic_pointer_cast<QuessaNavigationController>(controller->viewControllers().at(index));
    }

    // Members are built in the order of declaration and many read earlier ones: the driver needs
    // the scope, the host its calls, the platform API the registry, and the controller most of
    // what stands above it. Moving one above something it reads would use an object that is not
    // built yet. The scope comes first, so it is also destroyed last.
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    testing::TemporaryMainBundle bundle{{{"Localizable.strings.json", R"({"MENU_TAB":"Menu"})"}}};
    std::shared_ptr<testing::HostCalls> calls = std::make_shared<testing::HostCalls>();
    std::shared_ptr<testing::RecordingHost> host = std::make_shared<testing::RecordingHost>(calls);
    std::shared_ptr<WendrithServiceProvider> registry = std::make_shared<WendrithServiceProvider>();
    testing::RecordingFactory factory;
    std::shared_ptr<tessaline::PlatformAPI> platformAPI = factory.generate("Wendrith", registry);
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation = factory.api("Wendrith").instrumentation;
    std::shared_ptr<testsupport::RecordingLogger> logger = factory.api("Wendrith").logger;
    std::shared_ptr<ScriptedConfiguration> configuration = std::make_shared<ScriptedConfiguration>();
    std::shared_ptr<almsbury::DestinationPrimerAggregatorService> primer =
        std::make_shared<almsbury::DestinationPrimerAggregatorService>();
    std::shared_ptr<testsupport::RecordingNavigation> navigator = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<AppTabBarController> controller = ui::make<AppTabBarController>(
        configuration, testing::applicationAPI(host), registry, nullptr, primer, platformAPI, host);
    std::vector<int> reported;
};

TEST_F(TabBarControllerTest, TabsShowThePluginsScreensOrEmptyScreensTitledFromTheirConfiguration) {
    configuration->answer = Result<TabBarConfig>::success(tabs({"home", "records"}));
    // Both cases run on the same controller, so the second also shows that a further update
    // replaces screens already in place.
    const struct {
        const char* name;
        bool withPlugins;
    } cases[] = {{"with a plugin navigator", true}, {"without a plugin navigator", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screens = std::make_shared<testing::TitledScreens>("screen ");
        // Has to be set before `update`, since the root screens come from the plugin navigator
        // while the tabs are built.
        controller->pluginNavigator = c.withPlugins ? screens : nullptr;
        controller->navigator = navigator;
        EXPECT_EQ(update(), std::vector<int>{2});
        platform::dispatch::MainQueue::drain();
        ASSERT_EQ(controller->viewControllers().size(), 2u);
        for (size_t index = 0; index < 2; ++index) {
            const auto navigation = tab(index);
            ASSERT_NE(navigation, nullptr);
            const std::string label = index == 0 ? "home" : "records";
            EXPECT_EQ(navigation->tabBarItem().title, label);
            EXPECT_EQ(navigation->tabBarItem().image->name(), "star");
            EXPECT_EQ(navigation->navigator, navigator);
            const auto root = navigation->viewControllers().front();
            // The label reaches the tab bar item in both cases, but the root screen has a title
            // only when a plugin made it: "screen " and "native__home" give "screen native__home".
            EXPECT_EQ(root->title(), c.withPlugins ? std::optional("screen native__" + label) : std::nullopt);
        }
    }
    // Two entries because the list grows over both cases, one request for each.
    EXPECT_EQ(configuration->appIds, (std::vector<std::string>{"tabbar_uem.json", "tabbar_uem.json"}));
}

// Without flags the controller asks for "tabbar_uem.json", as the test above shows; here the flag
// alone is enough to change the name. An empty list of tabs still counts as a success and reports
// 0.
TEST_F(TabBarControllerTest, TheBuilderFlagAsksForTheBuilderDocument) {
    auto flags = std::make_shared<venhallow::FeatureFlagManager>();
    flags->setFlags({venhallow::FeatureFlag("MobileBuilder", "Release", {}, true, {}, {})});
    registry->addService(venhallow::FeatureFlagManager::serviceIdentifier(), flags);
    configuration->answer = Result<TabBarConfig>::success(tabs({}));
    EXPECT_EQ(update(), std::vector<int>{0});
    EXPECT_EQ(configuration->appIds, std::vector<std::string>{"tabbar_uem_builder.json"});
}

// The configuration carries no colours of its own, so what the bar shows are the controller's
// defaults.
TEST_F(TabBarControllerTest, TheBarIsStyledWithTheDefaultColours) {
    configuration->answer = Result<TabBarConfig>::success(tabs({"home"}));
    update();
    platform::dispatch::MainQueue::drain();
    const auto& bar = controller->tabBar();
    EXPECT_EQ(bar.accessibility().identifier, "tab_bar");
    EXPECT_EQ(bar.barTintColor, ui::Color::rgb255(250, 250, 249));
    EXPECT_EQ(bar.backgroundColor(), ui::Color::rgb255(250, 250, 249));
    EXPECT_EQ(bar.unselectedItemTintColor, ui::Color::rgb255(112, 110, 107));
    EXPECT_EQ(bar.tintColor(), ui::Color::rgb255(0x01, 0x76, 0xD3));
    EXPECT_EQ(bar.layer().borderWidth(), 0);
    ASSERT_FALSE(bar.layer().sublayers().empty());
    // The line at the top edge is a sublayer, not the bar's own border, which is 0. It is taken as
    // the last sublayer, so one added after it would be checked in its place. Its border is as
    // thick as its frame is high, 0.5, which fills it completely.
    const auto& hairline = *bar.layer().sublayers().back();
    EXPECT_EQ(hairline.frame(), (ui::Rect{{0, 0}, {bar.frame().size.width, 0.5}}));
    EXPECT_EQ(hairline.borderWidth(), 0.5);
    EXPECT_EQ(hairline.borderColor(), ui::Color::black().withAlpha(0.1));
}

TEST_F(TabBarControllerTest, TheReadyEventMeasuresFromTheRequestToTheConfiguration) {
    configuration->answer = Result<TabBarConfig>::success(tabs({"home", "records"}));
    configuration->hold = true;
    const auto start = jorvaleNow();
    EXPECT_TRUE(update().empty());
    // Time passes between the request and its answer, so an event measured from any other moment
    // gives different numbers: the start has to equal the time read before `update`, and the end
    // has to be 1500 more.
    scope.clock().advance(std::chrono::milliseconds(1500));
    // Runs outside `update`, so the count shows up in `reported` only. at(0) throws if the
    // controller never sent a request.
    configuration->held.at(0)();
    EXPECT_EQ(reported, std::vector<int>{2});
    const auto events = instrumentation->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "OfflineApp UI ready");
    EXPECT_EQ(events[0].schemaType, tessaline::InstrumentationEvent::SchemaType::pageView);
    EXPECT_EQ(events[0].attributes, platform::foundation::JSON::object());
    ASSERT_TRUE(events[0].perfTime);
    EXPECT_EQ(events[0].perfTime->startTime, start);
    EXPECT_EQ(events[0].perfTime->endTime, start + 1500);
    EXPECT_EQ(events[0].page->context, "native");
    EXPECT_TRUE(controller->viewControllers().empty());  // built on the main queue
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(controller->viewControllers().size(), 2u);
}

TEST_F(TabBarControllerTest, AFailedConfigurationIsLoggedSentAndReportedAsNoTabs) {
    // A successful update comes first, so that there are two tabs for the failure to leave in
    // place. The failed update reports 0 although both are still shown.
    configuration->answer = Result<TabBarConfig>::success(tabs({"home", "records"}));
    update();
    platform::dispatch::MainQueue::drain();
    configuration->answer =
        Result<TabBarConfig>::failure(platform::foundation::makeError(platform::foundation::GenericError("no document")));
    instrumentation = factory.api("Wendrith").instrumentation;
    // The first update has recorded events too, so the failure is checked as exactly one more.
    const auto before = instrumentation->events().size();
    EXPECT_EQ(update(), std::vector<int>{0});
    platform::dispatch::MainQueue::drain();
    EXPECT_EQ(controller->viewControllers().size(), 2u);
    EXPECT_TRUE(logger->contains("no document", tessaline::LogLevel::error));
    const auto events = instrumentation->events();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().name, "Tab bar config failed due to to no document");
    EXPECT_EQ(events.back().schemaType, tessaline::InstrumentationEvent::SchemaType::error);
    // Fails if either is present: unlike the ready event, which carries an empty object and a time
    // span, this one has neither.
    EXPECT_FALSE(events.back().attributes || events.back().perfTime);
}

TEST_F(TabBarControllerTest, ASecondUpdateLeavesOnlyItsTabs) {
    configuration->answer = Result<TabBarConfig>::success(tabs({"a", "b", "c"}));
    update();
    // Lets the first three tabs really appear. Without it the second update would replace nothing,
    // and the test would not show that old tabs go away.
    platform::dispatch::MainQueue::drain();
    configuration->answer = Result<TabBarConfig>::success(tabs({"d"}));
    EXPECT_EQ(update(), std::vector<int>{1});
    platform::dispatch::MainQueue::drain();
    ASSERT_EQ(controller->viewControllers().size(), 1u);
    EXPECT_EQ(tab(0)->tabBarItem().title, "d");
}

TEST_F(TabBarControllerTest, TabDestinationsArePrimedAndAFailureIsReported) {
    configuration->answer = Result<TabBarConfig>::success(tabs({"a", "b"}));
    update();
    platform::dispatch::MainQueue::drain();
    EXPECT_TRUE(logger->contains("Priming of Tab Destinations successful.", tessaline::LogLevel::info));

    auto failing = std::make_shared<FailingPrimer>();
    // Until now the aggregator had no primers and reported success; from here on one failing
    // member makes the whole result a failure.
    primer->add(failing);
    update();
    // The outcome may need several turns of the main queue, so the queue is drained until the log
    // line appears. After ten seconds the loop gives up and the expectations below fail, instead
    // of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!logger->contains("Priming of Tab Destinations failed: ", tessaline::LogLevel::error) &&
           std::chrono::steady_clock::now() < deadline) {
        platform::dispatch::MainQueue::drain();
    }
    EXPECT_EQ(failing->primed, 2u);
    EXPECT_TRUE(logger->contains("Priming of Tab Destinations failed: offline.", tessaline::LogLevel::error));
    const auto events = instrumentation->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "Priming of Tab Destinations failed");
    // The same error text appears in two forms: followed by a full stop at the end of the log
    // line, and alone as the value of the event's attribute.
    EXPECT_EQ(events.back().attributes, (platform::foundation::JSON{{"error", "offline"}}));
}

// The device changes under a controller that already exists, so the answer has to be worked out on
// each call and not kept from construction.
TEST_F(TabBarControllerTest, AllOrientationsOnATabletPortraitOnAPhone) {
    EXPECT_EQ(controller->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::portrait);
    ui::Application::shared().currentDevice().idiom = ui::Idiom::pad;
    EXPECT_EQ(controller->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::all);
}

TEST_F(TabBarControllerTest, TheRootScreenOfEachTabGetsTheProfileButtonUnlessItHasALeftItem) {
    configuration->answer = Result<TabBarConfig>::success(tabs({"a", "b"}));
    auto screens = std::make_shared<testing::TitledScreens>("");
    controller->pluginNavigator = screens;
    update();
    driver.settle();
    const auto navigation = tab(0);
    EXPECT_TRUE(navigation->navigationBar().prefersLargeTitles);
    EXPECT_EQ(navigation->navigationBar().largeTitleTextAttributes.font, ui::Font::system(24, ui::FontWeight::semibold));
    const auto button = driver.findBarButton("userProfilePhoto");
    EXPECT_EQ(button->accessibilityLabel, "Menu");
    ASSERT_TRUE(button->image);
    EXPECT_EQ(button->image->name(), "profile-icon");
    EXPECT_EQ(button->image->renderingMode(), ui::RenderingMode::alwaysTemplate);
    // No branding service is registered here, so the button gets no tint of its own.
    EXPECT_FALSE(button->tintColor);

    // A pushed screen is not the root of its tab and gets no button. After the pop the root still
    // has the very same button object, so coming back does not replace it.
    auto pushed = ui::make<ui::ViewController>();
    navigation->push(pushed, false);
    driver.settle();
    EXPECT_FALSE(pushed->navigationItem().leftBarButtonItem());
    navigation->pop(false);
    driver.settle();
    EXPECT_EQ(navigation->viewControllers().front()->navigationItem().leftBarButtonItem(), button);

    auto own = ui::make<ui::ViewController>();
    auto item = std::make_shared<ui::BarButtonItem>("Own", ui::BarButtonStyle::plain, [] {});
    own->navigationItem().setLeftBarButtonItem(item);
    auto ownTab = ui::make<QuessaNavigationController>(host, registry, nullptr, own, host, host, platformAPI, host);
    // Sets the tab directly, without an update, so the root's own item is respected even in a tab
    // that no configuration produced.
    controller->setViewControllers({ownTab}, false);
    driver.settle();
    EXPECT_EQ(own->navigationItem().leftBarButtonItem(), item);
}

TEST_F(TabBarControllerTest, EachProfileMenuGetsANewDrawerAndWithoutANavigatorTheHostGetsItsDestinations) {
    configuration->answer = Result<TabBarConfig>::success(tabs({"a"}));
    update();  // no navigator: the tabs get none
    driver.settle();
    const auto navigation = tab(0);
    ASSERT_EQ(navigation->navigator, nullptr);
    driver.tap(*driver.findBarButton("userProfilePhoto"));
    driver.settle();
    // Kept for comparison with the delegate found after the menu is opened a second time.
    const auto first = navigation->transitionDelegate;
    ASSERT_NE(first, nullptr);
    const auto menu = controller->presentedViewController();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->modalPresentationStyle(), ui::ModalPresentationStyle::custom);
    EXPECT_EQ(menu->transitioningDelegate(), first);

    driver.tap(*driver.find("profileMenuCell_MY_OFFLINE_RECORDS_TITLE"));
    driver.settle();
    // With no navigator on the tab, the chosen entry goes to the host as a destination, and the
    // menu closes itself.
    EXPECT_EQ(calls->calls(), std::vector<std::string>{"go:native__packletHome"});
    EXPECT_EQ(controller->presentedViewController(), nullptr);

    // The first menu is gone by now, so a presented controller proves a second opening, and a
    // different delegate proves that the drawer was not reused.
    driver.tap(*driver.findBarButton("userProfilePhoto"));
    driver.settle();
    EXPECT_NE(navigation->transitionDelegate, first);
    EXPECT_NE(controller->presentedViewController(), nullptr);
}

TEST_F(TabBarControllerTest, BrandingTintsTheProfileButtonAndEveryLaterBar) {
    const struct {
        const char* name;
        bool styled;
        std::optional<ui::Color> tint;
    } cases[] = {{"styled branding", true, ui::Color::rgb255(200, 10, 10)}, {"branding without styling", false, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The appearance is shared by the whole process. Without this reset, the colour from the
        // styled case would still be set in the case without styling.
        ui::NavigationBar::appearance().setTintColor(std::nullopt);
        auto branding = std::make_shared<RecordingBranding>(c.styled);
        registry->addService(pellimore::BrandingService::serviceIdentifier(),
                             std::make_shared<pellimore::BrandingService>(branding));
        configuration->answer = Result<TabBarConfig>::success(tabs({"a"}));
        update();
        driver.settle();
        EXPECT_EQ(driver.findBarButton("userProfilePhoto")->tintColor, c.tint);
        // One entry means that branding was applied exactly once, and true that it was given a
        // navigation bar.
        EXPECT_EQ(branding->branded, std::vector<bool>{true});
        // This controller is made outside the shell, so a tint on its bar can only come from the
        // shared appearance. Without styling, it is compared with whatever the appearance holds.
        auto later = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
        EXPECT_EQ(later->navigationBar().tintColor(), c.tint.value_or(ui::NavigationBar::appearance().tintColor()));
    }
}

}  // namespace
}  // namespace wendrith
