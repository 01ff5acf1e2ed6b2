/*
 * Turns a priming request for records into quick-action page references, prefetches them, reports
 * one final status and logs an event. Each request becomes a shared job that moves to the main
 * queue, where two branches start: a layout fetch that only starts loading icons, and a
 * quick-action fetch, or its cached answer, that leads to the prefetch. A started branch enters
 * the job's dispatch group, and the group's notification makes the final report. A branch must
 * therefore leave the group once for its enter, on failures too; a missed leave means the caller
 * gets no Success or Error.
 */
#include "Nolvaren/Classes/Domain/Data/VSDKRecordPrimer.h"

#include "Ivrendale/PrimingService.h"
#include "Ivrendale/RecordParams.h"
#include "Nolvaren/Classes/Domain/Data/PageRefPrefetcher.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Orvessel/Classes/OrvesselProviding.h"
#include "Outside/Observability/SchemaData.h"
#include "Pellimore/Services/QuickActionService/QuickActionServicing.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"
#include "Skelmira/O11yCustomSchemaRequesting.h"
#include "Skelmira/QuillomarData.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/Record.h"
#include "Tessaline/ServiceProvider.h"

#include <google/protobuf/message.h>

#include <cmath>
#include <string_view>
#include <unordered_set>

namespace nolvaren {

using platform::foundation::Result;
using tessaline::LogLevel;
using QuickActionsByType = VSDKRecordPrimer::QuickActionsByType;

// One priming request on its way: what it primes, what it has built and the error it ends with. Touched
// on the main queue only, but for the prefetch's completion, which stores the error on the prefetch
// service's thread before it leaves the group; the group's notification brings it to the main queue.
struct RecordPrimingJob {
    std::shared_ptr<const ivrendale::RecordParams> params;
    std::optional<std::string> transactionID;
    ivrendale::Primeable::Callback callback;
    std::int64_t startTime = 0;
    std::vector<std::string> objectTypes;
    std::size_t pageRefCount = 0;
    // Empty means success. Only the quick-action branch writes it; a failed layout fetch leaves it
    // alone.
    std::optional<PageRefPrefetcherError> error;
    platform::dispatch::DispatchGroup group;
};

namespace {

// On the main thread the block runs before this returns; from other threads it is queued.
void onMainQueue(std::function<void()> block) {
    if (platform::dispatch::MainQueue::isMainThread())
        block();
    else
        platform::dispatch::DispatchQueue::main()->async(std::move(block));
}

void reportStatus(const RecordPrimingJob& job, ivrendale::PrimingStatus status) {
    if (job.callback) job.callback(status);
}

std::string describeObjectTypes(const std::vector<std::string>& objectTypes) {
    return platform::foundation::JSON(objectTypes).dump();
}

// One action of any object type whose name ends in ".view" is enough, so {A: [A.create], B:
// [B.view]} passes. An empty map gives false.
bool hasAnyViewAction(const QuickActionsByType& quickActions) {
    for (const auto& [type, actions] : quickActions)
        for (const auto& action : actions)
            if (action.actionName().ends_with(".view")) return true;
    return false;
}

// A type the service answered nothing for has no key here, so it counts as not held and is fetched
// again next time. An empty type list counts as held.
bool cacheHoldsTypes(const QuickActionsByType& cached, const std::vector<std::string>& objectTypes) {
    for (const auto& type : objectTypes)
        if (!cached.contains(type)) return false;
    return true;
}

// The entry's record ids without repeats, in the order they first appear.
std::vector<const std::string*> distinctRecordIds(const ivrendale::RecordPrimingEntry& entry) {
    // The pointers refer to the entry's own strings, which saves copies but ties the result to the
    // entry's lifetime.
    std::vector<const std::string*> ids;
    ids.reserve(entry.recordIds().size());
    std::unordered_set<std::string_view> seen;
    seen.reserve(entry.recordIds().size());
    for (const auto& recordId : entry.recordIds())
        if (seen.insert(recordId).second) ids.push_back(&recordId);
    return ids;
}

// One page reference per record and quick action of its object type; a create action gives one page
// reference for the type, without a record id.
std::vector<corvessa::PageRef> quickActionPageRefs(const ivrendale::RecordParams& params,
                                            const QuickActionsByType& quickActions) {
    // Only a size to reserve, not the exact number: ids x, y, x with one create and one view
    // action count 2 * 3 = 6, but yield one reference for the create action and two for the
    // distinct ids, 3 in all.
    std::size_t count = 0;
    for (const auto& entry : params.primingEntries())
        if (auto actions = quickActions.find(entry->objectType()); actions != quickActions.end())
            count += actions->second.size() * entry->recordIds().size();
    std::vector<corvessa::PageRef> pageRefs;
    pageRefs.reserve(count);
    for (const auto& entry : params.primingEntries()) {
        auto actions = quickActions.find(entry->objectType());
        if (actions == quickActions.end()) continue;
        const auto recordIds = distinctRecordIds(*entry);
        for (const auto& action : actions->second) {
            const std::map<std::string, std::string> attributes{{"actionName", action.actionName()}};
            if (action.actionName().ends_with(".create")) {
                pageRefs.push_back({"standard__quickAction", attributes, {{"objectApiName", entry->objectType()}}});
                continue;
            }
            for (const auto* recordId : recordIds)
                pageRefs.push_back({"standard__quickAction", attributes,
                                    {{"recordId", *recordId}, {"objectApiName", entry->objectType()}}});
        }
    }
    return pageRefs;
}

// The map sorts by type name, so a separate list keeps the order of first appearance: records B/1,
// A/1, B/2 become the entries B [1, 2] and A [1]. Repeated ids stay in until the page references
// are built.
std::shared_ptr<const ivrendale::RecordParams> recordParamsOf(const std::vector<tessaline::AnyDestination>& destinations) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> idsByType;
    for (const auto& destination : destinations) {
        const auto* record = destination.as<tessaline::Record>();
        if (!record || !record->type()) continue;
        auto& ids = idsByType[*record->type()];
        // An empty id list means the type is new, as each pass adds an id right after this test.
        if (ids.empty()) order.push_back(*record->type());
        ids.push_back(record->id());
    }
    if (order.empty()) return nullptr;
    std::vector<std::shared_ptr<const ivrendale::RecordPrimingEntry>> entries;
    for (const auto& type : order)
        entries.push_back(std::make_shared<const ivrendale::RecordPrimingEntry>(type, idsByType[type]));
    return std::make_shared<const ivrendale::RecordParams>(std::move(entries));
}

}  // namespace

