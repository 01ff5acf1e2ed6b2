/*
 * Adapts the shell's application object to the ConfigurableApplication interface. The interface's
 * methods pass straight through to application_, with no state or checks added here, so their
 * order of calls and their failures are those of the shell. What this class adds is ownership of
 * the host delegate.
 */
#include "Tarvelle/Sources/ShellApplication.h"

#include "Wendrith/Classes/WendrithApplication.h"

namespace tarvelle {

// hostDelegate_ is declared before application_ and so is initialised first; the application must
// be given the member, as the parameter has been moved from by then.
ShellApplication::ShellApplication(std::shared_ptr<wendrith::WendrithPlatformAPIFactory> factory,
                                   wendrith::ApplicationAPI api, std::shared_ptr<wendrith::AppHostDelegate> hostDelegate)
    : hostDelegate_(std::move(hostDelegate)),
      application_(std::make_shared<wendrith::WendrithApplication>(std::move(factory), std::move(api), hostDelegate_)) {}

// Members go in reverse order, so the delegate is still alive while this object lets go of the
// application.
ShellApplication::~ShellApplication() = default;

void ShellApplication::addServices(const Services& services) { application_->addServices(services); }

std::shared_ptr<tessaline::ServiceProvider> ShellApplication::getServiceProvider() {
    return application_->getServiceProvider();
}

std::shared_ptr<tessaline::Service> ShellApplication::getService(const tessaline::ServiceIdentifier& identifier) {
    return application_->getService(identifier);
}

std::shared_ptr<tessaline::PlatformAPI> ShellApplication::platformAPI(const std::string& name) {
    return application_->platformAPI(name);
}

void ShellApplication::addPlugins(const std::vector<tessaline::PluginType>& plugins) {
    application_->addPlugins(plugins);
}

void ShellApplication::addInitializedPlugins(const std::vector<wendrith::NamedPlugin>& plugins) {
    application_->addInitializedPlugins(plugins);
}

void ShellApplication::configureUI() { application_->configureUI(); }

void ShellApplication::clearCaches() { application_->clearCaches(); }

void ShellApplication::removePluginsAndServices() { application_->removePluginsAndServices(); }

std::shared_ptr<platform::ui::ViewController> ShellApplication::rootViewController() {
    return application_->rootViewController();
}

}  // namespace tarvelle
