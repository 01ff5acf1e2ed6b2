/*
 * Assembles a new platform API on each call from the user, cache and context provider fixed at
 * construction, plus the name and service provider the caller passes. The APIs share one cache
 * object, while the user value, network and logger are built afresh. The virtual entry point only
 * forwards to the public builder, so both routes give the same result.
 */
#include "Tarvelle/Sources/ApplicationPlatformAPIFactory.h"

#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Outside/TessalineImplementation/PluginLogger.h"
#include "Tarvelle/Sources/MyO11yChildContextProvider.h"
#include "Tessaline/PlatformAPI.h"

namespace tarvelle {

ApplicationPlatformAPIFactory::ApplicationPlatformAPIFactory(
    bastrove::Z1User user, std::shared_ptr<tessaline::Cache> cache,
    std::shared_ptr<MyO11yChildContextProvider> o11yChildContextProvider)
    : user_(std::move(user)), cache_(std::move(cache)), o11yChildContextProvider_(std::move(o11yChildContextProvider)) {}

std::shared_ptr<tessaline::PlatformAPI> ApplicationPlatformAPIFactory::generate(
    const std::string& pluginName, std::shared_ptr<tessaline::ServiceProvider> serviceProvider) {
    return makeAPI(pluginName, std::move(serviceProvider));
}

std::shared_ptr<tessaline::PlatformAPI> ApplicationPlatformAPIFactory::makeAPI(
    const std::string& pluginName, std::shared_ptr<tessaline::ServiceProvider> serviceProvider) {
    // A user without a community id gets an org with no community, not one with an empty id.
    std::optional<tessaline::Community> community;
    if (user_.communityId) community.emplace(*user_.communityId);
    tessaline::Org org(user_.organizationId, std::move(community));
    tessaline::User user(user_.userId, std::move(org), user_.userName, user_.displayName, user_.firstName,
                         std::nullopt);
    // Without a context provider the API is made with null instrumentation.
    auto instrumentation =
        o11yChildContextProvider_ ? o11yChildContextProvider_->instrumentation(pluginName, user_) : nullptr;
    auto network = std::make_shared<outside::tessalineimplementation::NetworkProvider>();
    return std::make_shared<tessaline::PlatformAPI>(
        std::move(user), nullptr, std::move(network), cache_, std::move(instrumentation), nullptr,
        std::make_shared<outside::tessalineimplementation::PluginLogger>(pluginName), std::move(serviceProvider));
}

}  // namespace tarvelle
