// The destination primer for records: turns the record destinations of a priming request into the
// quick-action page references of those records (one per record and quick action of the record's object
// type; one per object type for a create action) and prefetches them through its own page-reference
// prefetcher. On the way it asks the icon service ("Orvessel", 1) for the icons of the object types'
// layout quick actions, once per transaction, and at the end it logs the "Destination Priming" event when
// the custom-schema service is registered. It is also a primer of the platform's priming service, with
// which it stays registered until it is released.
//
// The quick actions fetched during one transaction are kept and serve the later requests of the same
// transaction; a request under another transaction id empties that cache first.
//
// Thread safety: prime() may be called from any thread. The priming itself, the cache and the reports
// (Progress(0.3), Success, Error) run on the main queue; Progress(0.0) comes on the caller's thread.
// Every request reports exactly one Success or Error (a PageRefPrefetcherError).
#pragma once

#include "Almsbury/Interfaces/DestinationPriming.h"
#include "Ivrendale/Primeable.h"
#include "Nolvaren/Export.h"
#include "Tessaline/QuickAction.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ivrendale {
class PrimingService;
class RecordParams;
}  // namespace ivrendale
namespace pellimore {
class QuickActionServicing;
struct QuickActionFetchResult;
}  // namespace pellimore
namespace platform::foundation {
template <class T>
class Result;
}
namespace skelmira {
class O11yChildContextProvider;
}
namespace tessaline {
class Instrumentation;
class ServiceProvider;
}  // namespace tessaline

namespace nolvaren {

class PageRefPrefetcher;
struct RecordPrimingJob;

class NOLVAREN_EXPORT VSDKRecordPrimer : public almsbury::DestinationPriming,
                                         public ivrendale::Primeable,
                                         public std::enable_shared_from_this<VSDKRecordPrimer> {
public:
    // Quick actions by object type.
    using QuickActionsByType = std::map<std::string, std::vector<tessaline::QuickAction>>;

    // Makes the primer and its prefetcher and registers the primer with `primingService` (when given).
    // REQUIRES: `qaFetcher` is not null.
    static std::shared_ptr<VSDKRecordPrimer> make(
        std::shared_ptr<ivrendale::PrimingService> primingService,
        std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
        std::shared_ptr<pellimore::QuickActionServicing> qaFetcher,
        std::shared_ptr<tessaline::Instrumentation> instrumentation,
        std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider);
    // Unregisters the primer from the priming service.
    ~VSDKRecordPrimer() override;
    VSDKRecordPrimer(const VSDKRecordPrimer&) = delete;
    VSDKRecordPrimer& operator=(const VSDKRecordPrimer&) = delete;

    using DestinationPriming::prime;
    // Primes the `Record` destinations of the list (records without an object type are left out), grouped
    // by object type in order of first appearance. Succeeds at once when there are none.
    void prime(const std::vector<tessaline::AnyDestination>& destinations,
               const std::optional<std::string>& transactionID, Completion completion) override;

    // The same as prime(params, nothing, callback).
    void prime(std::shared_ptr<const ivrendale::PrimingParams> params, Callback callback) override;
    // Reports Progress(0.0) at once; parameters other than RecordParams then report Success. Otherwise
    // Progress(0.3) once the quick actions are in, then Success or Error.
    void prime(std::shared_ptr<const ivrendale::PrimingParams> params, std::optional<std::string> transactionID,
               Callback callback) override;

    const std::shared_ptr<PageRefPrefetcher>& pageRefPrefetcher() const { return pageRefPrefetcher_; }

private:
    class Registration;

    VSDKRecordPrimer(std::shared_ptr<ivrendale::PrimingService> primingService,
                     std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
                     std::shared_ptr<pellimore::QuickActionServicing> qaFetcher,
                     std::shared_ptr<tessaline::Instrumentation> instrumentation,
                     std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider);

    void primeOnMain(const std::shared_ptr<RecordPrimingJob>& job);
    void requestLayoutIcons(const std::shared_ptr<RecordPrimingJob>& job);
    void requestQuickActions(const std::shared_ptr<RecordPrimingJob>& job);
    void handleQuickActions(const std::shared_ptr<RecordPrimingJob>& job,
                            const platform::foundation::Result<pellimore::QuickActionFetchResult>& answer);
    void finish(const std::shared_ptr<RecordPrimingJob>& job);
    void logPrimingEvent(const RecordPrimingJob& job);

    const std::shared_ptr<ivrendale::PrimingService> primingService_;
    const std::shared_ptr<tessaline::ServiceProvider> serviceProvider_;
    const std::shared_ptr<pellimore::QuickActionServicing> fetcher_;
    const std::shared_ptr<PageRefPrefetcher> pageRefPrefetcher_;
    const std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider_;
    const std::shared_ptr<tessaline::Instrumentation> instrumentation_;
    std::shared_ptr<Registration> registration_;
    // Main queue only: quick actions by transaction id, and the empty marker entries of layout icons
    // already requested.
    std::map<std::string, QuickActionsByType> quickActionsCache_;
};

}  // namespace nolvaren
