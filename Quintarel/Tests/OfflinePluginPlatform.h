// A platform for the offline plugin's tests: a registry holding every service the plugin and its
// components check for (runtime services over no worker, image service, metadata service, layout
// provider, view-provider registry, feature flags, primer) and a beta platform API over it with every
// capability. Tests take parts away to see what each check does.
#pragma once

#include "Hestrand/Classes/Services/Hestrand.h"
#include "Ivrendale/BetaPlatformAPI.h"
#include "Ivrendale/PrimerProvider.h"
#include "Ivrendale/PrimingService.h"
#include "Kestrimo/Service/UEMProvider.h"
#include "Orvessel/Classes/Orvessel.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "TestSupport/WorkerServicesManager.h"
#include "Venhallow/FeatureFlagManager.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quintarel::testing {

// The beta API's primer registry: keeps the primers registered with it.
class PrimerRegistry final : public ivrendale::PrimerProvider, public ivrendale::PrimingService {
public:
    // Returns a copy made under the lock, so a caller can go through it while others register or
    // unregister. The shared pointers in the copy keep those primers alive.
    std::vector<std::shared_ptr<ivrendale::Primeable>> getPrimers() override {
        std::lock_guard lock(mutex_);
        return primers_;
    }
    // Duplicates are not checked: a primer registered twice is listed twice.
    void registerPrimer(std::shared_ptr<ivrendale::Primeable> primer) override {
        std::lock_guard lock(mutex_);
        primers_.push_back(std::move(primer));
    }
    // Compares pointers, not contents, and removes every entry equal to the given one, so one call
    // undoes repeated registration. An unknown primer changes nothing.
    void unregisterPrimer(const std::shared_ptr<ivrendale::Primeable>& primer) override {
        std::lock_guard lock(mutex_);
        std::erase(primers_, primer);
    }

private:
    // Guards primers_; each method holds it for its whole body.
    std::mutex mutex_;
    std::vector<std::shared_ptr<ivrendale::Primeable>> primers_;
};

struct OfflinePluginPlatform {
    // The members below have their initializers run before this body, although they are declared
    // after it, so the registry and the doubles already exist here.
    OfflinePluginPlatform() {
        registry->add({"GallowinManager", 1}, std::make_shared<testsupport::WorkerServicesManager>(nullptr));
        registry->add({"Orvessel", 1}, orvessel::Orvessel::make(cache, logger, instrumentation, network, 604800));
        // The API made for this call holds the same registry, which by now contains the two
        // services added above; keep this order if create is to find them.
        registry->add({"Hestrand", 1},
                      hestrand::Hestrand::create(*api(), 604800, "theme4",
                                                 platform::dispatch::DispatchQueue::makeSerial("test.hestrand")));
        registry->add({"UEMProviderService", 1}, std::make_shared<kestrimo::UEMProvider>());
        // The registry gets the same object as the views member, so a test can change it after
        // construction. The same goes for primer.
        registry->add(ravensel::ViewProviderService::serviceIdentifier(), views);
        registry->add(venhallow::FeatureFlagManager::serviceIdentifier(), std::make_shared<venhallow::FeatureFlagManager>());
        registry->add(QuintarelPrimer::serviceIdentifier(), primer);
    }
    // The body runs before the members are destroyed, so the registry drops its services while the
    // cache, network and logger still exist.
    ~OfflinePluginPlatform() { registry->removeAll(); }
    // A copy would share the registry through its pointer, and destroying the copy would then
    // empty it for the original as well.
    OfflinePluginPlatform(const OfflinePluginPlatform&) = delete;
    OfflinePluginPlatform& operator=(const OfflinePluginPlatform&) = delete;

    // The full beta platform API over the registry.
    std::shared_ptr<tessaline::PlatformAPI> api() const {
        // Each call makes a new API over the same shared parts, so a service removed from the
        // registry is gone for APIs made earlier too. primers is passed twice because it fills
        // both roles, provider and registration service: what is registered through one is
        // returned by the other.
        return std::make_shared<ivrendale::BetaPlatformAPI>(user(), navigation, network, cache, instrumentation,
                                                            nullptr, logger, registry, primers, primers);
    }

    static tessaline::User user() {
        return tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt,
                               std::nullopt);
    }

    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<testsupport::ScriptedNetwork> network = std::make_shared<testsupport::ScriptedNetwork>();
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<PrimerRegistry> primers = std::make_shared<PrimerRegistry>();
    std::shared_ptr<ravensel::ViewProviderService> views = std::make_shared<ravensel::ViewProviderService>();
    // Made without a clock argument and registered without being configured with an API, so a test
    // that needs a configured primer has to call configure itself.
    std::shared_ptr<QuintarelPrimer> primer = QuintarelPrimer::make();
};

}  // namespace quintarel::testing
