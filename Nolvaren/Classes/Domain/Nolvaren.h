// The runtime plugin: opens "standard__quickAction" page references as pages of the web runtime in one
// shared hybrid container, registers the drafts UI's view provider, and registers its quick-action and
// record primers with the destination primer aggregator.
//
// The host creates one plugin after the runtime's boot. Creation checks, in order: the platform API has a
// network and a navigation, is a BetaPlatformAPI with a priming service and a service provider; the
// registry holds ("GallowinManager", 1) as a GallowinManaging whose bootstrapper exists,
// ("QuickActionService", 1) as a QuickActionServicing and ("FeatureFlagManager", 0). The first failed
// check throws NolvarenError (missingRequiredApi) and leaves nothing made or registered. A missing
// ("RVLViewProviderService", 1) or ("DestinationPrimerAggregatorService", 1) only leaves the view provider
// or the primers unregistered.
//
// Thread safety: created and asked for its roles on the main queue. The primers are added to the
// aggregator from a global queue, the quick-action primer first.
#pragma once

#include "Nolvaren/Classes/Domain/CumulexPluginInfo.h"
#include "Nolvaren/Classes/Domain/CumulexPluginManagingProtocol.h"
#include "Nolvaren/Classes/Domain/RequiredAPI.h"
#include "Nolvaren/Export.h"
#include "Tessaline/Plugin.h"

#include <memory>
#include <string>
#include <vector>

namespace skelmira {
class O11yChildContextProvider;
}
namespace tessaline {
class PlatformAPI;
}

namespace nolvaren {

class NolvarenHybridContainerManager;
class NolvarenNavigation;
class VSDKQuickActionPrimer;
class VSDKRecordPrimer;

class NOLVAREN_EXPORT Nolvaren final : public tessaline::Plugin {
public:
    // "Nolvaren": the plugin's name, which also names its hybrid container.
    static std::string name() { return "Nolvaren"; }

    // The host's creation (see above). `cumulexPluginManaging` gives the host's bridge plugins for the
    // container; `o11yChildContextProvider` (held weakly) the navigation contexts of hybrid pages.
    // REQUIRES: the main queue. Throws NolvarenError.
    Nolvaren(std::shared_ptr<tessaline::PlatformAPI> platformAPI,
             std::shared_ptr<CumulexPluginManagingProtocol> cumulexPluginManaging,
             const std::shared_ptr<skelmira::O11yChildContextProvider>& o11yChildContextProvider);
    // The same without host bridge plugins and without a child-context provider.
    explicit Nolvaren(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    std::shared_ptr<tessaline::PluginNavigation> navigation() const override;

    // The native-service bridge plugins on the container's bridge, in the bridge's order; the others are
    // left out.
    std::vector<CumulexPluginInfo> cumulexPluginInfo() const;

    const RequiredAPI& api() const { return api_; }
    const std::shared_ptr<VSDKRecordPrimer>& primer() const { return primer_; }
    const std::shared_ptr<NolvarenHybridContainerManager>& hybridContainerManager() const {
        return hybridContainerManager_;
    }
    const std::shared_ptr<VSDKQuickActionPrimer>& quickActionPrimer() const { return quickActionPrimer_; }
    const std::shared_ptr<NolvarenNavigation>& nolvarenNavigation() const { return navigation_; }

private:
    RequiredAPI api_;
    std::shared_ptr<VSDKRecordPrimer> primer_;
    std::shared_ptr<NolvarenHybridContainerManager> hybridContainerManager_;
    std::shared_ptr<VSDKQuickActionPrimer> quickActionPrimer_;
    std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider_;
    std::shared_ptr<NolvarenNavigation> navigation_;
};

}  // namespace nolvaren
