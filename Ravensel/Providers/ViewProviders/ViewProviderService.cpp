/*
 * Keeps an ordered provider list and sends each node to the first provider that accepts it. A
 * published list is never modified: writers swap in a new one under the mutex, and readers copy
 * the pointer and then work without the lock. The mutex is not recursive, so code holding it must
 * not call snapshot() or platformAPI().
 */
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"

#include "Ravensel/Providers/ViewProviders/BaseViewProvider.h"
#include "Tessaline/Logger.h"
#include "Tessaline/PlatformAPI.h"

#include <algorithm>

namespace ravensel {

using platform::declarative::Element;

ViewProviderService::Providers ViewProviderService::providers() const { return *snapshot(); }

std::shared_ptr<const ViewProviderService::Providers> ViewProviderService::snapshot() const {
    std::lock_guard lock(mutex_);
    return providers_;
}

void ViewProviderService::setProviders(Providers providers) {
    // Allocated before locking, which keeps the locked part to a pointer swap.
    auto replacement = std::make_shared<const Providers>(std::move(providers));
    std::lock_guard lock(mutex_);
    providers_ = std::move(replacement);
}

std::shared_ptr<tessaline::PlatformAPI> ViewProviderService::platformAPI() const {
    std::lock_guard lock(mutex_);
    return platformAPI_;
}

void ViewProviderService::setPlatformAPI(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    std::lock_guard lock(mutex_);
    platformAPI_ = std::move(platformAPI);
}

void ViewProviderService::configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    std::lock_guard lock(mutex_);
    platformAPI_ = std::move(platformAPI);
    // Reads providers_ directly, since the lock is already held.
    auto extended = std::make_shared<Providers>(*providers_);
    extended->push_back(std::make_shared<const BaseViewProvider>());
    providers_ = std::move(extended);
}

void ViewProviderService::registerProvider(std::shared_ptr<const RVLViewProvider> provider) {
    std::lock_guard lock(mutex_);
    // The copy is made under the lock too; otherwise two simultaneous registrations could start
    // from the same list and one would be lost.
    auto extended = std::make_shared<Providers>(*providers_);
    extended->push_back(std::move(provider));
    providers_ = std::move(extended);
}

bool ViewProviderService::canHandle(const std::string& definition) const {
    const auto registered = snapshot();
    return std::any_of(registered->begin(), registered->end(),
                       [&](const auto& provider) { return provider->canHandle(definition); });
}

std::shared_ptr<const RVLViewProvider> ViewProviderService::providerFor(const std::string& definition) const {
    // Holding the snapshot keeps the list alive through the loop even if another thread replaces
    // it.
    const auto registered = snapshot();
    for (const auto& provider : *registered) {
        if (provider->canHandle(definition)) return provider;
    }
    return nullptr;
}

Element ViewProviderService::getView(const kestrimo::UVMView& model, const ComponentContext& componentContext) const {
    // The shared pointer keeps the chosen provider alive while it builds, even if setProviders
    // drops it meanwhile.
    if (const auto provider = providerFor(model.definition)) return provider->getView(model, componentContext);
    const auto api = platformAPI();
    if (api && api->logger()) api->logger()->log("No View found for " + model.definition, tessaline::LogLevel::error);
    return Element();
}

}  // namespace ravensel
