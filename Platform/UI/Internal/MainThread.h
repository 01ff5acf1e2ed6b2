// The main-thread check of every public mutating member of the imperative toolkit. Builds without NDEBUG
// stop at a call from another thread; release builds skip the check.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Dispatch/MainQueue.h"

#include <cassert>

namespace platform::ui::internal {

inline void requireMainThread() {
    assert(dispatch::MainQueue::isMainThread() && "UI objects belong to the main thread");
}

}  // namespace platform::ui::internal
