/*
 * Joins the answers of many primers into one completion. prime copies the list under the service
 * mutex and queues one block per entry; the blocks jointly own a PrimingRequest, and the block
 * whose report brings its counter to zero runs the caller's completion. The list and each request
 * have their own mutex, and neither is held while a primer or a completion runs, so both may call
 * back into the service.
 */
#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"

#include <algorithm>

namespace almsbury {

using platform::foundation::ErrorPtr;
using platform::foundation::Result;

namespace {

// The shared state of one request: how many primers are still running and the first failure.
class PrimingRequest {
public:
    // `count` must be at least 1: with 0 nobody would report and the completion would never run,
    // which is why prime answers an empty list itself.
    PrimingRequest(std::size_t count, DestinationPriming::Completion completion)
        : remaining_(count), completion_(std::move(completion)) {}

    // Must run once per counted primer, as a further call would wrap the unsigned counter. With
    // three primers reporting failure B, failure A and success, remaining_ goes 2, 1, 0 and
    // firstError_ stays B.
    void primerFinished(Result<void> result) {
        DestinationPriming::Completion done;
        ErrorPtr error;
        {
            std::lock_guard lock(mutex_);
            if (result.isFailure() && !firstError_) firstError_ = result.error();
            if (--remaining_ > 0) return;
            // Taken out under the lock but called after it is released, so a slow or re-entrant
            // completion does not hold the mutex.
            done = std::move(completion_);
            error = firstError_;
        }
        done(error ? Result<void>::failure(std::move(error)) : Result<void>::success());
    }

private:
    std::mutex mutex_;
    std::size_t remaining_;
    ErrorPtr firstError_;
    DestinationPriming::Completion completion_;
};

// Keeps the text alone: the result is a GenericError, whatever type was thrown.
ErrorPtr errorFromException(std::exception_ptr exception) {
    try {
        std::rethrow_exception(std::move(exception));
    } catch (const platform::foundation::Error& error) {
        return std::make_shared<const platform::foundation::GenericError>(error.description());
    } catch (const std::exception& error) {
        return std::make_shared<const platform::foundation::GenericError>(error.what());
    } catch (...) {
        return std::make_shared<const platform::foundation::GenericError>("A primer failed with an unknown error");
    }
}

}  // namespace

void DestinationPrimerAggregatorService::configure(std::shared_ptr<tessaline::PlatformAPI>) {}

void DestinationPrimerAggregatorService::add(std::shared_ptr<DestinationPriming> primer) {
    if (!primer) return;
    std::lock_guard lock(mutex_);
    aggregators_.push_back(std::move(primer));
}

void DestinationPrimerAggregatorService::remove(const std::shared_ptr<DestinationPriming>& primer) {
    std::lock_guard lock(mutex_);
    // Compares pointers and drops each match, so one call undoes repeated adds of the same primer.
    std::erase(aggregators_, primer);
}

std::vector<std::shared_ptr<DestinationPriming>> DestinationPrimerAggregatorService::aggregators() const {
    std::lock_guard lock(mutex_);
    return aggregators_;
}

void DestinationPrimerAggregatorService::prime(const std::vector<tessaline::AnyDestination>& destinations,
                                               const std::optional<std::string>& transactionID, Completion completion) {
    auto primers = aggregators();
    if (primers.empty()) {
        completion(Result<void>::success());
        return;
    }
    auto request = std::make_shared<PrimingRequest>(primers.size(), std::move(completion));
    auto queue = platform::dispatch::DispatchQueue::global();
    for (auto& primer : primers) {
        // Captures copies because prime may return, ending the caller's references, before the
        // block runs. The copied pointer also keeps a primer alive that is removed meanwhile.
        queue->async([primer, destinations, transactionID, request] {
            // A primer may complete more than once, or throw after completing: its first answer counts.
            auto finishOnce = platform::dispatch::OnceCallback<void(Result<void>)>(
                                  [request](Result<void> result) { request->primerFinished(std::move(result)); },
                                  platform::dispatch::RepeatPolicy::tolerate)
                                  .share();
            try {
                primer->prime(destinations, transactionID, finishOnce);
            } catch (...) {
                finishOnce(Result<void>::failure(errorFromException(std::current_exception())));
            }
        });
    }
}

}  // namespace almsbury