// What the priming service holds: it holds its primers strongly, so it gets this stand-in, which holds
// the primer weakly and lets the primer go when its owners do.
class VSDKRecordPrimer::Registration : public ivrendale::Primeable {
public:
    explicit Registration(std::weak_ptr<VSDKRecordPrimer> primer) : primer_(std::move(primer)) {}

    void prime(std::shared_ptr<const ivrendale::PrimingParams> params, Callback callback) override {
        prime(std::move(params), std::nullopt, std::move(callback));
    }
    void prime(std::shared_ptr<const ivrendale::PrimingParams> params, std::optional<std::string> transactionID,
               Callback callback) override {
        // The lock keeps the primer alive during the call. Once the primer is gone, the request
        // still ends, with an aborted error on the calling thread.
        if (auto primer = primer_.lock()) {
            primer->prime(std::move(params), std::move(transactionID), std::move(callback));
        } else if (callback) {
            callback(ivrendale::PrimingStatus::Error{
                platform::foundation::makeError(PageRefPrefetcherError(PageRefPrefetcherErrors::aborted))});
        }
    }

private:
    const std::weak_ptr<VSDKRecordPrimer> primer_;
};

// Construction takes two steps because the registration needs a weak pointer to the primer, which
// exists only once a shared pointer owns it.
std::shared_ptr<VSDKRecordPrimer> VSDKRecordPrimer::make(
    std::shared_ptr<ivrendale::PrimingService> primingService, std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
    std::shared_ptr<pellimore::QuickActionServicing> qaFetcher, std::shared_ptr<tessaline::Instrumentation> instrumentation,
    std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider) {
    std::shared_ptr<VSDKRecordPrimer> primer(new VSDKRecordPrimer(std::move(primingService), std::move(serviceProvider),
                                                                  std::move(qaFetcher), std::move(instrumentation),
                                                                  std::move(o11yChildContextProvider)));
    primer->registration_ = std::make_shared<Registration>(primer);
    if (primer->primingService_) primer->primingService_->registerPrimer(primer->registration_);
    return primer;
}

