// A destination primer for tests and benchmarks: primes the `Record` destinations of each request through
// the worker's priming service, in a session of its own with one unit of work keyed by object type, and
// completes once the session has reported every record id primed or failed: with success, or with the
// first failure it reported. Other destinations, and records without an object type, are not primed; a
// request without records completes at once.
//
// Thread safety: prime() may be called from any thread, also while earlier requests run; each completion
// is called exactly once, on the session's event queue (at once on the caller's thread when nothing is
// primed or no session could be made).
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
    const ServiceSource source_;
};

}  // namespace testsupport
