/*
 * Hands a list of page references to a prefetch service obtained through a manager, and turns the
 * service's stream of reports into one completion. Each request gets its own run object, which the
 * report callbacks and the silence timer share and keep alive. Address reports only record a
 * rejection; the run's state reports end it, as does the timer when reports stop coming. Whichever
 * end comes first answers the caller, and later ones are ignored.
 */
#include "Nolvaren/Classes/Domain/Data/PageRefPrefetcher.h"

#include "Corvessa/Prefetch/PrefetchConfig.h"
#include "Corvessa/Prefetch/PrefetchService.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Skelmira/O11yChildContextProvider.h"
#include "Tessaline/ServiceProvider.h"

#include <atomic>
#include <mutex>

namespace nolvaren {

namespace {

using platform::dispatch::Duration;
using tessaline::LogLevel;
using Errors = PageRefPrefetcher::Errors;

// The run's stored times and the silence check both read this clock, so their difference is a true
// elapsed time.
Duration dispatchUptime() { return platform::dispatch::currentClock().uptime(); }

// The reasons of a rejection as one text; nothing without any.
std::optional<std::string> reasonText(const corvessa::AddressStatus& status) {
    if (!status.reasons || status.reasons->empty()) return std::nullopt;
    std::string text;
    // The separator goes in only once there is text before it: "a" and "b" give "a; b".
    for (const auto& reason : *status.reasons) text += (text.empty() ? "" : "; ") + reason;
    return text;
}

// One run: its completion, whether one of its own page references was rejected and why, and the time of
// its last report, which the silence timer compares against.
class PrefetchRun : public std::enable_shared_from_this<PrefetchRun> {
public:
    PrefetchRun(PageRefPrefetcher::Completion completion, Duration silenceTimeout)
        : completion_(makeCompletion(std::move(completion))), silenceTimeout_(silenceTimeout),
          lastReport_(dispatchUptime().count()) {}

    void finish(Errors error) { completion_(PageRefPrefetcherError(error)); }
    // The first rejection's reasons are the run's.
    void noteRejection(const corvessa::AddressStatus& status) {
        // Rejections are written by address reports and read by finishDone(), which may run on
        // different threads. A rejection does not end the run: the other page references carry on,
        // and the caller hears of it at done.
        std::lock_guard lock(mutex_);
        if (rejected_) return;
        rejected_ = true;
        rejectionReason_ = reasonText(status);
    }
    // Ends a run that reported done: with addressRejected and its reason after a rejection.
    void finishDone() {
        std::optional<PageRefPrefetcherError> error;
        {
            std::lock_guard lock(mutex_);
            if (rejected_) error = PageRefPrefetcherError(Errors::addressRejected, rejectionReason_);
        }
        // Called after the lock is released, so the caller's code never runs while the mutex is
        // held.
        completion_(std::move(error));
    }
    void noteReport() { lastReport_ = dispatchUptime().count(); }

    // Arms the timer that fails the run once it has reported nothing for the silence timeout.
    void armSilenceTimer(Duration delay) {
        // The block owns the run, so a run with a pending timer cannot be dropped before the check
        // takes place.
        platform::dispatch::DispatchQueue::global()->asyncAfter(delay, [run = shared_from_this()] {
            run->checkSilence();
        });
    }

private:
    static platform::dispatch::SharedOnceCallback<void(std::optional<PageRefPrefetcherError>)> makeCompletion(
        PageRefPrefetcher::Completion completion) {
        // The prefetch service is an outside party that may report past the end of a run: later
        // reports are ignored. A run dropped without an end still answers its caller.
        auto fallback = [completion] { completion(PageRefPrefetcherError(Errors::aborted)); };
        // The fallback above took its own copy of the completion, so the original can be moved
        // here.
        return platform::dispatch::OnceCallback<void(std::optional<PageRefPrefetcherError>)>(
                   std::move(completion), std::move(fallback), platform::dispatch::RepeatPolicy::tolerate)
            .share();
    }

    void checkSilence() {
        // A run that has ended lets its timer lapse here, which also releases the timer's hold on
        // the run.
        if (completion_.called()) return;
        const auto silent = dispatchUptime() - Duration(lastReport_.load());
        // Reports only store a time and the timer works out the rest. With a timeout of 30 s and a
        // last report at 12 s, the check at 30 s sees 18 s of silence and waits 12 s more; if
        // nothing has come by 42 s, the run fails.
        if (silent < silenceTimeout_) {
            armSilenceTimer(silenceTimeout_ - silent);
            return;
        }
        NolvarenLogger::log("Prefetch service reported nothing for too long", LogLevel::error);
        finish(Errors::prefetchFailed);
    }

