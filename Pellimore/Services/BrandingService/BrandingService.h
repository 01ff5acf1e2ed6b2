// The registry service "BrandingService" (version 1): holds the embedding application's branding
// provider until it is replaced. The system never registers one itself; every user treats a missing
// service as "no branding".
//
// Thread safety: every operation may be called from any thread; the provider may be replaced while other
// threads read it (the registry hands the service out while the host still sets it up).
#pragma once

#include "Pellimore/Export.h"
#include "Pellimore/Services/BrandingService/BrandingServicing.h"
#include "Tessaline/ServiceIdentifier.h"

#include <memory>
#include <mutex>

namespace pellimore {

class PELLIMORE_EXPORT BrandingService : public BrandingServicing {
public:
    // ("BrandingService", 1).
    static tessaline::ServiceIdentifier serviceIdentifier();

    // REQUIRES: `branding` is not empty.
    explicit BrandingService(std::shared_ptr<BrandingProviding> branding);
    BrandingService(const BrandingService&) = delete;
    BrandingService& operator=(const BrandingService&) = delete;

    std::shared_ptr<BrandingProviding> branding() const override;
    void setBranding(std::shared_ptr<BrandingProviding> branding) override;
    // Does nothing: the service needs no capability of the platform API.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<BrandingProviding> branding_;
};

}  // namespace pellimore
