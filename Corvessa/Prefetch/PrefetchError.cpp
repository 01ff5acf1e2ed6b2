/*
 * Builds prefetch errors through one named factory per kind; the constructor is private, so
 * callers can't pair a kind with another kind's text. The text is fixed at creation, and
 * description returns it unchanged.
 */
#include "Corvessa/Prefetch/PrefetchError.h"

namespace corvessa {

PrefetchError PrefetchError::serialisationFailed(std::string detail) {
    return PrefetchError(Kind::serialisationFailed, "Prefetch request could not be serialised: " + detail);
}

PrefetchError PrefetchError::workerReported(std::string message) {
    // No prefix is added here, so an empty message gives an empty description.
    return PrefetchError(Kind::workerReported, std::move(message));
}

PrefetchError PrefetchError::noPrefetchFunction() {
    return PrefetchError(Kind::noPrefetchFunction, "Worker offers no prefetch function");
}

PrefetchError PrefetchError::cancelled() { return PrefetchError(Kind::cancelled, "Prefetch cancelled"); }

PrefetchError PrefetchError::workerReplaced() { return PrefetchError(Kind::workerReplaced, "Worker context replaced"); }

PrefetchError PrefetchError::workerGone() { return PrefetchError(Kind::workerGone, "Worker context is gone"); }

std::string PrefetchError::description() const { return text_; }

}  // namespace corvessa
