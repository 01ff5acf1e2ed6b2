// What the host's tests put in the app shell's place: an application over a plain service registry,
// whose root is a tab bar controller of navigation controllers, recording every call in order.
#pragma once

#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/ViewController.h"
#include "Tarvelle/Sources/Protocols/ApplicationResetting.h"
#include "Tarvelle/Sources/Protocols/ConfigurableApplication.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/Plugin.h"
#include "Tessaline/Service.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "Wendrith/Classes/WendrithPlatformAPIFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvelle::testing {

// Calls that add, configure, clear or remove something leave an entry in `calls`, as does
// platformAPI; the plain getters leave none. Without a factory, services are registered but not
// configured, and platformAPI answers null.
class HostTestApplication : public ConfigurableApplication {
public:
    explicit HostTestApplication(std::shared_ptr<wendrith::WendrithPlatformAPIFactory> factory = nullptr,
                                 int tabs = 2)
        : factory_(std::move(factory)) {
        std::vector<std::shared_ptr<platform::ui::ViewController>> controllers;
        // Titles count from zero, so two tabs are "tab 0" and "tab 1". Each screen sits in a
        // navigation controller of its own, which topScreen relies on.
        for (int tab = 0; tab < tabs; ++tab) {
            auto top = platform::ui::make<platform::ui::ViewController>();
            top->setTitle("tab " + std::to_string(tab));
            controllers.push_back(platform::ui::make<platform::ui::NavigationController>(top));
        }
        tabBar->setViewControllers(controllers, false);
    }

    void addServices(const Services& services) override {
        // Registers all services before configuring the first, so that one which looks up another
        // through the registry while being configured finds it, whatever their order.
        for (const auto& [identifier, service] : services) registry->add(identifier, service);
        for (const auto& [identifier, service] : services) {
            calls.push_back("addServices " + identifier.name());
            if (factory_) service->configure(factory_->generate("Wendrith-" + identifier.name(), registry));
        }
    }
    std::shared_ptr<tessaline::ServiceProvider> getServiceProvider() override { return registry; }
    std::shared_ptr<tessaline::Service> getService(const tessaline::ServiceIdentifier& identifier) override {
        return registry->getService(identifier);
    }
    std::shared_ptr<tessaline::PlatformAPI> platformAPI(const std::string& name) override {
        // Recorded before the factory is checked, so the request shows even when the answer is
        // null.
        calls.push_back("platformAPI " + name);
        return factory_ ? factory_->generate("Wendrith-" + name, registry) : nullptr;
    }
    void addPlugins(const std::vector<tessaline::PluginType>& types) override {
        std::string names;
        // Each name brings its own leading space: types A and B give "addPlugins A B", and an
        // empty list gives "addPlugins".
        for (const auto& type : types) names += " " + type.name();
        calls.push_back("addPlugins" + names);
    }
    void addInitializedPlugins(const std::vector<wendrith::NamedPlugin>& added) override {
        for (const auto& plugin : added) {
            calls.push_back("addInitializedPlugins " + plugin.name);
            // Shared ownership keeps the plugin alive until removePluginsAndServices.
            plugins.push_back(plugin.plugin);
        }
    }
    void configureUI() override { calls.push_back("configureUI"); }
    void clearCaches() override { calls.push_back("clearCaches"); }
    // Empties the plugins and the registry but leaves the tab bar, `root` and the recorded calls,
    // so a test can still read the order of events afterwards.
    void removePluginsAndServices() override {
        calls.push_back("removePluginsAndServices");
        plugins.clear();
        registry->removeAll();
    }
    std::shared_ptr<platform::ui::ViewController> rootViewController() override { return root ? root : tabBar; }

    // The selected tab's top screen.
    std::shared_ptr<platform::ui::ViewController> topScreen() const {
        // Needs a selected tab whose controller is a navigation controller, as the constructor
        // makes them; the result of the cast is used without a check.
        return std::dynamic_pointer_cast<platform::ui::NavigationController>(tabBar->selectedViewController())
            ->topViewController();
    }

    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<platform::ui::TabBarController> tabBar = platform::ui::make<platform::ui::TabBarController>();
    // Replaces the tab bar controller as root when set.
    std::shared_ptr<platform::ui::ViewController> root;
    std::vector<std::shared_ptr<tessaline::Plugin>> plugins;
    std::vector<std::string> calls;

private:
    std::shared_ptr<wendrith::WendrithPlatformAPIFactory> factory_;
};

// Records the resets and reloads the adapters ask for; each reset's completion runs at once.
class RecordingResetting : public ApplicationResetting {
public:
    // The entry tells the two kinds of reset apart and is written before the completion runs, so
    // whatever the completion records comes after it. An empty completion is allowed.
    void reset(bool shouldReload, std::function<void()> completion) override {
        calls.push_back(shouldReload ? "reset reload" : "reset");
        if (completion) completion();
    }
    void reloadApplication() override { calls.push_back("reload"); }

    std::vector<std::string> calls;
};

}  // namespace tarvelle::testing
