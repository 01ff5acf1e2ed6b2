// Something that makes the data behind navigation destinations available offline. A primer is identified
// by its object identity (it is always held by shared_ptr).
//
// Both operations are asynchronous: they return at once or when done, and call their completion exactly
// once, on any thread, with success or the primer's error. A primer implements at least one of them;
// one that implements neither primes nothing.
//
// Thread safety: implementations must accept concurrent calls, also overlapping calls of themselves.
#pragma once

#include "Almsbury/Export.h"
#include "Platform/Foundation/Result.h"
#include "Tessaline/Destination.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace almsbury {

class ALMSBURY_EXPORT DestinationPriming {
public:
    using Completion = std::function<void(platform::foundation::Result<void>)>;

    virtual ~DestinationPriming() = default;

    // Primes the destinations. By default completes at once with success, priming nothing.
    virtual void prime(const std::vector<tessaline::AnyDestination>& destinations, Completion completion) {
        (void)destinations;
        completion(platform::foundation::Result<void>::success());
    }

    // Primes the destinations as part of the instrumentation transaction `transactionID`, if any. By
    // default drops the transaction id and calls prime(destinations, completion).
    virtual void prime(const std::vector<tessaline::AnyDestination>& destinations,
                       const std::optional<std::string>& transactionID, Completion completion) {
        (void)transactionID;
        prime(destinations, std::move(completion));
    }
};

}  // namespace almsbury
