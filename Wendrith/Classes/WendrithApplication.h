// The shell as the host sees it: one object per signed-in user over one composition root. The host
// creates it, registers its services, adds its plugins, asks for the user interface and installs
// rootViewController() as the window's root; on sign-out or reset it clears caches, removes plugins and
// services and drops the object.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/ViewController.h"
#include "Tessaline/PluginType.h"
#include "Wendrith/Classes/CompositionRoot.h"
#include "Wendrith/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace wendrith {

class WENDRITH_EXPORT WendrithApplication {
public:
    // Builds the composition root; rootViewController() is the final tab bar controller, without tabs
    // yet. The host delegate is held weakly: the host keeps it.
    WendrithApplication(std::shared_ptr<WendrithPlatformAPIFactory> platformAPIFactory, ApplicationAPI applicationAPI,
                        std::weak_ptr<AppHostDelegate> appHostDelegate);
    WendrithApplication(const WendrithApplication&) = delete;
    WendrithApplication& operator=(const WendrithApplication&) = delete;

    // The same tab bar controller on every call.
    std::shared_ptr<platform::ui::ViewController> rootViewController() const;
    void addPlugins(const std::vector<tessaline::PluginType>& plugins);
    void addInitializedPlugins(std::vector<NamedPlugin> plugins);
    void addServices(const CompositionRoot::Services& services);
    void configureUI();
    std::shared_ptr<tessaline::ServiceProvider> getServiceProvider() const;
    const std::shared_ptr<CompositionRoot>& getCompositionRoot() const { return compositionRoot_; }
    std::shared_ptr<tessaline::Service> getService(const tessaline::ServiceIdentifier& identifier) const;
    // A fresh beta platform API for a plugin the host creates itself; not recorded for clearCaches().
    std::shared_ptr<tessaline::PlatformAPI> platformAPI(const std::string& name);
    // The first plugin whose type's name is exactly `name`; none when there is none.
    std::shared_ptr<tessaline::Plugin> getPluginWithName(const std::string& name) const;
    void removePluginsAndServices();
    void clearCaches();

private:
    const std::shared_ptr<CompositionRoot> compositionRoot_;
};

}  // namespace wendrith
