// The shell's tab bar configuration: chooses the tab-bar layout document from the flags
// "Packlet.newExperience" and "MobileBuilder" (read at every request), reads it from the main bundle
// through the registry's layout provider and makes one tab per usable route.
//
// Which document is read for the id `appId` the caller passes:
//   "Packlet.newExperience" off          -> `appId` unchanged
//   on, "MobileBuilder" off              -> "tabbar_nopacklet_uem.json"
//   on, "MobileBuilder" on               -> "tabbar_nopacklet_uem_builder.json"
// A route without "label", "iconURL" or "pageRef", or whose page reference makes no destination, is
// skipped without a trace; a route whose "iconURL" names no image of the main bundle gives a tab
// without an image.
//
// Thread safety: any thread; the completion runs on the layout provider's thread (at once for the
// main bundle's documents). Answers arriving after this object is gone are dropped.
#pragma once

#include "Tessaline/ServiceProvider.h"
#include "Wendrith/Classes/Presentation/TabBar/TabBarConfiguring.h"
#include "Wendrith/Export.h"

#include <memory>
#include <string>

namespace kestrimo {
class UVMAppType;
}

namespace wendrith {

class WENDRITH_EXPORT AppTabBarConfig : public TabBarConfiguring, public std::enable_shared_from_this<AppTabBarConfig> {
public:
    explicit AppTabBarConfig(std::shared_ptr<tessaline::ServiceProvider> serviceProvider);
    AppTabBarConfig(const AppTabBarConfig&) = delete;
    AppTabBarConfig& operator=(const AppTabBarConfig&) = delete;

    // Completes with the layout provider's failure as it is, or with the tabs of the document. Without a
    // layout provider in the registry (or another type under its identifier) completes at once with
    // TabBarConfigError::missingLayoutProvider, so the caller never waits for an answer that cannot come.
    void tabBarConfig(const std::string& appId, Completion completion) override;

    // The tabs of a decoded document, in route order.
    static TabBarConfig tabBarConfig(const kestrimo::UVMAppType& uvmAppType);

private:
    std::string layoutId(const std::string& appId) const;

    const std::shared_ptr<tessaline::ServiceProvider> serviceProvider_;
};

}  // namespace wendrith
