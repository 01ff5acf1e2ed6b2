/*
 * Guards one shared provider pointer with a mutex that is held just long enough to copy or swap
 * it, so calls on the provider itself run outside the lock.
 */
#include "Pellimore/Services/BrandingService/BrandingService.h"

#include <cassert>
#include <utility>

namespace pellimore {

tessaline::ServiceIdentifier BrandingService::serviceIdentifier() {
    return tessaline::ServiceIdentifier("BrandingService", 1);
}

BrandingService::BrandingService(std::shared_ptr<BrandingProviding> branding) : branding_(std::move(branding)) {
    assert(branding_ != nullptr);
}

std::shared_ptr<BrandingProviding> BrandingService::branding() const {
    std::lock_guard lock(mutex_);
    return branding_;
}

void BrandingService::setBranding(std::shared_ptr<BrandingProviding> branding) {
    assert(branding != nullptr);
    std::lock_guard lock(mutex_);
    // The old provider ends up in the parameter, which outlives the lock, so its destructor never
    // runs with the mutex held.
    branding_.swap(branding);
}

void BrandingService::configure(std::shared_ptr<tessaline::PlatformAPI>) {}

}  // namespace pellimore