// Members are initialized in the order of their declaration, and the prefetcher relies on it: it
// takes serviceProvider_ after that is set, and copies o11yChildContextProvider before the next
// member moves from it. Declaring the prefetcher earlier or later would break one or the other.
VSDKRecordPrimer::VSDKRecordPrimer(std::shared_ptr<ivrendale::PrimingService> primingService,
                                   std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
                                   std::shared_ptr<pellimore::QuickActionServicing> qaFetcher,
                                   std::shared_ptr<tessaline::Instrumentation> instrumentation,
                                   std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider)
    : primingService_(std::move(primingService)),
      serviceProvider_(std::move(serviceProvider)),
      fetcher_(std::move(qaFetcher)),
      pageRefPrefetcher_(std::make_shared<PageRefPrefetcher>(serviceProvider_, o11yChildContextProvider)),
      o11yChildContextProvider_(std::move(o11yChildContextProvider)),
      instrumentation_(std::move(instrumentation)) {}

VSDKRecordPrimer::~VSDKRecordPrimer() {
    if (primingService_ && registration_) primingService_->unregisterPrimer(registration_);
}

void VSDKRecordPrimer::prime(const std::vector<tessaline::AnyDestination>& destinations,
                             const std::optional<std::string>& transactionID, Completion completion) {
    auto params = recordParamsOf(destinations);
    if (!params) {
        completion(Result<void>::success());
        return;
    }
    prime(params, transactionID,
          [completion = std::move(completion)](const ivrendale::PrimingStatus& status) {
              // Progress matches neither test, so the completion runs for the final status only.
              if (status.as<ivrendale::PrimingStatus::Success>()) completion(Result<void>::success());
              if (const auto* failure = status.as<ivrendale::PrimingStatus::Error>())
                  completion(Result<void>::failure(failure->error));
          });
}

void VSDKRecordPrimer::prime(std::shared_ptr<const ivrendale::PrimingParams> params, Callback callback) {
    prime(std::move(params), std::nullopt, std::move(callback));
}

void VSDKRecordPrimer::prime(std::shared_ptr<const ivrendale::PrimingParams> params,
                             std::optional<std::string> transactionID, Callback callback) {
    if (callback) callback(ivrendale::PrimingStatus::Progress{0.0F});
    // The cast also gives null for null params, so those end in Success as well.
    auto recordParams = std::dynamic_pointer_cast<const ivrendale::RecordParams>(params);
    if (!recordParams) {
        if (callback) callback(ivrendale::PrimingStatus::Success{});
        return;
    }
    auto job = std::make_shared<RecordPrimingJob>();
    job->params = std::move(recordParams);
    job->transactionID = std::move(transactionID);
    job->callback = std::move(callback);
    // The block holds the primer strongly, so the primer survives the wait for the main queue.
    // This needs a primer owned by a shared pointer, as make() returns.
    onMainQueue([self = shared_from_this(), job] { self->primeOnMain(job); });
}

void VSDKRecordPrimer::primeOnMain(const std::shared_ptr<RecordPrimingJob>& job) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The cache only ever serves the latest transaction.
    if (job->transactionID && !quickActionsCache_.contains(*job->transactionID)) {
        // Drops the icon markers too, so the layout icons are asked for again under the new
        // transaction.
        quickActionsCache_.clear();
        // Inserts an empty entry. requestQuickActions() copies it, and stores the fetched actions
        // only when it had an entry to copy; without this line nothing would be cached for the
        // transaction.
        quickActionsCache_[*job->transactionID];
    }
    job->startTime = static_cast<std::int64_t>(
        std::llround(platform::dispatch::currentClock().now().millisecondsSince1970()));
    for (const auto& entry : job->params->primingEntries()) job->objectTypes.push_back(entry->objectType());
    requestLayoutIcons(job);
    requestQuickActions(job);
    // Set up after the branches have entered the group, since an empty group could notify too
    // early. The block keeps the primer and the job alive until the report.
    job->group.notify(platform::dispatch::DispatchQueue::main(), [self = shared_from_this(), job] { self->finish(job); });
}

