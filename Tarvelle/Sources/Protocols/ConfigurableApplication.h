// What the host needs of the app shell's application object: its service registry, the platform APIs it
// makes, its plugins, its tab bar and its teardown. The composition root makes one per start-up; the host
// adapters and the feedback manager reach it through weak references, so the application they serve owns
// them without a cycle.
//
// Thread safety: main thread only.
#pragma once

#include "Tarvelle/Export.h"
#include "Tessaline/PluginType.h"
#include "Tessaline/ServiceIdentifier.h"
#include "Wendrith/Classes/NamedPlugin.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::ui {
class ViewController;
}
namespace tessaline {
class Plugin;
class PlatformAPI;
class Service;
class ServiceProvider;
}  // namespace tessaline

namespace tarvelle {

class TARVELLE_EXPORT ConfigurableApplication {
public:
    using Services = std::unordered_map<tessaline::ServiceIdentifier, std::shared_ptr<tessaline::Service>>;

    virtual ~ConfigurableApplication() = default;

    // Registers every service (an equal identifier replaces the earlier one), then configures each with a
    // platform API of its own, in the map's order.
    virtual void addServices(const Services& services) = 0;
    virtual std::shared_ptr<tessaline::ServiceProvider> getServiceProvider() = 0;
    // The service registered under `identifier`, or null.
    virtual std::shared_ptr<tessaline::Service> getService(const tessaline::ServiceIdentifier& identifier) = 0;
    // The platform API the shell makes for `name`.
    virtual std::shared_ptr<tessaline::PlatformAPI> platformAPI(const std::string& name) = 0;
    // Creates a plugin of each type; types whose creation fails are dropped.
    virtual void addPlugins(const std::vector<tessaline::PluginType>& plugins) = 0;
    virtual void addInitializedPlugins(const std::vector<wendrith::NamedPlugin>& plugins) = 0;
    // Builds the tab bar into the root view controller.
    virtual void configureUI() = 0;
    // Clears the cache of every platform API the shell keeps for its plugins.
    virtual void clearCaches() = 0;
    virtual void removePluginsAndServices() = 0;
    virtual std::shared_ptr<platform::ui::ViewController> rootViewController() = 0;
};

}  // namespace tarvelle
