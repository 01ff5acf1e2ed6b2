// The app shell's application object as the composition root uses it. It also keeps the host delegate,
// which the shell holds only weakly, for as long as the application lives.
//
// Thread safety: main thread only.
#pragma once

#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Protocols/ConfigurableApplication.h"
#include "Wendrith/Classes/ApplicationAPI.h"

#include <memory>

namespace wendrith {
class AppHostDelegate;
class WendrithApplication;
class WendrithPlatformAPIFactory;
}  // namespace wendrith

namespace tarvelle {

class TARVELLE_EXPORT ShellApplication : public ConfigurableApplication {
public:
    ShellApplication(std::shared_ptr<wendrith::WendrithPlatformAPIFactory> factory, wendrith::ApplicationAPI api,
                     std::shared_ptr<wendrith::AppHostDelegate> hostDelegate);
    ~ShellApplication() override;
    ShellApplication(const ShellApplication&) = delete;
    ShellApplication& operator=(const ShellApplication&) = delete;

    void addServices(const Services& services) override;
    std::shared_ptr<tessaline::ServiceProvider> getServiceProvider() override;
    std::shared_ptr<tessaline::Service> getService(const tessaline::ServiceIdentifier& identifier) override;
    std::shared_ptr<tessaline::PlatformAPI> platformAPI(const std::string& name) override;
    void addPlugins(const std::vector<tessaline::PluginType>& plugins) override;
    void addInitializedPlugins(const std::vector<wendrith::NamedPlugin>& plugins) override;
    void configureUI() override;
    void clearCaches() override;
    void removePluginsAndServices() override;
    std::shared_ptr<platform::ui::ViewController> rootViewController() override;

    const std::shared_ptr<wendrith::WendrithApplication>& wendrithApplication() const { return application_; }

private:
    const std::shared_ptr<wendrith::AppHostDelegate> hostDelegate_;
    const std::shared_ptr<wendrith::WendrithApplication> application_;
};

}  // namespace tarvelle
