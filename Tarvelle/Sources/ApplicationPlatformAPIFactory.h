// Makes the platform API of every plugin and service of one start-up: the signed-in user, the host's file
// cache, a network over the SDK's REST client, a logger named after the plugin and, when the user has an
// observability session, an instrumentation of that name. The name is used as given: the shell passes
// "Wendrith" and "Wendrith-<name>", the composition root bare service names.
//
// Thread safety: main thread (the shell's calls); generate() keeps no state between calls.
#pragma once

#include "Bastrove/User/Z1User.h"
#include "Tarvelle/Export.h"
#include "Wendrith/Classes/WendrithPlatformAPIFactory.h"

#include <memory>
#include <string>

namespace tessaline {
class Cache;
}

namespace tarvelle {

class MyO11yChildContextProvider;

class TARVELLE_EXPORT ApplicationPlatformAPIFactory : public wendrith::WendrithPlatformAPIFactory {
public:
    ApplicationPlatformAPIFactory(bastrove::Z1User user, std::shared_ptr<tessaline::Cache> cache,
                                  std::shared_ptr<MyO11yChildContextProvider> o11yChildContextProvider);
    ApplicationPlatformAPIFactory(const ApplicationPlatformAPIFactory&) = delete;
    ApplicationPlatformAPIFactory& operator=(const ApplicationPlatformAPIFactory&) = delete;

    // A new platform API on every call (makeAPI).
    std::shared_ptr<tessaline::PlatformAPI> generate(
        const std::string& pluginName, std::shared_ptr<tessaline::ServiceProvider> serviceProvider) override;
    std::shared_ptr<tessaline::PlatformAPI> makeAPI(const std::string& pluginName,
                                                    std::shared_ptr<tessaline::ServiceProvider> serviceProvider);

    const bastrove::Z1User& user() const { return user_; }

private:
    const bastrove::Z1User user_;
    const std::shared_ptr<tessaline::Cache> cache_;
    const std::shared_ptr<MyO11yChildContextProvider> o11yChildContextProvider_;
};

}  // namespace tarvelle
