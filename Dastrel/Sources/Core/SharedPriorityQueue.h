// The one operation queue of the process on which every adapter call of every data service runs:
// at most five operations at a time, ordered by queue priority.
//
// Thread safety: made once, safely, on first use; never replaced or destroyed.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Dispatch/OperationQueue.h"

#include <memory>

namespace dastrel {

class DASTREL_EXPORT SharedPriorityQueue {
public:
    static constexpr int maxConcurrentOperations = 5;

    static const std::shared_ptr<platform::dispatch::OperationQueue>& priorityQueue();
};

}  // namespace dastrel
