// The cancellation of one REST request, shared by every copy of the QVRestRequest: once cancelled, the
// transfers that senders attached are stopped and every later send of the request fails at once.
//
// Thread safety: all methods may be called from any thread at the same time. No lock is held while a
// stop action runs, so a stop action may complete its send synchronously.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <functional>
#include <mutex>
#include <vector>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT RestCancellation {
public:
    // Stops one transfer of the request; what the transfer then reports is its sender's affair.
    using Stop = std::function<void()>;

    RestCancellation() = default;
    RestCancellation(const RestCancellation&) = delete;
    RestCancellation& operator=(const RestCancellation&) = delete;

    // Marks the request cancelled and runs the attached stop actions once each; a second call does
    // nothing more.
    void cancel();
    bool isCancelled() const;

    // Attaches the stop action of a transfer that has started; runs it at once, on the caller's thread,
    // when the request is already cancelled.
    void attach(Stop stop);

private:
    mutable std::mutex mutex_;  // guards cancelled_ and stops_
    bool cancelled_ = false;
    std::vector<Stop> stops_;
};

}  // namespace outside::quorvanesdk