    const platform::dispatch::SharedOnceCallback<void(std::optional<PageRefPrefetcherError>)> completion_;
    const Duration silenceTimeout_;
    // Atomic because reports write it while the timer reads it on a global queue. It holds the
    // duration's bare count, which checkSilence() turns back into a duration.
    std::atomic<Duration::rep> lastReport_;
    std::mutex mutex_;
    bool rejected_ = false;                        // guarded by mutex_
    std::optional<std::string> rejectionReason_;  // guarded by mutex_
};

void handlePrefetchState(PrefetchRun& run, const corvessa::PrefetchStatus& status) {
    // Any state counts as a sign of life, "running" included, so a slow prefetch that keeps
    // reporting is not timed out.
    run.noteReport();
    switch (status.state) {
        // Only done passes on a noted rejection; after an error or a stop the caller gets that
        // outcome instead.
        case corvessa::PrefetchStatusState::error: run.finish(Errors::prefetchFailed); break;
        case corvessa::PrefetchStatusState::done: run.finishDone(); break;
        case corvessa::PrefetchStatusState::stopped: run.finish(Errors::aborted); break;
        case corvessa::PrefetchStatusState::running: break;
    }
    NolvarenLogger::log("Prefetch service is " + corvessa::rawValue(status.state), LogLevel::info);
}

// For log lines only: "nil" marks a missing key, so the line keeps its shape.
std::string entryOrNil(const std::map<std::string, std::string>& values, const std::string& key) {
    auto found = values.find(key);
    return found == values.end() ? "nil" : found->second;
}

void handleAddressStatus(PrefetchRun& run, const corvessa::AddressStatus& status) {
    run.noteReport();
    if (status.state == corvessa::AddressStatusState::rejected) run.noteRejection(status);
    NolvarenLogger::log("Address Status " + corvessa::rawValue(status.state) + " " +
                            entryOrNil(status.address.attributes, "actionName") + "-" +
                            entryOrNil(status.address.state, "recordId") + " ",
                        LogLevel::info);
}

std::string describeContext(const outside::observability::InstrumentationContext& context) {
    return "traceId: " + context.traceId + ", parentActivityId: " + context.parentActivityId.value_or("nil") +
           ", sampled: " + (context.isRootActivitySampled ? "true" : "false");
}

}  // namespace

PageRefPrefetcher::PageRefPrefetcher(std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
                                     std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider,
                                     Duration silenceTimeout)
    : serviceProvider_(std::move(serviceProvider)),
      o11yChildContextProvider_(std::move(o11yChildContextProvider)),
      silenceTimeout_(silenceTimeout) {}

void PageRefPrefetcher::prefetchPageRefs(std::vector<corvessa::PageRef> pageRefs,
                                         const std::optional<std::string>& transactionID,
                                         Completion completionHandler) {
    // Nothing to fetch counts as success, even when no manager is registered. This answer and the
    // missing-manager one reach the caller before the method returns.
    if (pageRefs.empty()) {
        completionHandler(std::nullopt);
        return;
    }
    auto manager = serviceProvider_ ? serviceProvider_->service<gallowin::GallowinRequesting>({"GallowinManager", 1})
                                    : nullptr;
    if (!manager) {
        completionHandler(PageRefPrefetcherError(Errors::missingGallowinRequesting));
        return;
    }
    NolvarenLogger::log("Primer requested pre-fetch service", LogLevel::info);

    std::optional<outside::observability::InstrumentationContext> context;
    auto provider = o11yChildContextProvider_.lock();
    // Tracing is optional: without a transaction id, a live provider or a context for that id, the
    // prefetch goes ahead with no context.
    if (transactionID && provider) {
        if (auto found = provider->context(*transactionID)) {
            NolvarenLogger::log("Primer Context in PageRefPrefetcher = " + describeContext(*found), LogLevel::info);
            context = *found;
        }
    }

    // Made before the request, so if the manager drops the callback unused, the run goes with it
    // and its fallback answers the caller with aborted.
    auto run = std::make_shared<PrefetchRun>(std::move(completionHandler), silenceTimeout_);
    manager->requestPrefetchService([weakSelf = weak_from_this(), run, pageRefs = std::move(pageRefs), context](
                                        std::shared_ptr<corvessa::PrefetchService> service,
                                        platform::foundation::ErrorPtr) mutable {
        // Held weakly while waiting for the service, so a pending request does not keep the
        // prefetcher alive. Once the service arrives, the report callbacks below hold it strongly.
        auto self = weakSelf.lock();
        if (!self) {
            NolvarenLogger::log("self is nil here!", LogLevel::error);
            run->finish(Errors::aborted);
            return;
        }
        if (!service) {
            NolvarenLogger::log("Primer not able to get a pre-fetch service", LogLevel::error);
            run->finish(Errors::missingPrefetchService);
            return;
        }
        // Built once: the line shows the text that the service hands to the worker.
        auto pageRefsText = std::make_shared<const std::string>(corvessa::pageRefsJSONText(pageRefs));
        // The count has to be read here, because the page references are moved away in the last
        // call below.
        NolvarenLogger::log("Primer will now pre-fetch " + *pageRefsText + " count = " +
                                std::to_string(pageRefs.size()),
                            LogLevel::info);
        corvessa::PrefetchConfig config(
            [self, run](const corvessa::PrefetchStatus& status) { handlePrefetchState(*run, status); },
            [self, run](const corvessa::AddressStatus& status) { handleAddressStatus(*run, status); }, 10, context, false);
        // Silence is counted from here, not from the run's creation, so time spent obtaining the
        // service is left out. The timer is armed before the hand-over, so even a service that
        // never reports leads to an answer.
        run->noteReport();
        run->armSilenceTimer(self->silenceTimeout_);
        service->prefetchWithText(std::move(pageRefs), std::move(pageRefsText), std::move(config));
    });
}

}  // namespace nolvaren
