#include "TestSupport/Priming/WorkerDestinationPrimer.h"

#include "Dastrel/Sources/Priming/PrimingError.h"
#include "Dastrel/Sources/Priming/PrimingEventHandler.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Tessaline/Record.h"

#include <mutex>
#include <set>

namespace testsupport {

namespace {

using platform::foundation::ErrorPtr;
using platform::foundation::Result;
using Done = platform::dispatch::SharedOnceCallback<void(Result<void>)>;

// Strikes off the ids the session reports and completes the request when none is left, or at once on an
// error that names no record (the session reports nothing more for that work). Reports after the
// completion change nothing.
class PrimingTally : public dastrel::PrimingEventHandler {
public:
    PrimingTally(std::set<std::string> waiting, Done done) : waiting_(std::move(waiting)), done_(std::move(done)) {}

    void onPrimed(const std::vector<std::string>& ids) override { strike(ids, nullptr); }
    void onError(const dastrel::PrimingError& error) override {
        auto failure = platform::foundation::makeError(error);
        if (error.ids.empty()) return finish(Result<void>::failure(failure));
        strike(error.ids, failure);
    }

private:
    void strike(const std::vector<std::string>& ids, ErrorPtr failure) {
        std::unique_lock lock(mutex_);
        for (const auto& id : ids) waiting_.erase(id);
        if (failure && !firstFailure_) firstFailure_ = std::move(failure);
        if (!waiting_.empty()) return;
        auto outcome = firstFailure_ ? Result<void>::failure(firstFailure_) : Result<void>::success();
        lock.unlock();
        finish(std::move(outcome));
    }
    void finish(Result<void> outcome) {
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
            finished_ = true;
        }
        done_(std::move(outcome));
    }

    std::mutex mutex_;
    std::set<std::string> waiting_;
    ErrorPtr firstFailure_;
    bool finished_ = false;
    Done done_;
};

dastrel::PrimingRequest requestOf(const std::vector<tessaline::AnyDestination>& destinations) {
    dastrel::PrimingRequest request;
    for (const auto& destination : destinations) {
        const auto record = destination.as<tessaline::Record>();
        if (record && record->type()) request[*record->type()].ids.push_back(record->id());
    }
    return request;
}

}  // namespace

WorkerDestinationPrimer::WorkerDestinationPrimer(ServiceSource source) : source_(std::move(source)) {}

void WorkerDestinationPrimer::prime(const std::vector<tessaline::AnyDestination>& destinations,
                                    Completion completion) {
    auto request = requestOf(destinations);
    std::set<std::string> ids;
    for (const auto& [objectType, records] : request) ids.insert(records.ids.begin(), records.ids.end());
    if (ids.empty()) return completion(Result<void>::success());
    auto service = source_();
    if (!service) {
        return completion(Result<void>::failure(
            platform::foundation::makeError(platform::foundation::GenericError("The worker has no priming service"))));
    }
    auto shared = platform::dispatch::OnceCallback<void(Result<void>)>(std::move(completion)).share();
    auto tally = std::make_shared<PrimingTally>(std::move(ids), shared);
    service->createPrimingSession(
        dastrel::PrimingSessionConfig(tally),
        [shared, request = std::move(request)](Result<std::shared_ptr<dastrel::PrimingSession>> session) {
            if (session.isFailure()) return shared(Result<void>::failure(session.error()));
            session.value()->enqueue(request, [](Result<void>) {});
        });
}

}  // namespace testsupport
