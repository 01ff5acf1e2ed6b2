// How the kit brings work to the main thread.
//
// Thread safety: any thread.
#pragma once

#include "Jorvale/Export.h"

#include <functional>

namespace jorvale {

// On the main thread (dispatch::MainQueue::isMainThread()) runs `block` before returning; elsewhere
// queues it on the main queue and returns at once. The block runs exactly once either way.
JORVALE_EXPORT void runOnMainThread(std::function<void()> block);

}  // namespace jorvale
