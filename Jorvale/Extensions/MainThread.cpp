/*
 * Picks between a direct call and the main queue.
 */
#include "Jorvale/Extensions/MainThread.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"

namespace jorvale {

void runOnMainThread(std::function<void()> block) {
    if (platform::dispatch::MainQueue::isMainThread()) {
        // Run in place, the block overtakes blocks already waiting in the queue.
        block();
        return;
    }
    platform::dispatch::DispatchQueue::main()->async(std::move(block));
}

}  // namespace jorvale