// Asks for the layout quick actions and starts loading their icons without touching the outcome of
// the job, though the final report waits for the layout answer. The images themselves are not
// waited for.
void VSDKRecordPrimer::requestLayoutIcons(const std::shared_ptr<RecordPrimingJob>& job) {
    // The marker is the transaction id, or "Default" without one, then the types and a suffix:
    // transaction t1 with types A and B gives "t1AB-MasterLayout". The order of the types counts,
    // so B before A makes another marker.
    std::string markerKey = job->transactionID.value_or("Default");
    for (const auto& type : job->objectTypes) markerKey += type;
    markerKey += "-MasterLayout";
    // Returns before entering the group, so there is nothing to leave.
    if (quickActionsCache_.contains(markerKey)) return;
    auto icons = serviceProvider_ ? serviceProvider_->service<orvessel::OrvesselProviding>({"Orvessel", 1}) : nullptr;
    job->group.enter();
    fetcher_->fetchQuickActions(
        job->objectTypes, pellimore::QuickActionRequestType::MasterLayout, false,
        [weakSelf = weak_from_this(), job, icons, markerKey](Result<pellimore::QuickActionFetchResult> answer) {
            onMainQueue([weakSelf, job, icons, markerKey, answer = std::move(answer)] {
                if (answer.isSuccess() && icons)
                    for (const auto& [type, actions] : answer.value().quickActions)
                        for (const auto& action : actions)
                            if (auto url = action.attributes().find("imageURL");
                                url != action.attributes().end() && url->is_string())
                                icons->fetchImageBy(url->get<std::string>(), [](orvessel::IconResponse) {});
                // Inserts the empty marker, after a failed answer too.
                if (auto self = weakSelf.lock()) self->quickActionsCache_[markerKey];
                job->group.leave();
            });
        });
}

// Gets the quick actions from the cache or the service and passes them to handleQuickActions(),
// which takes over the duty to leave the group entered here.
void VSDKRecordPrimer::requestQuickActions(const std::shared_ptr<RecordPrimingJob>& job) {
    job->group.enter();
    // A copy, since another transaction may clear the cache while the fetch is under way.
    std::optional<QuickActionsByType> cached;
    if (job->transactionID)
        if (auto found = quickActionsCache_.find(*job->transactionID); found != quickActionsCache_.end())
            cached = found->second;
    // All or nothing: with only A cached, a request for A and B fetches both.
    if (cached && cacheHoldsTypes(*cached, job->objectTypes)) {
        handleQuickActions(job, Result<pellimore::QuickActionFetchResult>::success({false, std::move(*cached)}));
        return;
    }
    fetcher_->fetchQuickActions(
        job->objectTypes, pellimore::QuickActionRequestType::All, false,
        [weakSelf = weak_from_this(), job, cached](Result<pellimore::QuickActionFetchResult> answer) {
            onMainQueue([weakSelf, job, cached, answer = std::move(answer)] {
                auto self = weakSelf.lock();
                if (!self) {
                    job->error = PageRefPrefetcherError(PageRefPrefetcherErrors::aborted);
                    job->group.leave();
                    return;
                }
                // Requests without a transaction id have no cached map, so their answers are not
                // stored.
                if (answer.isSuccess() && cached && job->transactionID) {
                    auto merged = *cached;
                    // Fresh actions replace the copied ones of the same type; the other copied
                    // types stay.
                    for (const auto& [type, actions] : answer.value().quickActions) merged[type] = actions;
                    self->quickActionsCache_[*job->transactionID] = std::move(merged);
                }
                self->handleQuickActions(job, answer);
            });
        });
}

