// Hands runtime page references to the web runtime's prefetch service and reduces the run to one
// optional error. The prefetch service is found through the runtime service manager ("GallowinManager",
// version 1), looked up in the registry on every call.
//
// Every run completes exactly once: with nothing when it reports done and none of its page references was
// rejected; with `addressRejected` when it reports done after rejecting one of its own page references (a
// rejection never fails another run), carrying the reasons the first rejection gave, joined by "; ", as
// its reason; with `prefetchFailed` when it reports error or reports nothing for
// the silence timeout (5 minutes unless set); with `aborted` when it reports stopped or the prefetcher was
// released before the service manager answered.
//
// Thread safety: prefetchPageRefs() may be called from any thread, also while earlier runs go on. The
// completion runs on the caller's thread for an empty list and failed lookups, otherwise on a thread of
// the prefetch service (or of the timer that ends a silent run).
// REQUIRES: the prefetcher is owned by a std::shared_ptr.
#pragma once

#include "Corvessa/MHC/PageRef.h"
#include "Nolvaren/Classes/Domain/Data/PageRefPrefetcherError.h"
#include "Nolvaren/Export.h"
#include "Platform/Dispatch/DispatchClock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skelmira {
class O11yChildContextProvider;
}
namespace tessaline {
class ServiceProvider;
}

namespace nolvaren {

class NOLVAREN_EXPORT PageRefPrefetcher : public std::enable_shared_from_this<PageRefPrefetcher> {
public:
    using Errors = PageRefPrefetcherErrors;
    // Nothing for success, else the run's error.
    using Completion = std::function<void(std::optional<PageRefPrefetcherError>)>;

    static constexpr platform::dispatch::Duration kDefaultSilenceTimeout = std::chrono::minutes(5);

    // Keeps the registry and, weakly, the context provider. A run that reports nothing for
    // `silenceTimeout` on the dispatch clock fails.
    PageRefPrefetcher(std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
                      std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider,
                      platform::dispatch::Duration silenceTimeout = kDefaultSilenceTimeout);
    PageRefPrefetcher(const PageRefPrefetcher&) = delete;
    PageRefPrefetcher& operator=(const PageRefPrefetcher&) = delete;

    // Starts one run of `pageRefs`, under the observability context of `transactionID` when the context
    // provider has one. An empty list completes with nothing at once, looking nothing up; a registry
    // without the service manager completes with `missingGallowinRequesting`, without a prefetch service
    // with `missingPrefetchService`. The list is taken whole: a caller that has no more use for it moves it
    // in, so a run of many page references copies none of them.
    void prefetchPageRefs(std::vector<corvessa::PageRef> pageRefs,
                          const std::optional<std::string>& transactionID, Completion completionHandler);

private:
    const std::shared_ptr<tessaline::ServiceProvider> serviceProvider_;
    const std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider_;
    const platform::dispatch::Duration silenceTimeout_;
};

}  // namespace nolvaren
