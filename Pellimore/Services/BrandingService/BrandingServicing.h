// The registry interface of the branding service: the branding provider of the embedding application,
// read by whoever brands chrome. Found under BrandingService::serviceIdentifier().
//
// Thread safety: as the implementation states.
#pragma once

#include "Pellimore/Export.h"
#include "Pellimore/Services/BrandingService/BrandingProviding.h"
#include "Tessaline/Service.h"

#include <memory>

namespace pellimore {

class PELLIMORE_EXPORT BrandingServicing : public tessaline::Service {
public:
    // The provider held now; never empty.
    virtual std::shared_ptr<BrandingProviding> branding() const = 0;
    // Replaces the provider; readers that already took the old one keep it.
    // REQUIRES: `branding` is not empty.
    virtual void setBranding(std::shared_ptr<BrandingProviding> branding) = 0;
};

}  // namespace pellimore
