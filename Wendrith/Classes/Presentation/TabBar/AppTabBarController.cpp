/*
 * Fetches the tab configuration and turns it into a styled bar with one navigation controller per
 * tab. A request records its start time, and the answer is split in two: timing, logging and the
 * caller's completion run where it arrives, while the building is queued on the main queue.
 * Building styles the bar, starts the priming of the destinations and then replaces the tab
 * controllers. The plugin navigator must be set before the tabs are built, or they get empty
 * screens. Callbacks hold the platform API strongly and the controller at most weakly, so outcomes
 * are still logged after the controller is gone.
 */
#include "Wendrith/Classes/Presentation/TabBar/AppTabBarController.h"

#include "Jorvale/Extensions/Palette.h"
#include "Jorvale/Extensions/TimeStamp.h"
#include "Outside/Marrowind/DesignTokens.h"
#include "Outside/QuorvaneSDK/QVDeviceInfo.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Make.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/Logger.h"
#include "Wendrith/Classes/FeatureFlagQuery.h"
#include "Wendrith/Classes/Presentation/QuessaNavigationController.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace wendrith {

namespace ui = platform::ui;
using tessaline::InstrumentationEvent;

namespace {

InstrumentationEvent::Page nativePage() { return InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt); }

// Gives failures a common shape: the error schema and the native page, with the details left to
// the attributes.
InstrumentationEvent errorEvent(std::string name, std::optional<platform::foundation::JSON> attributes) {
    return InstrumentationEvent(std::move(name), std::move(attributes), InstrumentationEvent::SchemaType::error,
                                std::nullopt, std::nullopt, nativePage(), std::nullopt, std::nullopt);
}

// The design system's background colour of the selected tab.
std::optional<ui::Color> selectedTabColor() {
    // Null from the design tokens becomes an empty optional, which styleTabBar passes on as no
    // tint.
    const auto color = outside::marrowind::qvdsBackgroundColor(44);
    if (!color) return std::nullopt;
    return ui::Color(color->red, color->green, color->blue, color->alpha);
}

}  // namespace

AppTabBarController::AppTabBarController(std::shared_ptr<TabBarConfiguring> dataSource, ApplicationAPI applicationAPI,
                                         std::shared_ptr<ServicesManaging> servicesManager,
                                         std::shared_ptr<tessaline::Navigation> navigator,
                                         std::shared_ptr<almsbury::DestinationPriming> destinationPrimer,
                                         std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                                         std::weak_ptr<AppHostDelegate> appHostDelegate)
    : navigator(std::move(navigator)),
      dataSource_(std::move(dataSource)),
      servicesManager_(std::move(servicesManager)),
      destinationPrimer_(std::move(destinationPrimer)),
      platformAPI_(std::move(platformAPI)),
      applicationAPI_(std::move(applicationAPI)),
      appHostDelegate_(std::move(appHostDelegate)) {}

// The event is created before the request so that its start time covers the whole wait. With a
// start at 1000 ms and an answer at 1250 ms it reports those two times; the building of the tabs,
// which happens afterwards, isn't part of them.
void AppTabBarController::updateTabs(std::function<void(int)> completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const auto now = jorvale::unixTimeStampInMillisecondsAsInt();
    InstrumentationEvent ready("OfflineApp UI ready", platform::foundation::JSON::object(),
                               InstrumentationEvent::SchemaType::pageView, std::nullopt,
                               InstrumentationEvent::PerfTime(now, std::nullopt), nativePage(), std::nullopt,
                               std::nullopt);
    const auto provider = servicesManager_->getServiceProvider();
    // Without a registry the flag counts as off and the plain document is asked for.
    const bool builder = provider && isFeatureEnabled(*provider, "MobileBuilder");
    const auto weakSelf = std::weak_ptr<ui::ViewController>(weak_from_this());
    // The name is a request and not a guarantee: AppTabBarConfig replaces it when
    // "Packlet.newExperience" is on. The callback is mutable because it writes the end time into
    // its own copy of the event.
    dataSource_->tabBarConfig(
        builder ? "tabbar_uem_builder.json" : "tabbar_uem.json",
        [weakSelf, ready = std::move(ready), completion = std::move(completion),
         platformAPI = platformAPI_](platform::foundation::Result<TabBarConfig> result) mutable {
            // A failure ends here: no tabs are queued and no ready event is sent, but the caller
            // still gets its answer.
            if (result.isFailure()) {
                configurationFailed(*platformAPI, result.error());
                completion(0);
                return;
            }
            // Counted before the next statement moves the configuration out of `result`.
            const auto count = static_cast<int>(result.value().tabs.size());
            // Queued even when the answer already comes on the main thread, in which case
            // `completion` runs before buildTabs. If the controller is gone by then nothing is
            // built, though the event and the count have still been delivered.
            platform::dispatch::DispatchQueue::main()->async([weakSelf, config = std::move(result).value()] {
                if (auto self = std::static_pointer_cast<AppTabBarController>(weakSelf.lock())) self->buildTabs(config);
            });
            if (ready.perfTime) ready.perfTime->endTime = jorvale::unixTimeStampInMillisecondsAsInt();
            if (platformAPI->instrumentation()) platformAPI->instrumentation()->logEvent(ready);
            completion(count);
        });
}

