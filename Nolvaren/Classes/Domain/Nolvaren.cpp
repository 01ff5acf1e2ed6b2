/*
 * Builds the runtime plugin in one main-thread pass and then answers from what it built. A
 * requirements check first collects the services that must exist into one struct, and the
 * constructor wires the record primer, navigation, container manager and quick-action primer from
 * it. Navigation and container manager need each other: the manager presents through the
 * navigation, and the navigation shows the manager's container, so the navigation is made empty
 * and filled in afterwards. Adding the primers to the aggregator is the one step that leaves the
 * main thread.
 */
#include "Nolvaren/Classes/Domain/Nolvaren.h"

#include "Almsbury/Interfaces/DestinationPrimerAggregating.h"
#include "Corvessa/Container/HybridContainer.h"
#include "Evrander/CumulexNativeService.h"
#include "Gallowin/Domain/Service/GallowinManaging.h"
#include "Ivrendale/BetaPlatformAPI.h"
#include "Nolvaren/Classes/Domain/Data/VSDKRecordPrimer.h"
#include "Nolvaren/Classes/Domain/NolvarenError.h"
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"
#include "Nolvaren/Classes/Domain/VSDKQuickActionPrimer.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Nolvaren/Classes/Presentation/Providers/NolvarenViewProvider.h"
#include "Nolvaren/Classes/Presentation/ViewModels/DraftStatusViewModel.h"
#include "Outside/Cumulex/WebViewBridge.h"
#include "Pellimore/Services/QuickActionService/QuickActionServicing.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"
#include "Venhallow/FeatureFlagManager.h"

namespace nolvaren {

namespace {

// What the creation checks found, once all of them passed.
struct PluginRequirements {
    RequiredAPI api;
    std::shared_ptr<gallowin::GallowinManaging> serviceManager;
    std::shared_ptr<gallowin::VSDKBootstrapper> bootstrapper;
    std::shared_ptr<pellimore::QuickActionServicing> quickActions;
    std::shared_ptr<venhallow::FeatureFlagManager> featureFlags;
};

// Checks what the plugin requires, in order, and throws at the first that fails.
PluginRequirements checkRequirements(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI) {
    // Every check goes through this one helper, so a failure always leaves by exception and the
    // lines after a check may use the pointer it tested.
    const auto require = [](bool present) {
        if (!present) throw NolvarenError(NolvarenError::Kind::missingRequiredApi);
    };
    // The `&&` stops at a null platform API, so `network()` is called only on a real one, and the
    // later checks can dereference it freely.
    require(platformAPI && platformAPI->network());
    require(platformAPI->navigation() != nullptr);
    // The cast yields null for a platform API of another type, which the next check turns into the
    // same error as a missing service.
    const auto beta = std::dynamic_pointer_cast<ivrendale::BetaPlatformAPI>(platformAPI);
    require(beta != nullptr);
    require(beta->primingService() != nullptr);
    const auto& registry = beta->serviceProvider();
    require(registry != nullptr);
    // The four API handles are known to be present here. The other members start null and are
    // filled below, each tested right after its lookup, so a returned struct has no null among
    // them.
    PluginRequirements found{{beta->network(), beta->navigation(), beta->primingService(), registry}, nullptr, nullptr,
                       nullptr, nullptr};
    found.serviceManager = registry->service<gallowin::GallowinManaging>({"GallowinManager", 1});
    require(found.serviceManager != nullptr);
    found.quickActions = registry->service<pellimore::QuickActionServicing>({"QuickActionService", 1});
    require(found.quickActions != nullptr);
    // Asked of the service manager rather than the registry, so it must come after the manager's
    // own check.
    found.bootstrapper = found.serviceManager->bootstrapper();
    require(found.bootstrapper != nullptr);
    found.featureFlags = registry->service<venhallow::FeatureFlagManager>(venhallow::FeatureFlagManager::serviceIdentifier());
    require(found.featureFlags != nullptr);
    return found;
}

// Expects requirements that have passed the checks, since it uses the service provider without
// testing it. The view provider service is optional, so its lookup is tested with a plain `if`
// instead of `require`.
void registerDraftViewProvider(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI, const PluginRequirements& found) {
    auto statusModel = DraftStatusViewModel::create(found.serviceManager, found.featureFlags, found.api.navigation,
                                                    platformAPI->instrumentation(), found.api.serviceProvider);
    auto viewProviders =
        found.api.serviceProvider->service<ravensel::ViewProviderService>(ravensel::ViewProviderService::serviceIdentifier());
    if (viewProviders) viewProviders->registerProvider(std::make_shared<const NolvarenViewProvider>(statusModel));
}

}  // namespace

// With a null plugin manager the container gets just the draft-queue plugin, and the null provider
// leaves the weak references to it empty.
Nolvaren::Nolvaren(std::shared_ptr<tessaline::PlatformAPI> platformAPI)
    : Nolvaren(std::move(platformAPI), nullptr, nullptr) {}

Nolvaren::Nolvaren(std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                   std::shared_ptr<CumulexPluginManagingProtocol> cumulexPluginManaging,
                   const std::shared_ptr<skelmira::O11yChildContextProvider>& o11yChildContextProvider) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Runs before any member is set or any provider registered, so a throw here has nothing to
    // undo.
    const auto found = checkRequirements(platformAPI);
    api_ = found.api;
    registerDraftViewProvider(platformAPI, found);
    NolvarenLogger::setProvidedLogger(platformAPI->logger());
    primer_ = VSDKRecordPrimer::make(api_.primingService, api_.serviceProvider, found.quickActions,
                                     platformAPI->instrumentation(), o11yChildContextProvider);

