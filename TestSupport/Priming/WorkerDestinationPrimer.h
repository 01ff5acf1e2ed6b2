// A destination primer for tests and benchmarks: primes the `Record` destinations of each request through
// the worker's priming service, as one unit of work keyed by object type, and completes once the session
// has reported every record id of the request primed or failed: with success, or with the first failure
// it reported for the request. Other destinations, and records without an object type, are not primed; a
// request without records completes at once.
//
// Requests share one priming session, made for the first request and kept while the worker's priming
// service stays the same, so a sync of many chunks pays for one session. The session's reports go to
// every request waiting on the ids they name; an error naming no record ends every waiting request. A
// session whose enqueue fails is dropped (the request fails) and the next request makes a new one.
//
// Thread safety: prime() may be called from any thread, also while earlier requests run; each completion
// is called exactly once, on the session's event queue or the queue that reports an enqueue or a session
// failure (at once on the caller's thread when nothing is primed or there is no service).
#pragma once

#include "Almsbury/Interfaces/DestinationPriming.h"
#include "Dastrel/Sources/Priming/PrimingService.h"

#include <functional>
#include <memory>

namespace testsupport {

class WorkerDestinationPrimer : public almsbury::DestinationPriming {
public:
    // Gives the worker's priming service at the time of a request; null fails the request.
    using ServiceSource = std::function<std::shared_ptr<dastrel::PrimingService>()>;

    explicit WorkerDestinationPrimer(ServiceSource source);

    using DestinationPriming::prime;
    void prime(const std::vector<tessaline::AnyDestination>& destinations, Completion completion) override;

private:
    struct Sessions;

    const ServiceSource source_;
    const std::shared_ptr<Sessions> sessions_;
};

}  // namespace testsupport
