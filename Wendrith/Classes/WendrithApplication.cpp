#include "Wendrith/Classes/WendrithApplication.h"

#include <utility>

namespace wendrith {

WendrithApplication::WendrithApplication(std::shared_ptr<WendrithPlatformAPIFactory> platformAPIFactory,
                                         ApplicationAPI applicationAPI, std::weak_ptr<AppHostDelegate> appHostDelegate)
    : compositionRoot_(
          CompositionRoot::create(std::move(platformAPIFactory), std::move(applicationAPI), std::move(appHostDelegate))) {}

std::shared_ptr<platform::ui::ViewController> WendrithApplication::rootViewController() const {
    return compositionRoot_->rootView();
}

void WendrithApplication::addPlugins(const std::vector<tessaline::PluginType>& plugins) {
    compositionRoot_->addPlugins(plugins);
}

void WendrithApplication::addInitializedPlugins(std::vector<NamedPlugin> plugins) {
    compositionRoot_->addInitializedPlugins(std::move(plugins));
}

void WendrithApplication::addServices(const CompositionRoot::Services& services) {
    compositionRoot_->addServices(services);
}

void WendrithApplication::configureUI() { compositionRoot_->configureUI(); }

std::shared_ptr<tessaline::ServiceProvider> WendrithApplication::getServiceProvider() const {
    return compositionRoot_->serviceProvider();
}

std::shared_ptr<tessaline::Service> WendrithApplication::getService(const tessaline::ServiceIdentifier& identifier) const {
    return compositionRoot_->serviceProvider()->getService(identifier);
}

std::shared_ptr<tessaline::PlatformAPI> WendrithApplication::platformAPI(const std::string& name) {
    return compositionRoot_->platformAPI(name);
}

std::shared_ptr<tessaline::Plugin> WendrithApplication::getPluginWithName(const std::string& name) const {
    for (const auto& named : compositionRoot_->plugins()) {
        if (named.name == name) return named.plugin;
    }
    return nullptr;
}

void WendrithApplication::removePluginsAndServices() { compositionRoot_->removePluginsAndServices(); }

void WendrithApplication::clearCaches() { compositionRoot_->clearCaches(); }

}  // namespace wendrith
