/*
 * Turns a list of destinations into one enqueue on a shared priming session, and the session's
 * reports back into one completion per request. A request is reduced to its record ids, and a
 * tally of them joins the session's router before the session is asked for, so that no report can
 * come too early to be counted. Reports pass through the router to each unfinished tally, which
 * ends its request. Locks are taken in the order sessions, router, tally, and completions run with
 * none of them held, so a completion may prime again.
 */
#include "TestSupport/Priming/WorkerDestinationPrimer.h"

#include "Dastrel/Sources/Priming/PrimingError.h"
#include "Dastrel/Sources/Priming/PrimingEventHandler.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Tessaline/Record.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace testsupport {

// Named, not anonymous: the primer's session slot holds a router.
namespace destination_priming {

using platform::foundation::ErrorPtr;
using platform::foundation::Result;
using Done = platform::dispatch::SharedOnceCallback<void(Result<void>)>;
using SessionResult = Result<std::shared_ptr<dastrel::PrimingSession>>;

// One request's ids: strikes off those the session reports and completes the request when none is left,
// or at once on an error that names no record. Ids of other requests change nothing; neither do reports
// after the completion.
class PrimingTally {
public:
    // `waiting` must not be empty: a report completes the request only by striking off an id, so
    // `prime` answers requests without ids itself.
    PrimingTally(std::set<std::string> waiting, Done done) : waiting_(std::move(waiting)), done_(std::move(done)) {}

    void onPrimed(const std::vector<std::string>& ids) { strike(ids, nullptr); }
    void onError(const dastrel::PrimingError& error) {
        auto failure = platform::foundation::makeError(error);
        if (error.ids.empty()) return finish(Result<void>::failure(failure));
        strike(error.ids, failure);
    }
    void finish(Result<void> outcome) {
        {
            // A nameless error and the last strike can get here on two threads: the first to set
            // the flag calls `done_`, outside the lock.
            std::lock_guard lock(mutex_);
            if (finished_) return;
            finished_ = true;
        }
        done_(std::move(outcome));
    }
    bool isFinished() const {
        std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    void strike(const std::vector<std::string>& ids, ErrorPtr failure) {
        std::unique_lock lock(mutex_);
        std::size_t struck = 0;
        for (const auto& id : ids) struck += waiting_.erase(id);
        // Stops here for ids of other requests, so their failure is not recorded, and for ids
        // already struck off, so a repeated report cannot finish twice.
        if (struck == 0) return;
        // With a and b waiting, an error naming a is kept while b is left; b primed then empties
        // the set, and the request fails with a's error.
        if (failure && !firstFailure_) firstFailure_ = std::move(failure);
        if (!waiting_.empty()) return;
        auto outcome = firstFailure_ ? Result<void>::failure(firstFailure_) : Result<void>::success();
        // `finish` locks the same mutex, which is not recursive.
        lock.unlock();
        finish(std::move(outcome));
    }

    mutable std::mutex mutex_;
    std::set<std::string> waiting_;
    ErrorPtr firstFailure_;
    bool finished_ = false;
    Done done_;
};

// The event handler of one session: hands each report to every request still waiting.
class ReportRouter : public dastrel::PrimingEventHandler {
public:
    void add(std::shared_ptr<PrimingTally> tally) {
        std::lock_guard lock(mutex_);
        tallies_.push_back(std::move(tally));
    }
    void onPrimed(const std::vector<std::string>& ids) override {
        for (const auto& tally : waiting()) tally->onPrimed(ids);
    }
    void onError(const dastrel::PrimingError& error) override {
        for (const auto& tally : waiting()) tally->onError(error);
    }

private:
    // Returns a copy, so that tallies are called without the router's lock and a completion can
    // add a new one. Finished tallies leave at the next report, not when they complete.
    std::vector<std::shared_ptr<PrimingTally>> waiting() {
        std::lock_guard lock(mutex_);
        std::erase_if(tallies_, [](const auto& tally) { return tally->isFinished(); });
        return tallies_;
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<PrimingTally>> tallies_;
};

dastrel::PrimingRequest requestOf(const std::vector<tessaline::AnyDestination>& destinations) {
    dastrel::PrimingRequest request;
    for (const auto& destination : destinations) {
        const auto record = destination.as<tessaline::Record>();
        if (record && record->type()) request[*record->type()].ids.push_back(record->id());
    }
    return request;
}

// Compares ownership, not addresses: two pointers share an owner when neither orders before the
// other. An expired `kept` matches nothing.
bool isSame(const std::weak_ptr<dastrel::PrimingService>& kept, const std::shared_ptr<dastrel::PrimingService>& service) {
    return !kept.expired() && !kept.owner_before(service) && !service.owner_before(kept);
}

}  // namespace destination_priming

using namespace destination_priming;

// The session of one priming service, made on first use; requests that come while it is being made wait
// for it. Every field is guarded by the mutex.
struct WorkerDestinationPrimer::Sessions {
    using Use = std::function<void(SessionResult)>;

