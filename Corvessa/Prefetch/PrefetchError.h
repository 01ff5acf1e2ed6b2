// Why a prefetch request ended without success. It is the error a request completes with; the
// description is also the message of the `error` or `stopped` state the service reports for it.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT PrefetchError : public platform::foundation::Error {
public:
    enum class Kind { serialisationFailed, workerReported, noPrefetchFunction, cancelled, workerReplaced, workerGone };

    // "Prefetch request could not be serialised: <detail>"
    static PrefetchError serialisationFailed(std::string detail);
    // The worker's message as it is.
    static PrefetchError workerReported(std::string message);
    // "Worker offers no prefetch function"
    static PrefetchError noPrefetchFunction();
    // "Prefetch cancelled"
    static PrefetchError cancelled();
    // "Worker context replaced": a newer worker context became ready while the request ran.
    static PrefetchError workerReplaced();
    // "Worker context is gone": the worker can no longer report on the request (its context was closed,
    // or the service that recorded it was destroyed).
    static PrefetchError workerGone();

    Kind kind() const { return kind_; }
    std::string description() const override;

private:
    PrefetchError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

}  // namespace corvessa
