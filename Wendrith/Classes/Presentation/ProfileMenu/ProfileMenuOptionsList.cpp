/*
 * Composes the profile menu from a title, a launcher row, the main options and a bottom block with
 * the user and the account options. The body creates three flags in the build context and hands
 * them to the sections, where row actions raise them and sheets or a dialog are bound to them. Row
 * actions capture shared managers or a copy of this component, never a pointer to it, so they stay
 * valid after this value is gone. The remaining actions go straight to the host's managers.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOptionsList.h"

#include "Corvessa/Console/Views/DebugConsoleView.h"
#include "Corvessa/MHC/PageRef.h"
#include "Gallowin/Domain/Runtime/BootstrapProtocol.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Jorvale/Extensions/ColorHex.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Utilities/DesignSystemImages.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/MainBundleText.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOptionsListView.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/RemoteImage.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/SettingsView.h"
#include "Wendrith/Classes/WendrithBundle.h"

namespace wendrith {

namespace dc = platform::declarative;
namespace ui = platform::ui;

namespace {

constexpr double kUtilityIconSize = 18;

// The fallback is the same grey as the text: 0x74 is 116, so each channel is 116 / 255, about
// 0.455, and a failed parse changes nothing visible.
ui::Image utilityIcon(int number) {
    const ui::Color tint = jorvale::colorWithHex("#747474").value_or(ui::Color(0x74 / 255.0, 0x74 / 255.0, 0x74 / 255.0));
    return ravensel::utilityIconImage(number, tint, kUtilityIconSize);
}

ui::Image bundleIcon(const std::string& name) { return wendrithImage(name); }

// The fixed height serves as a line height of 1.5 times the font size: 16-point text gets 24
// points and 14-point text gets 21.
dc::Element menuText(const std::string& text, const std::string& hex, ui::FontWeight weight, double size,
                     double height) {
    return dc::text(text)
        .foregroundColor(ravensel::colorFromHex(hex))
        .frame({.height = height})
        .textCase(std::nullopt)
        .font(ui::Font::system(size, weight, ui::FontDesign::standard));
}

}  // namespace

// The dismiss action must not be empty, since calling an empty std::function throws. The platform
// API is dereferenced on every build and the launcher, feedback and user managers when their rows
// are tapped, so these must be non-null. The services manager and the navigator may be null, as
// their uses check for it.
ProfileMenuOptionsList::ProfileMenuOptionsList(
    std::shared_ptr<UserManaging> userManaging, std::shared_ptr<ServicesManaging> servicesManager,
    std::shared_ptr<AppLauncherManaging> appLauncherManager, std::shared_ptr<AppFeedbackManaging> feedbackManager,
    std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::shared_ptr<tessaline::Navigation> navigator,
    std::function<void()> dismiss, std::shared_ptr<AppHostDelegate> appHostDelegate)
    : userManaging_(std::move(userManaging)),
      servicesManager_(std::move(servicesManager)),
      appLauncherManager_(std::move(appLauncherManager)),
      feedbackManager_(std::move(feedbackManager)),
      platformAPI_(std::move(platformAPI)),
      navigator_(std::move(navigator)),
      dismiss_(std::move(dismiss)),
      appHostDelegate_(std::move(appHostDelegate)) {}

dc::Element ProfileMenuOptionsList::body(dc::BuildContext& ctx) const {
    // The flags live in the build context under these names, so a value set by a tap is still
    // there when body runs again. Each name must stay distinct, or two presentations would share
    // one flag.
    auto actionSheetShown = ctx.state<bool>("actionSheetShown", false);
    auto consoleShown = ctx.state<bool>("consoleShown", false);
    auto settingsShown = ctx.state<bool>("settingsShown", false);
    const ui::Color background = ui::Color::system(ui::SystemColor::groupedBackground);

    // Icon and title are combined into one accessibility element, which carries the identifier.
    // The block is 90 points high: the 40-point icon with 20 above and 30 below.
    auto header =
        dc::hstack(dc::StackSpec{dc::Alignment::center, 8},
                   dc::image(bundleIcon("offlineIcon")).resizable().aspectRatio(std::nullopt, dc::ContentMode::fit)
                       .frame({.width = 40, .height = 40}),
                   menuText(mainBundleText("OFFLINE_APP_TITLE", "Offline App"), "#181818", ui::FontWeight::bold, 16, 24))
            .accessibilityElement(dc::ChildBehavior::combine)
            .accessibilityIdentifier("offlineApp_title")
            .frame({.maxWidth = dc::FrameSpec::infinity, .alignment = dc::Alignment::leading})
            .padding(ui::Edges::leading, 25)
            .padding(ui::Edges::top, 20)
            .padding(ui::Edges::bottom, 30)
            .padding(ui::Edges::trailing, 0);

    auto bottom = dc::vstack(dc::StackSpec{dc::Alignment::center}, userInfo(), menuBottomOptions(actionSheetShown))
                      .frame({.maxWidth = dc::FrameSpec::infinity, .alignment = dc::Alignment::leading})
                      .frame({.height = 150});

    // With no spacing between blocks, the main options take what the fixed heights leave: of 700
    // points, 700 - 90 - 84 - 150 = 376.
    auto content = dc::vstack(dc::StackSpec{dc::Alignment::center, 0}, std::move(header),
                              menuAppLauncherView().frame({.height = 84}),
                              menuTopOptions(consoleShown, settingsShown), std::move(bottom))
                       .background(background, ui::Edges::all);
    // The rectangle ignores the safe area and carries the background to the edges, while the
    // content keeps its normal layout bounds.
    return dc::group(dc::rectangle().fill(background).ignoresSafeArea(ui::Edges::all), std::move(content));
}

// Copies the dismiss action into the closure instead of capturing this component, since dismissing
// may destroy the menu before the second step runs.
std::function<void()> ProfileMenuOptionsList::closingThen(std::function<void()> then) const {
    return [dismiss = dismiss_, then = std::move(then)] {
        dismiss();
        then();
    };
}

dc::Element ProfileMenuOptionsList::menuAppLauncherView() const {
    return ProfileMenuOptionsListView::element(
        {{mainBundleText("APP_LAUNCHER_TITLE"), bundleIcon("app-launcher-color"),
          closingThen([launcher = appLauncherManager_] { launcher->showAppLauncher(); })}});
}

dc::Element ProfileMenuOptionsList::menuTopOptions(Flag consoleShown, Flag settingsShown) const {
    auto feedback = feedbackManager_;
    // The list's table keeps the options from its first build, so later taps run the closures made
    // then. They still work after a rebuild because they hold references to the context's state,
    // not copies of the flag values.
    std::vector<ProfileMenuOption> options{
        {mainBundleText("MY_OFFLINE_RECORDS_TITLE"), bundleIcon("my-offline-records-case-icon"),
         [self = *this] {
             // Keeps the order of closingThen, written out because the second step is a member
             // function; the copied component keeps the navigator alive through it.
             self.dismiss_();
             self.showOfflineRecords();
         }},
        {mainBundleText("MAIN_SETTINGS_HELP"), utilityIcon(77), closingThen([feedback] { feedback->showAppHelp(); })},
        {mainBundleText("PROFILE_MENU_FEEDBACK"), utilityIcon(36),
         closingThen([feedback] { feedback->showAppFeedback(); })},
        {mainBundleText("OFFLINE_APP_DEBUG_CONSOLE"), utilityIcon(52), [consoleShown] { consoleShown.set(true); }},
        {mainBundleText("OFFLINE_APP_SEND_LOGS"), bundleIcon("velmora-bolt-icon"), [feedback] { feedback->sendLogs(); }},
        {mainBundleText("MAIN_SETTINGS_TITLE"), utilityIcon(171), [settingsShown] { settingsShown.set(true); }},
    };
    // The sheet builders also hold a copy of the component, because they can run after this const
    // method has returned.
    return ProfileMenuOptionsListView::element(std::move(options))
        .frame({.maxHeight = dc::FrameSpec::infinity})
        .sheet(consoleShown.binding(), dismiss_, [self = *this] { return self.debugConsoleView(); })
        .sheet(settingsShown.binding(), dismiss_, [self = *this] { return self.getSettingsView(); });
}

// The logout row merely raises the flag; the user manager's logout is called from the destructive
// button of the dialog, so a tap on the row alone never signs out.
dc::Element ProfileMenuOptionsList::menuBottomOptions(Flag actionSheetShown) const {
    auto user = userManaging_;
    std::vector<ProfileMenuOption> options{
        {mainBundleText("PROFILE_MENU_CHANGEACCOUNT"), utilityIcon(79),
         closingThen([user] { user->showChangeAccount(); })},
        {mainBundleText("MAIN_SETTINGS_LOGOUT"), utilityIcon(104), [actionSheetShown] { actionSheetShown.set(true); }},
    };
    // The dialog's title is hidden, so the question is supplied by the last builder as the
    // message. Cancel has an empty action and reaches no manager.
    return ProfileMenuOptionsListView::element(std::move(options))
        .confirmationDialog(
            "", actionSheetShown.binding(), dc::TitleVisibility::hidden,
            [user] {
                return std::vector<dc::Element>{
                    dc::button(mainBundleText("MAIN_SETTINGS_LOGOUT"), [user] { user->logout(); },
                               dc::ButtonRole::destructive),
                    dc::button(mainBundleText("Cancel"), [] {}, dc::ButtonRole::cancel)};
            },
            [] { return dc::text(mainBundleText("Are you sure?")); });
}

dc::Element ProfileMenuOptionsList::userInfo() const {
    const tessaline::User& user = platformAPI_->user();
    // The two 21-point lines make the text 42 points high, so the text and not the 32-point avatar
    // sets the row's height.
    return dc::hstack(dc::StackSpec{dc::Alignment::center, 11},
                      dc::component<RemoteImage>(user.avatarURL(), platformAPI_)
                          .frame({.width = 32, .height = 32, .alignment = dc::Alignment::leading}),
                      dc::vstack(dc::StackSpec{dc::Alignment::leading, 0},
                                 menuText(user.displayName(), "#181818", ui::FontWeight::bold, 14, 21),
                                 menuText(user.username(), "#747474", ui::FontWeight::regular, 14, 21)))
        .padding(ui::Edges::leading, 30)
        .frame({.maxWidth = dc::FrameSpec::infinity, .alignment = dc::Alignment::leading})
        .accessibilityElement(dc::ChildBehavior::combine)
        .accessibilityIdentifier("userInfo");
}

dc::Element ProfileMenuOptionsList::getSettingsView() const {
    return dc::component<SettingsView>(platformAPI_, appHostDelegate_);
}

// Walks from the registry to the bootstrap manager one lookup at a time. Each step passes a null
// on to the next, so a single check at the end covers every missing link.
dc::Element ProfileMenuOptionsList::debugConsoleView() const {
    auto provider = servicesManager_ ? servicesManager_->getServiceProvider() : nullptr;
    auto manager =
        provider ? provider->service<gallowin::GallowinManaging>(gallowin::GallowinManager::serviceIdentifier()) : nullptr;
    auto bootstrapper = manager ? manager->bootstrapper() : nullptr;
    // Because the other arm is nullptr, the conditional yields a temporary; binding it to a const
    // reference keeps it alive until the function returns.
    const auto& bootstrapManager = bootstrapper ? bootstrapper->bootstrapManager() : nullptr;
    if (!bootstrapManager) return dc::empty();
    return dc::component(std::shared_ptr<const dc::Component>(bootstrapManager->debugConsoleView(std::nullopt)));
}

// The page reference is converted to JSON, and its text is what the factory turns into a
// destination. Without a destination or a navigator nothing opens, although the tapped row has
// already dismissed the menu.
void ProfileMenuOptionsList::showOfflineRecords() const {
    const platform::foundation::JSON json = corvessa::PageRef{"native__packletHome", {}, {}};
    auto destination = tessaline::DestinationFactory::create(json.dump(), std::nullopt, std::nullopt);
    if (destination && navigator_) navigator_->go(*destination);
}

}  // namespace wendrith
