#include "Dastrel/Sources/Core/SharedPriorityQueue.h"

namespace dastrel {

const std::shared_ptr<platform::dispatch::OperationQueue>& SharedPriorityQueue::priorityQueue() {
    // Never destroyed: operations may still finish on worker threads while the process exits.
    static const auto* queue = [] {
        auto made = new std::shared_ptr<platform::dispatch::OperationQueue>(
            std::make_shared<platform::dispatch::OperationQueue>());
        (*made)->setMaxConcurrentOperationCount(maxConcurrentOperations);
        return made;
    }();
    return *queue;
}

}  // namespace dastrel