// Runs on the main queue with the group entered for this branch, and leaves it once on each path:
// directly after an error, otherwise in the prefetch's completion.
void VSDKRecordPrimer::handleQuickActions(const std::shared_ptr<RecordPrimingJob>& job,
                                          const Result<pellimore::QuickActionFetchResult>& answer) {
    if (!answer.isSuccess()) {
        NolvarenLogger::log("Primer failed to fetch Quick Actions for object types: " + describeObjectTypes(job->objectTypes) +
                                ", error: " + (answer.error() ? answer.error()->description() : std::string("nil")),
                            LogLevel::info);
        job->error = PageRefPrefetcherError(PageRefPrefetcherErrors::fetchQuickActionsFailed);
        job->group.leave();
        return;
    }
    const auto& quickActions = answer.value().quickActions;
    // Without a view action nothing is prefetched, not even for the other actions, and the 0.3
    // progress is not reported.
    if (!hasAnyViewAction(quickActions)) {
        job->error = PageRefPrefetcherError(PageRefPrefetcherErrors::missingViewAction);
        job->group.leave();
        return;
    }
    reportStatus(*job, ivrendale::PrimingStatus::Progress{0.3F});
    NolvarenLogger::log("Primer fetched " + std::to_string(quickActions.size()) +
                            " Quick Actions for object types: " + describeObjectTypes(job->objectTypes),
                        LogLevel::info);
    auto pageRefs = quickActionPageRefs(*job->params, quickActions);
    // Counted before the list is moved away, for the logged event. It stays 0 when the job fails
    // earlier.
    job->pageRefCount = pageRefs.size();
    // The completion comes on a thread of the prefetch service: it only stores the error and leaves the
    // group, whose notification brings the report to the main queue.
    pageRefPrefetcher_->prefetchPageRefs(std::move(pageRefs), job->transactionID,
                                         [job](std::optional<PageRefPrefetcherError> error) {
                                             // The store must come before the leave, which lets
                                             // finish() read the error on the main queue.
                                             job->error = std::move(error);
                                             job->group.leave();
                                         });
}

// Runs once the entered branches have left the group, so the error is final by now. The caller
// hears the outcome before the event is logged.
void VSDKRecordPrimer::finish(const std::shared_ptr<RecordPrimingJob>& job) {
    if (job->error)
        reportStatus(*job, ivrendale::PrimingStatus::Error{platform::foundation::makeError(*job->error)});
    else
        reportStatus(*job, ivrendale::PrimingStatus::Success{});
    logPrimingEvent(*job);
}

void VSDKRecordPrimer::logPrimingEvent(const RecordPrimingJob& job) {
    auto schema = serviceProvider_ ? serviceProvider_->service<skelmira::O11yCustomSchemaRequesting>(
                                         {"O11yCustomSchemaService", 1})
                                   : nullptr;
    if (!schema) return;
    const auto& entries = job.params->primingEntries();
    const auto totalRecords = entries.empty() ? 0U : static_cast<std::uint32_t>(entries.front()->recordIds().size());
    // The success flag and the error text both come from job.error; the text is its reason, or the
    // case's name without one.
    auto message = schema->primingStatusSchema(
        skelmira::O11yErrorSchema(!job.error, job.error ? std::optional(job.error->description()) : std::nullopt), false,
        false, job.objectTypes, totalRecords, 0, static_cast<std::uint32_t>(job.pageRefCount), 0);
    tessaline::InstrumentationEvent event(
        "Destination Priming",
        platform::foundation::JSON{{skelmira::QuillomarData, outside::observability::schemaDataJSON(*message)}},
        tessaline::InstrumentationEvent::SchemaType::perf, std::nullopt,
        tessaline::InstrumentationEvent::PerfTime(job.startTime, std::nullopt),
        tessaline::InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt), std::nullopt,
        std::nullopt);
    if (instrumentation_) instrumentation_->logEvent(event, job.transactionID);
}

}  // namespace nolvaren
