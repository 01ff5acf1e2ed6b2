/*
 * One mutex orders cancel() against attach(): an action attached before the flag is set waits for
 * cancel(), a later one runs in attach().
 */
#include "Outside/QuorvaneSDK/RestCancellation.h"

#include <utility>

namespace outside::quorvanesdk {

void RestCancellation::cancel() {
    std::vector<Stop> stops;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        stops = std::exchange(stops_, {});
    }
    // Runs unlocked: an action that calls isCancelled() or attach() would otherwise deadlock on
    // mutex_.
    for (const auto& stop : stops) stop();
}

bool RestCancellation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void RestCancellation::attach(Stop stop) {
    {
        std::lock_guard lock(mutex_);
        if (!cancelled_) {
            stops_.push_back(std::move(stop));
            return;
        }
    }
    stop();
}

}  // namespace outside::quorvanesdk
