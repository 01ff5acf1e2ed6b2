// Checked queue contracts. A function whose caller must be running on a queue says so with
// DISPATCH_ASSERT_ON_QUEUE(queue) (a DispatchQueue) or DISPATCH_ASSERT_ON_MAIN_QUEUE() as its first
// statement. When the calling thread runs no block of that queue (see DispatchQueue::isCurrent: a sync
// block counts, and so does a main-queue block run by MainQueue::drain()), the process aborts with a
// message naming the queue's label and the function, so a call from the wrong thread fails at once
// instead of racing. Builds with NDEBUG compile the macros to nothing; their arguments are then not
// evaluated.
//
// Thread safety: may be used on any thread.
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Export.h"

#include <source_location>

namespace platform::dispatch {

// Aborts, naming `queue`'s label and the function at `where`, unless the calling thread runs a block of
// `queue`. Called through the macros below.
PLATFORM_DISPATCH_EXPORT void assertOnQueue(const DispatchQueue& queue, std::source_location where);

// Aborts, naming the function at `where`, unless MainQueue::isMainThread() holds for the calling thread
// (the owner of the main queue, or a thread running one of its blocks). Called through the macro below.
PLATFORM_DISPATCH_EXPORT void assertOnMainThread(std::source_location where);

}  // namespace platform::dispatch

// Calls `check(subject, where)` (by default `where` is the location of the macro), or compiles to
// nothing with NDEBUG. The building block of the queue assertion macros of this and other layers.
#ifdef NDEBUG
#define DISPATCH_CHECK_CONTRACT_AT(check, subject, where) static_cast<void>(sizeof(subject) + sizeof(where))
#else
#define DISPATCH_CHECK_CONTRACT_AT(check, subject, where) check((subject), (where))
#endif
#define DISPATCH_CHECK_CONTRACT(check, subject) \
    DISPATCH_CHECK_CONTRACT_AT(check, subject, std::source_location::current())

#define DISPATCH_ASSERT_ON_QUEUE(queue) DISPATCH_CHECK_CONTRACT(::platform::dispatch::assertOnQueue, queue)
#define DISPATCH_ASSERT_ON_MAIN_QUEUE() DISPATCH_ASSERT_ON_QUEUE(*::platform::dispatch::DispatchQueue::main())
// For objects that belong to the main thread (the UI layers), also outside drained main-queue blocks.
#ifdef NDEBUG
#define DISPATCH_ASSERT_MAIN_THREAD() static_cast<void>(0)
#else
#define DISPATCH_ASSERT_MAIN_THREAD() ::platform::dispatch::assertOnMainThread(std::source_location::current())
#endif
// As DISPATCH_ASSERT_ON_QUEUE, naming the function at `where`: for a check made on a caller's behalf.
#define DISPATCH_ASSERT_ON_QUEUE_AT(queue, where) \
    DISPATCH_CHECK_CONTRACT_AT(::platform::dispatch::assertOnQueue, queue, where)
