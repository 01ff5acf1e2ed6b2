// The layer's main-thread check.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Dispatch/MainQueue.h"

#include <stdexcept>
#include <string>

namespace platform::web::internal {

// Throws std::logic_error naming `operation` unless called on the main thread.
inline void requireMainThread(const char* operation) {
    if (!dispatch::MainQueue::isMainThread()) {
        throw std::logic_error(std::string(operation) + " requires the main thread");
    }
}

}  // namespace platform::web::internal
