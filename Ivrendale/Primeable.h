// A primer: loads the records that priming parameters name into the offline store ahead of use.
//
// It reports through the callback, when one is given: any number of Progress values, then exactly one
// Success or Error. Given parameters other than RecordParams it does no work and reports Success.
// Primers have identity: registries tell them apart by object, not by value.
//
// Thread safety: implementations accept calls from any thread; callbacks may come on any thread.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/PrimingParams.h"
#include "Ivrendale/PrimingStatus.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ivrendale {

class IVRENDALE_EXPORT Primeable {
public:
    // May be empty: the caller does not want reports.
    using Callback = std::function<void(const PrimingStatus&)>;

    Primeable() = default;
    virtual ~Primeable() = default;

    Primeable(const Primeable&) = delete;
    Primeable& operator=(const Primeable&) = delete;

    // The same work as prime(params, nothing, callback).
    virtual void prime(std::shared_ptr<const PrimingParams> params, Callback callback) = 0;
    // Primes within the telemetry transaction `transactionID` when one is given.
    virtual void prime(std::shared_ptr<const PrimingParams> params, std::optional<std::string> transactionID,
                       Callback callback) = 0;
};

}  // namespace ivrendale