    // Made before the container manager because the presenter passed to that manager needs a weak
    // pointer to it. Its fields have to wait until the container exists.
    navigation_ = std::make_shared<NolvarenNavigation>();
    // The presenter is handed on to the host's bridge plugins, which end up in the container that
    // the navigation itself holds. A strong capture could therefore close an ownership cycle. Once
    // the navigation is gone, a call to the presenter does nothing and the view controller is
    // dropped.
    hybridContainerManager_ = NolvarenHybridContainerManager::make(
        found.bootstrapper, api_.navigation, cumulexPluginManaging,
        [weakNavigation = std::weak_ptr<NolvarenNavigation>(navigation_)](
            std::shared_ptr<platform::ui::ViewController> viewController, bool animated) {
            if (auto navigation = weakNavigation.lock()) navigation->present(std::move(viewController), animated);
        });
    quickActionPrimer_ = std::make_shared<VSDKQuickActionPrimer>(api_.serviceProvider, o11yChildContextProvider);
    auto aggregator = api_.serviceProvider->service<almsbury::DestinationPrimerAggregating>(
        {"DestinationPrimerAggregatorService", 1});

    // Completes the navigation before the constructor returns, so `navigation()` cannot hand it
    // out half filled. New collaborators of NolvarenNavigation have to be set in this block too.
    navigation_->hybridContainer = hybridContainerManager_->hybridContainer();
    navigation_->navigation = api_.navigation;
    navigation_->serviceProvider = api_.serviceProvider;
    navigation_->network = api_.network;
    navigation_->cache = platformAPI->cache();
    navigation_->instrumentation = platformAPI->instrumentation();
    navigation_->o11yChildContextProvider = o11yChildContextProvider;
    o11yChildContextProvider_ = o11yChildContextProvider;

    if (aggregator) {
        // The task captures its own shared pointers and not `this`, so it stays valid if the
        // plugin is destroyed before it runs. Both adds share one task because separate tasks on a
        // concurrent global queue could run in either order.
        platform::dispatch::DispatchQueue::global()->async(
            [aggregator, quickActionPrimer = quickActionPrimer_, primer = primer_] {
                aggregator->add(quickActionPrimer);
                aggregator->add(primer);
            });
    }
}

std::shared_ptr<tessaline::PluginNavigation> Nolvaren::navigation() const { return navigation_; }

std::vector<CumulexPluginInfo> Nolvaren::cumulexPluginInfo() const {
    std::vector<CumulexPluginInfo> infos;
    // The cast gives null for a bridge plugin that is not a native service, and such a plugin is
    // skipped. With native, other, native on the bridge, the result has two entries, the first and
    // the third.
    for (const auto& plugin : hybridContainerManager_->hybridContainer()->bridge()->plugins())
        if (const auto* service = dynamic_cast<const evrander::CumulexNativeService*>(plugin.get()))
            infos.push_back({service->pluginId(), service->pluginVersion()});
    return infos;
}

}  // namespace nolvaren
