// The offline plugin's router: claims the offline home page reference and answers with a home
// destination built anew, so whatever attributes, state, org or original the routed one carried are
// dropped.
//
// Thread safety: main thread, where the app shell routes.
#pragma once

#include "Quintarel/Export.h"
#include "Tessaline/PluginRouter.h"

#include <memory>

namespace tessaline {
class PlatformAPI;
}

namespace quintarel {

class QUINTAREL_EXPORT QuintarelPluginRouter final : public tessaline::PluginRouter {
public:
    explicit QuintarelPluginRouter(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    // True exactly for a page-reference destination of type "native__packletHome".
    bool canRoute(const tessaline::Destination& destination) override;
    // {"type": "native__packletHome", "attributes": {}, "state": {}} for a destination canRoute claims;
    // nothing otherwise.
    tessaline::AnyDestination route(const tessaline::Destination& destination) override;

    const std::shared_ptr<tessaline::PlatformAPI>& platformAPI() const { return platformAPI_; }

private:
    const std::shared_ptr<tessaline::PlatformAPI> platformAPI_;
};

}  // namespace quintarel
