/*
 * Turns a layout document into tab configurations. A request picks the document's name from the
 * feature flags, asks the registry's layout provider for it and hands the decoded routes to a
 * static conversion, which keeps the usable ones. Failures reach the caller through the same
 * completion as the tabs.
 */
#include "Wendrith/Classes/Presentation/TabBar/AppTabBarConfig.h"

#include "Kestrimo/Service/UEMProviding.h"
#include "Kestrimo/UVM/UVMAppType.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/DestinationFactory.h"
#include "Wendrith/Classes/FeatureFlagQuery.h"
#include "Wendrith/Classes/Presentation/TabBar/TabBarConfigError.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace wendrith {

namespace {

using platform::foundation::Result;

const tessaline::ServiceIdentifier kLayoutProviderIdentifier{"UEMProviderService", 1};

// The destination of a route's page reference, written by the JSON encoder so every value is quoted.
tessaline::AnyDestination createDestination(const kestrimo::UVMPageRef& pageRef) {
    // The page reference travels as JSON text; a null result is possible and is checked by the
    // caller.
    return tessaline::DestinationFactory::create(pageRef.toJSON().dump(), std::nullopt, {});
}

}  // namespace

AppTabBarConfig::AppTabBarConfig(std::shared_ptr<tessaline::ServiceProvider> serviceProvider)
    : serviceProvider_(std::move(serviceProvider)) {}

std::string AppTabBarConfig::layoutId(const std::string& appId) const {
    // "MobileBuilder" is read only when the first flag is on. With "tabbar_uem.json" passed in,
    // the first flag off returns that name, and the first on with the second off returns
    // "tabbar_nopacklet_uem.json".
    if (!isFeatureEnabled(*serviceProvider_, "Packlet.newExperience")) return appId;
    return isFeatureEnabled(*serviceProvider_, "MobileBuilder") ? "tabbar_nopacklet_uem_builder.json"
                                                                 : "tabbar_nopacklet_uem.json";
}

void AppTabBarConfig::tabBarConfig(const std::string& appId, Completion completion) {
    const auto provider = serviceProvider_->service<kestrimo::UEMProviding>(kLayoutProviderIdentifier);
    if (!provider) {
        completion(Result<TabBarConfig>::failure(
            platform::foundation::makeError(TabBarConfigError(TabBarConfigError::Kind::missingLayoutProvider))));
        return;
    }
    provider->requestUVMData<kestrimo::UVMAppType>(
        layoutId(appId), kestrimo::UEMDataSource::Local, kestrimo::UEMDataPolicy::ReturnCacheAndRefresh,
        [weakSelf = weak_from_this(), completion = std::move(completion)](auto result) {
            // The conversion below is static and needs no object; this check alone drops late
            // answers, and `completion` then isn't called.
            if (weakSelf.expired()) return;
            if (result.isFailure()) {
                completion(Result<TabBarConfig>::failure(result.error()));
                return;
            }
            completion(Result<TabBarConfig>::success(tabBarConfig(result.value().first)));
        });
}

TabBarConfig AppTabBarConfig::tabBarConfig(const kestrimo::UVMAppType& uvmAppType) {
    std::vector<TabConfig> tabs;
    for (const auto& route : uvmAppType.routes()) {
        // All three are optional and dereferenced below, so this test has to come first.
        if (!route.label() || !route.iconURL() || !route.pageRef()) continue;
        auto destination = createDestination(*route.pageRef());
        // Skipped routes leave no gap: of four routes with one lacking a label and one without a
        // destination, two tabs remain, at indices 0 and 1.
        if (!destination) continue;
        auto icon = platform::ui::Image::named(*route.iconURL(), platform::foundation::Bundle::main());
        tabs.push_back(TabConfig{*route.label(), std::move(icon), std::move(destination)});
    }
    return TabBarConfig(std::move(tabs));
}

}  // namespace wendrith
