// A task bound to an element's time on screen (the `.task` modifier): the host posts its start to the main
// queue after the element appears, and cancels it when the element leaves the tree or the host is hidden.
// A start whose element left before the posted block ran is not run at all.
//
// Thread safety: TaskCancellation may be read on any thread; the rest is the host's, on the main thread.
#pragma once

#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/ScreenValues.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace platform::declarative {

// Tells a task's work whether its element has left; work that outlives the start checks it before it
// publishes.
class PLATFORM_DECLARATIVE_EXPORT TaskCancellation {
public:
    explicit TaskCancellation(std::shared_ptr<const std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}
    bool isCancelled() const { return cancelled_->load(); }

private:
    std::shared_ptr<const std::atomic<bool>> cancelled_;
};

// The modifier: what to start and with which (recorded) priority.
struct Task {
    std::function<void(const TaskCancellation&)> start;
    TaskPriority priority = TaskPriority::inherited;
};

}  // namespace platform::declarative
