// The view-provider registry: the registry service ("RVLViewProviderService", 1) that turns one layout node
// into one view. It keeps an ordered list of providers and lets the first that handles a node's component
// type build its view. configure() puts the framework's own BaseViewProvider first, so the built-in types are
// always answered by it; plugins append their providers with registerProvider() and win for types of their
// own in the order they register. The registry is itself a provider, so it can stand wherever one is asked.
//
// Thread safety: plugins register while pages render, so the provider list and the platform API are guarded
// by the registry's lock; every operation may be called from any thread. A lookup takes the current list
// under the lock (a shared snapshot: a registration makes a new list) and asks the providers outside it, so a
// provider may call back into the registry (a container renders its children through it).
#pragma once

#include "Ravensel/Export.h"
#include "Ravensel/Providers/ViewProviders/RVLViewProvider.h"
#include "Tessaline/Service.h"
#include "Tessaline/ServiceIdentifier.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tessaline {
class PlatformAPI;
}

namespace ravensel {

class RAVENSEL_EXPORT ViewProviderService : public tessaline::Service, public RVLViewProvider {
public:
    using Providers = std::vector<std::shared_ptr<const RVLViewProvider>>;

    static tessaline::ServiceIdentifier serviceIdentifier() { return {"RVLViewProviderService", 1}; }

    // An empty registry without platform API.
    ViewProviderService() = default;
    ViewProviderService(const ViewProviderService&) = delete;
    ViewProviderService& operator=(const ViewProviderService&) = delete;

    // The registered providers in registration order (a copy).
    virtual Providers providers() const;
    virtual void setProviders(Providers providers);
    virtual std::shared_ptr<tessaline::PlatformAPI> platformAPI() const;
    virtual void setPlatformAPI(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    // Stores the platform API, then appends a new BaseViewProvider. Each call appends one more.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;
    // Appends `provider` (duplicates allowed; there is no removal).
    virtual void registerProvider(std::shared_ptr<const RVLViewProvider> provider);

    // Whether some registered provider handles `definition`; false for an empty registry.
    bool canHandle(const std::string& definition) const override;
    // The provider getView asks for nodes of `definition` now: the first, in registration order, that
    // handles it; null when none does.
    std::shared_ptr<const RVLViewProvider> providerFor(const std::string& definition) const;
    // The view of the first provider, in registration order, that handles the node's type. When none does:
    // the error line "No View found for <definition>" (only with a platform API that has a logger), and the
    // empty view.
    platform::declarative::Element getView(const kestrimo::UVMView& model,
                                           const ComponentContext& componentContext) const override;

private:
    std::shared_ptr<const Providers> snapshot() const;

    mutable std::mutex mutex_;
    // Never null; replaced whole on every change, so a lookup keeps the list it took.
    std::shared_ptr<const Providers> providers_ = std::make_shared<const Providers>();
    std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
};

}  // namespace ravensel
