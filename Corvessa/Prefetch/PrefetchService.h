// Primes page references for offline use in the runtime's worker.
//
// A request with an empty list starts nothing and gives no id. Otherwise the service gives the request's
// id, or none when the worker offers no prefetch function; a request made before the worker is ready is
// recorded and runs once the worker is bound. The run reports through the configuration's handlers, on
// the service's own serial queue and in order: the run's states and one address status per processed
// page reference. Every request that got an id ends in exactly one of the states done, error or
// stopped; nothing is reported for it afterwards.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Corvessa/MHC/PageRef.h"
#include "Corvessa/Prefetch/PrefetchConfig.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvessa {

class PrefetchService {
public:
    virtual ~PrefetchService() = default;

    // The three-argument form without an extra locale.
    virtual std::optional<std::string> prefetch(const std::vector<PageRef>& pageRefs, PrefetchConfig config) {
        return prefetch(pageRefs, std::move(config), std::nullopt);
    }
    // Starts one run, also fetching the label modules of `additionalLocale` when given.
    virtual std::optional<std::string> prefetch(const std::vector<PageRef>& pageRefs, PrefetchConfig config,
                                                const std::optional<Locale>& additionalLocale) = 0;
    // The two-argument run of `pageRefs`, whose JSON text the caller has built already (it logs it) and hands
    // on, with the list whole, so that the service builds and copies neither again. The default runs the
    // two-argument form.
    // REQUIRES: `pageRefsText` holds pageRefsJSONText(pageRefs).
    virtual std::optional<std::string> prefetchWithText(std::vector<PageRef> pageRefs,
                                                        std::shared_ptr<const std::string> /*pageRefsText*/,
                                                        PrefetchConfig config) {
        return prefetch(pageRefs, std::move(config));
    }
    // Stops the request: it ends in `stopped` ("Prefetch cancelled") unless it has already ended. An unknown
    // id does nothing.
    virtual void cancel(const std::string& requestId) = 0;
};

}  // namespace corvessa