// Static, so that the callback can report a failure without a living controller. The error, the
// logger and the instrumentation may each be null: a missing error is described as "unknown
// error", and a missing receiver is passed over.
void AppTabBarController::configurationFailed(const tessaline::PlatformAPI& platformAPI,
                                              const platform::foundation::ErrorPtr& error) {
    const auto description = error ? error->description() : std::string("unknown error");
    if (const auto& logger = platformAPI.logger()) logger->log(description, tessaline::LogLevel::error);
    if (const auto& instrumentation = platformAPI.instrumentation()) {
        instrumentation->logEvent(errorEvent("Tab bar config failed due to to " + description, std::nullopt));
    }
}

// Priming is started before the screens are made and isn't waited for. The controllers are
// collected first and set in one go, so the bar never shows a partial set.
void AppTabBarController::buildTabs(const TabBarConfig& config) {
    DISPATCH_ASSERT_MAIN_THREAD();
    styleTabBar(config);
    primeDestinationsForTabs(config.tabs);
    std::vector<std::shared_ptr<ui::ViewController>> controllers;
    for (const auto& tab : config.tabs) {
        std::shared_ptr<ui::ViewController> root;
        if (pluginNavigator) {
            // The destination is dereferenced without a test, so a configuration must not contain
            // a tab with a null one; AppTabBarConfig leaves such routes out.
            if (auto controller = pluginNavigator->destinationController(*tab.destination)) root = controller->viewController();
        }
        // An empty screen stands in, so that the tabs keep the number and order of the
        // configuration.
        if (!root) root = ui::make<ui::ViewController>();
        // The navigation controller is what carries the title and image in the bar, not the screen
        // inside it. It receives this controller's `navigator` as it is now; later changes to the
        // member don't reach tabs already built.
        auto navigation = ui::make<QuessaNavigationController>(
            applicationAPI_.userManager, servicesManager_, navigator, std::move(root),
            applicationAPI_.appLauncherManager, applicationAPI_.appFeedbackManager, platformAPI_, appHostDelegate_);
        navigation->tabBarItem().title = tab.label;
        navigation->tabBarItem().image = tab.icon;
        controllers.push_back(std::move(navigation));
    }
    setViewControllers(std::move(controllers), false);
}

void AppTabBarController::styleTabBar(const TabBarConfig& config) {
    auto& bar = tabBar();
    bar.accessibility().identifier = "tab_bar";
    // Colours given in the configuration win over the palette. The background is set both as bar
    // tint and as view background, so the two can't differ.
    const auto background = config.backgroundColor.value_or(jorvale::UIColorPalette::gray2());
    bar.barTintColor = background;
    bar.setBackgroundColor(background);
    bar.unselectedItemTintColor = config.unselectedColor.value_or(jorvale::UIColorPalette::gray9());
    // Both sources may be empty, and then no tint is passed.
    bar.setTintColor(config.selectedColor ? config.selectedColor : selectedTabColor());
    // The layer's own border is removed and its content clipped to the bounds, leaving the line
    // added below as the bar's only edge.
    bar.layer().setBorderWidth(0);
    bar.layer().setBorderColor(ui::Color::clear());
    bar.layer().setMasksToBounds(true);
    auto hairline = std::make_shared<ui::Layer>();
    // The line lies along the top edge: a bar 390 points wide gets a frame of 390 by 0.5 at the
    // origin. Its border is as thick as the frame is high, so the border colour alone fills it and
    // no background is needed.
    hairline->setFrame(ui::Rect{{0, 0}, {bar.frame().size.width, 0.5}});
    hairline->setBorderColor(ui::Color::black().withAlpha(0.1));
    hairline->setBorderWidth(0.5);
    bar.layer().addSublayer(std::move(hairline));
}

// Primes the destinations in tab order with a single call, which is made for an empty list too.
// The outcome is only reported: a failure changes nothing about the tabs, which are built
// regardless.
void AppTabBarController::primeDestinationsForTabs(const std::vector<TabConfig>& tabs) {
    std::vector<tessaline::AnyDestination> destinations;
    for (const auto& tab : tabs) destinations.push_back(tab.destination);
    destinationPrimer_->prime(destinations, std::nullopt, [platformAPI = platformAPI_](platform::foundation::Result<void> result) {
        // The result may arrive on another thread; it is copied into a block so that the reporting
        // happens on the main queue.
        platform::dispatch::DispatchQueue::main()->async([platformAPI, result] {
            const auto& logger = platformAPI->logger();
            if (result.isSuccess()) {
                if (logger) logger->log("Priming of Tab Destinations successful.", tessaline::LogLevel::info);
                return;
            }
            const auto description = result.error() ? result.error()->description() : std::string("unknown error");
            // The event carries the description as its "error" attribute, while the log line has
            // it in the text. Either is sent even if the receiver of the other is missing.
            if (const auto& instrumentation = platformAPI->instrumentation()) {
                instrumentation->logEvent(
                    errorEvent("Priming of Tab Destinations failed", platform::foundation::JSON{{"error", description}}));
            }
            if (logger) logger->log("Priming of Tab Destinations failed: " + description + ".", tessaline::LogLevel::error);
        });
    });
}

ui::InterfaceOrientationMask AppTabBarController::supportedInterfaceOrientations() const {
    // Asked anew at each call, with nothing stored in the controller.
    return outside::quorvanesdk::QVDeviceInfo::currentDeviceIsIPad() ? ui::InterfaceOrientationMask::all
                                                                     : ui::InterfaceOrientationMask::portrait;
}

}  // namespace wendrith
