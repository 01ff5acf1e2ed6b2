// The destination primer for quick-action destinations: prefetches the "standard__quickAction" page
// references it is handed, as they are, through its own page-reference prefetcher.
//
// Thread safety: prime() may be called from any thread, also while earlier requests run; the completion
// comes once, on the caller's thread or a thread of the prefetch service.
#pragma once

#include "Almsbury/Interfaces/DestinationPriming.h"
#include "Nolvaren/Export.h"
#include "Platform/Dispatch/DispatchClock.h"

#include <memory>

namespace skelmira {
class O11yChildContextProvider;
}
namespace tessaline {
class ServiceProvider;
}

namespace nolvaren {

class PageRefPrefetcher;

class NOLVAREN_EXPORT VSDKQuickActionPrimer : public almsbury::DestinationPriming {
public:
    // Makes its prefetcher over the registry and, weakly, the context provider.
    VSDKQuickActionPrimer(std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
                          std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider);
    VSDKQuickActionPrimer(const VSDKQuickActionPrimer&) = delete;
    VSDKQuickActionPrimer& operator=(const VSDKQuickActionPrimer&) = delete;

    using DestinationPriming::prime;
    // Succeeds at once for an empty list and when the first destination is a page reference of another
    // type (the rest are not looked at). Otherwise prefetches the destinations that convert to runtime
    // page references and completes with the prefetcher's error (a PageRefPrefetcherError) or success.
    void prime(const std::vector<tessaline::AnyDestination>& destinations,
               const std::optional<std::string>& transactionID, Completion completion) override;

    const std::shared_ptr<PageRefPrefetcher>& pageRefPrefetcher() const { return pageRefPrefetcher_; }

private:
    const std::shared_ptr<PageRefPrefetcher> pageRefPrefetcher_;
};

}  // namespace nolvaren
