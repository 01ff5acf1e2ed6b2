/*
 * Matches destinations by page type alone and answers a match with a freshly built home
 * destination, reading nothing else from the routed one.
 */
#include "Quintarel/Classes/Plugin/QuintarelPluginRouter.h"

#include "Quintarel/Classes/Domain/Models/UEMPageReferenceUtils.h"
#include "Tessaline/PageReferenceDestination.h"

namespace quintarel {

QuintarelPluginRouter::QuintarelPluginRouter(std::shared_ptr<tessaline::PlatformAPI> platformAPI)
    : platformAPI_(std::move(platformAPI)) {}

bool QuintarelPluginRouter::canRoute(const tessaline::Destination& destination) {
    const auto* page = dynamic_cast<const tessaline::PageReferenceDestination*>(&destination);
    return page && page->pageReference().type() == PackletPageRefTypes::home;
}

tessaline::AnyDestination QuintarelPluginRouter::route(const tessaline::Destination& destination) {
    // The claim is tested again, so `route` may be called without `canRoute` first and then gives
    // an empty destination.
    if (!canRoute(destination)) return {};
    return UEMPageReferenceUtils(platformAPI_).quintarelPageReferenceDestination();
}

}  // namespace quintarel
