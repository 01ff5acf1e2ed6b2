// Runs an initialisation exactly once, however many threads ask for it at the same time.
//
// Callers that arrive while the first call runs wait for it to finish. If the function throws, the
// exception reaches that caller and a later call tries again.
//
// Thread safety: perform() may be called from any thread.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <mutex>
#include <utility>

namespace platform::dispatch {

class PLATFORM_DISPATCH_EXPORT DispatchOnce {
public:
    DispatchOnce() = default;
    DispatchOnce(const DispatchOnce&) = delete;
    DispatchOnce& operator=(const DispatchOnce&) = delete;

    template <class F>
    void perform(F&& fn) {
        std::call_once(flag_, std::forward<F>(fn));
    }

private:
    std::once_flag flag_;
};

}  // namespace platform::dispatch
