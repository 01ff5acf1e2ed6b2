// The platform API that also carries the primer registry: a primer provider and a priming service, each
// possibly absent. Components use them only when the platform API they were given is a BetaPlatformAPI.
//
// Thread safety: immutable, so it may be shared and read from any thread.
#pragma once

#include "Ivrendale/Export.h"
#include "Tessaline/PlatformAPI.h"

#include <memory>

namespace ivrendale {

class PrimerProvider;
class PrimingService;

class IVRENDALE_EXPORT BetaPlatformAPI : public tessaline::PlatformAPI {
public:
    // Every argument is given explicitly; pass an empty pointer for a capability the host does not offer.
    BetaPlatformAPI(tessaline::User user, std::shared_ptr<tessaline::Navigation> navigation,
                    std::shared_ptr<tessaline::Network> network, std::shared_ptr<tessaline::Cache> cache,
                    std::shared_ptr<tessaline::Instrumentation> instrumentation,
                    std::shared_ptr<tessaline::Eventing> eventing, std::shared_ptr<tessaline::Logger> logger,
                    std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
                    std::shared_ptr<PrimerProvider> primerProvider, std::shared_ptr<PrimingService> primingService);
    ~BetaPlatformAPI() override;

    const std::shared_ptr<PrimerProvider>& primerProvider() const { return primerProvider_; }
    const std::shared_ptr<PrimingService>& primingService() const { return primingService_; }

private:
    const std::shared_ptr<PrimerProvider> primerProvider_;
    const std::shared_ptr<PrimingService> primingService_;
};

}  // namespace ivrendale
