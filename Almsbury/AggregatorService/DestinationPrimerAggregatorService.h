// The registry service ("DestinationPrimerAggregatorService", 1) that keeps the registered primers and
// fans every priming request out to all of them at once.
//
// prime(destinations, transactionID, ...) asks each primer registered at that moment, concurrently on the
// shared global queue, waits until every one has finished (a failure cancels nothing), and then completes
// with the error of the first primer to fail, in order of completion, or with success.
//
// Thread safety: every operation may be called from any thread; the primer list is guarded by a mutex
// and requests in flight never block add, remove or other requests.
#pragma once

#include "Almsbury/Export.h"
#include "Almsbury/Interfaces/DestinationPrimerAggregating.h"
#include "Almsbury/Interfaces/DestinationPriming.h"
#include "Tessaline/ServiceIdentifier.h"

#include <memory>
#include <mutex>
#include <vector>

namespace almsbury {

class ALMSBURY_EXPORT DestinationPrimerAggregatorService : public DestinationPrimerAggregating,
                                                           public DestinationPriming {
public:
    DestinationPrimerAggregatorService() = default;
    DestinationPrimerAggregatorService(const DestinationPrimerAggregatorService&) = delete;
    DestinationPrimerAggregatorService& operator=(const DestinationPrimerAggregatorService&) = delete;

    static tessaline::ServiceIdentifier serviceIdentifier() { return {"DestinationPrimerAggregatorService", 1}; }

    // Does nothing: the aggregator needs nothing from the platform.
    void configure(std::shared_ptr<tessaline::PlatformAPI> platformAPI) override;

    void add(std::shared_ptr<DestinationPriming> primer) override;
    void remove(const std::shared_ptr<DestinationPriming>& primer) override;

    // The default of DestinationPriming: completes at once with success and asks no primer.
    using DestinationPriming::prime;

    // Asks every primer registered now to prime `destinations` (with `transactionID`), all at once, and
    // completes once all of them have: with the first failure in completion order, else with success. At
    // once with success when no primer is registered. A primer that throws instead of completing counts
    // as failed with that error; a second completion of the same primer is ignored.
    void prime(const std::vector<tessaline::AnyDestination>& destinations,
               const std::optional<std::string>& transactionID, Completion completion) override;

    // The registered primers, in the order they were added.
    std::vector<std::shared_ptr<DestinationPriming>> aggregators() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<DestinationPriming>> aggregators_;
};

}  // namespace almsbury
