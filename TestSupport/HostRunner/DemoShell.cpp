/*
 * Builds an application shell with a single tab around a view controller supplied by the caller.
 * The constructor gives the application a host, a service that answers the layout request with a
 * fixed JSON document, and a plugin that answers the page reference in that document with the
 * supplied controller. The page type "standard__namedPage" links the two: it stands in the
 * document and in HomeScreen::canHandle(), and must be changed in both together. The remaining
 * methods read the state of the tab bar from the application's composition root.
 */
#include "TestSupport/HostRunner/DemoShell.h"

#include "Kestrimo/Service/UEMProviding.h"
#include "Platform/Foundation/Error.h"
#include "Tessaline/PageReferenceRepresentable.h"
#include "Tessaline/PluginNavigation.h"
#include "Tessaline/PluginType.h"
#include "Wendrith/Classes/WendrithApplication.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace testsupport {

namespace {

// One tab, "Home", whose page reference the runner plugin answers.
constexpr const char* kTabDocument = R"({"appType":"Demo","apiName":"demo","label":"Demo","logo":"logo","id":"demo",
"routes":[{"id":"home","label":"Home","iconURL":"home",
"pageRef":{"type":"standard__namedPage","attributes":{"pageName":"home"}}}]})";

// The shell's layout provider: answers "tabbar_uem.json" with the demo document, at once.
class DemoTabs : public tessaline::Service, public kestrimo::UEMProviding {
public:
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    // The data source and the policy are ignored, and the completion is called before this
    // returns. The decoder chooses the type of the result, which passes through here as an untyped
    // pointer.
    void requestDecodedUVMData(const std::string& appId, kestrimo::UEMDataSource, kestrimo::UEMDataPolicy,
                               Decoder decoder, DecodedCompletion completion) override {
        using Result = kestrimo::UVMDataResult<std::shared_ptr<void>>;
        if (appId != "tabbar_uem.json") {
            completion(Result::failure(platform::foundation::makeError(
                platform::foundation::GenericError("no demo layout " + appId))));
            return;
        }
        const std::string text(kTabDocument);
        try {
            completion(Result::success({decoder(platform::foundation::Data(text.begin(), text.end())), kestrimo::KestrimoState(std::nullopt, false)}));
        } catch (const std::exception& error) {
            // A document the decoder rejects by throwing reaches the caller as a failure carrying
            // the exception's message.
            completion(Result::failure(platform::foundation::makeError(platform::foundation::GenericError(error.what()))));
        }
    }
};

// Answers the home tab with the runner's page.
class HomeScreen : public tessaline::PluginNavigation {
public:
    explicit HomeScreen(std::shared_ptr<platform::ui::ViewController> home) : home_(std::move(home)) {}
    bool canHandle(const tessaline::Destination& destination) override {
        // A destination that is no page reference makes the cast null and is declined. Only the
        // type is compared, not the "pageName" attribute, so a named page other than "home" is
        // claimed too.
        const auto* page = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination);
        return page && page->pageReference().type() == "standard__namedPage";
    }
    // Each call hands out the same controller, not a new one, whatever the destination.
    std::optional<tessaline::DestinationController> destinationController(const tessaline::Destination&) override {
        return tessaline::DestinationController(home_, std::nullopt);
    }

private:
    std::shared_ptr<platform::ui::ViewController> home_;
};

class RunnerPlugin : public tessaline::Plugin {
public:
    explicit RunnerPlugin(std::shared_ptr<platform::ui::ViewController> home)
        : screens_(std::make_shared<HomeScreen>(std::move(home))) {}
    std::shared_ptr<tessaline::PluginNavigation> navigation() const override { return screens_; }

private:
    std::shared_ptr<HomeScreen> screens_;
};