    // Callbacks hold the slot itself, so when the service changes during a creation, the old slot
    // still answers its own waiting requests after `current` has moved on.
    struct Slot {
        std::weak_ptr<dastrel::PrimingService> service;
        std::shared_ptr<ReportRouter> router = std::make_shared<ReportRouter>();
        std::shared_ptr<dastrel::PrimingSession> session;
        bool creating = false;
        std::vector<Use> waiting;
    };

    // Calls `use` with the session of `service`, making it first when needed. `tally` hears its reports.
    static void withSession(const std::shared_ptr<Sessions>& self,
                            const std::shared_ptr<dastrel::PrimingService>& service,
                            const std::shared_ptr<PrimingTally>& tally, Use use) {
        std::unique_lock lock(self->mutex);
        if (!self->current || !isSame(self->current->service, service)) {
            self->current = std::make_shared<Slot>();
            self->current->service = service;
        }
        const auto slot = self->current;
        slot->router->add(tally);
        if (slot->session) {
            auto session = slot->session;
            lock.unlock();
            return use(SessionResult::success(std::move(session)));
        }
        slot->waiting.push_back(std::move(use));
        // The exchange returns the old value: the first request sees false and goes on to create
        // the session, later ones see true and only wait.
        if (std::exchange(slot->creating, true)) return;
        // `made` takes this mutex, so it must be free should the callback run before the call
        // returns.
        lock.unlock();
        service->createPrimingSession(dastrel::PrimingSessionConfig(slot->router),
                                      [self, slot](SessionResult made) { self->made(slot, std::move(made)); });
    }

    // Forgets `session` when it is still the one kept, so that the next request makes a new one.
    void drop(const std::shared_ptr<dastrel::PrimingSession>& session) {
        std::lock_guard lock(mutex);
        // Several requests can fail on one session; the comparison keeps a late failure from
        // dropping the newer session that replaced it.
        if (current && current->session == session) current.reset();
    }

private:
    void made(const std::shared_ptr<Slot>& slot, SessionResult made) {
        std::vector<Use> waiting;
        {
            std::lock_guard lock(mutex);
            slot->creating = false;
            // After a failure the slot stays without a session and `creating` is false again, so
            // the next request retries with the same router.
            if (made.isSuccess()) slot->session = made.value();
            waiting.swap(slot->waiting);
        }
        for (auto& use : waiting) use(made);
    }

    std::mutex mutex;
    std::shared_ptr<Slot> current;
};

WorkerDestinationPrimer::WorkerDestinationPrimer(ServiceSource source)
    : source_(std::move(source)), sessions_(std::make_shared<Sessions>()) {}

void WorkerDestinationPrimer::prime(const std::vector<tessaline::AnyDestination>& destinations,
                                    Completion completion) {
    auto request = requestOf(destinations);
    std::set<std::string> ids;
    // The set counts an id once even if it is listed twice or under two object types, so its first
    // report settles it.
    for (const auto& [objectType, records] : request) ids.insert(records.ids.begin(), records.ids.end());
    if (ids.empty()) return completion(Result<void>::success());
    auto service = source_();
    if (!service) {
        return completion(Result<void>::failure(
            platform::foundation::makeError(platform::foundation::GenericError("The worker has no priming service"))));
    }
    auto shared = platform::dispatch::OnceCallback<void(Result<void>)>(std::move(completion)).share();
    auto tally = std::make_shared<PrimingTally>(std::move(ids), shared);
    // Weak, so that a pending enqueue does not keep the sessions alive after the primer is gone;
    // the tally is still finished then.
    std::weak_ptr<Sessions> sessions = sessions_;
    Sessions::withSession(sessions_, service, tally, [tally, sessions, request = std::move(request)](SessionResult made) {
        if (made.isFailure()) return tally->finish(Result<void>::failure(made.error()));
        auto session = made.value();
        session->enqueue(request, [tally, sessions, session](Result<void> queued) {
            // Being queued does not complete the request; the reports that reach the tally do.
            if (queued.isSuccess()) return;
            if (auto kept = sessions.lock()) kept->drop(session);
            tally->finish(std::move(queued));
        });
    });
}

}  // namespace testsupport
