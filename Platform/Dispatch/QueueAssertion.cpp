/*
 * Aborts the process with a message on stderr when a function runs on the wrong queue or thread; a
 * check that holds returns silently. The source location comes from the caller, so the message
 * names the function whose contract was broken.
 */
#include "Platform/Dispatch/QueueAssertion.h"

#include "Platform/Dispatch/Internal/DispatchQueueImpl.h"
#include "Platform/Dispatch/MainQueue.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::dispatch {

namespace {

// The labels of the queues the calling thread runs blocks of, innermost last, or "no queue".
std::string currentLabels() {
    if (internal::currentQueues.empty()) return "no queue";
    std::string labels;
    // A block of "a" that syncs onto "b" yields "a", "b", which shows the nesting.
    for (const auto* queue : internal::currentQueues) {
        if (!labels.empty()) labels += ", ";
        labels += "\"" + queue->label() + "\"";
    }
    return labels;
}

}  // namespace

void assertOnQueue(const DispatchQueue& queue, std::source_location where) {
    if (queue.isCurrent()) return;
    std::fprintf(stderr, "%s:%u: %s must be called on the queue \"%s\"; the calling thread is on %s\n",
                 where.file_name(), static_cast<unsigned>(where.line()), where.function_name(), queue.label().c_str(),
                 currentLabels().c_str());
    std::abort();
}

void assertOnMainThread(std::source_location where) {
    // Passes on the main thread even when it runs no block, unlike a check against the main queue.
    if (MainQueue::isMainThread()) return;
    std::fprintf(stderr, "%s:%u: %s must be called on the main thread; the calling thread is on %s\n",
                 where.file_name(), static_cast<unsigned>(where.line()), where.function_name(),
                 currentLabels().c_str());
    std::abort();
}

}  // namespace platform::dispatch