// The host's side, which the runner does not exercise: platform APIs over the runner's capabilities,
// managers that do nothing.
class RunnerHost : public wendrith::WendrithPlatformAPIFactory,
                   public wendrith::UserManaging,
                   public wendrith::AppLauncherManaging,
                   public wendrith::AppFeedbackManaging,
                   public wendrith::AppHostDelegate {
public:
    explicit RunnerHost(std::shared_ptr<tessaline::PlatformAPI> base) : base_(std::move(base)) {}
    std::shared_ptr<tessaline::PlatformAPI> generate(const std::string&,
                                                     std::shared_ptr<tessaline::ServiceProvider> provider) override {
        // A new API for each call, sharing the parts of the base one; only the service provider is
        // the caller's own. `base_` must not be null, as it is read without a check.
        return std::make_shared<tessaline::PlatformAPI>(base_->user(), nullptr, base_->network(), base_->cache(),
                                                        base_->instrumentation(), base_->eventing(), base_->logger(),
                                                        std::move(provider));
    }
    void logout() override {}
    void showChangeAccount() override {}
    void showAppLauncher() override {}
    void go(const tessaline::Destination&) override {}
    void showAppFeedback() override {}
    void sendLogs() override {}
    void showAppHelp() override {}
    void reload() override {}
    // Nothing is cleared, but the completion still runs, at once, so that a caller waiting for it
    // can go on.
    void clearCache(platform::dispatch::OnceCallback<void()> completion) override { completion(); }
    std::vector<wendrith::SettingsVersionInfo> versionInfo() override { return {}; }
    void setTTL(std::int64_t) override {}

private:
    std::shared_ptr<tessaline::PlatformAPI> base_;
};

}  // namespace

struct DemoShell::Parts {
    // Kept here: the shell holds its host delegate weakly.
    std::shared_ptr<wendrith::AppHostDelegate> host;
    // Declared after `host` and so destroyed before it: the delegate is still alive while the
    // application is torn down.
    std::unique_ptr<wendrith::WendrithApplication> application;
};

DemoShell::DemoShell(std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::shared_ptr<platform::ui::ViewController> home)
    : parts_(std::make_unique<Parts>()) {
    const auto host = std::make_shared<RunnerHost>(std::move(platformAPI));
    parts_->host = host;
    // One RunnerHost fills each of these roles: API factory, managers and host delegate.
    parts_->application = std::make_unique<wendrith::WendrithApplication>(
        host, wendrith::ApplicationAPI{host, nullptr, host, host}, host);
    parts_->application->addServices({{tessaline::ServiceIdentifier("UEMProviderService", 1), std::make_shared<DemoTabs>()}});
    // The closure keeps its own reference to `home`, so each plugin it makes shows the same
    // controller.
    parts_->application->addPlugins({tessaline::PluginType("Runner", [home](std::shared_ptr<tessaline::PlatformAPI>) {
        return std::make_shared<RunnerPlugin>(home);
    })});
    // Comes last, so that the layout service and the plugin are registered before the interface is
    // set up.
    parts_->application->configureUI();
}

// Defined here because destroying the parts needs the complete type of Parts.
DemoShell::~DemoShell() = default;

std::shared_ptr<platform::ui::TabBarController> DemoShell::rootViewController() const {
    return parts_->application->getCompositionRoot()->rootView();
}

// Null when the selected tab's controller is not a navigation controller.
std::shared_ptr<platform::ui::NavigationController> DemoShell::selectedNavigation() const {
    return std::dynamic_pointer_cast<platform::ui::NavigationController>(rootViewController()->selectedViewController());
}

// Lists the titles in tab order and marks the selected one: tabs "Home" and "Settings" with index
// 1 selected give "tab bar: Home, Settings (selected)". A tab without a title adds an empty name,
// so the separators still show its place.
std::string DemoShell::tabBarLine() const {
    const auto tabs = rootViewController();
    std::string line = "tab bar:";
    for (size_t index = 0; index < tabs->viewControllers().size(); ++index) {
        line += (index == 0 ? " " : ", ") + tabs->viewControllers()[index]->tabBarItem().title.value_or("");
        if (index == tabs->selectedIndex()) line += " (selected)";
    }
    if (tabs->tabBar().isHidden()) line += "; hidden (fewer than two tabs)";
    return line;
}

}  // namespace testsupport
