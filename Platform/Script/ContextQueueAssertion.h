// The queue contract of script code: SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context) (a ScriptContext) or
// SCRIPT_ASSERT_ON_CONTEXT_QUEUE(value) (a ScriptValue) as the first statement of a function that
// REQUIRES the context's queue. It aborts, naming the queue's label and the function, when the calling
// thread runs no block of that queue; builds with NDEBUG compile it to nothing (see
// Platform/Dispatch/QueueAssertion.h). The script layer checks its own operations the same way.
//
// Thread safety: may be used on any thread.
#pragma once

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Script/Export.h"

#include <source_location>

namespace platform::script {

class ScriptContext;
class ScriptValue;

// Aborts, naming the context's queue and the function at `where`, unless the calling thread runs a
// block of that queue.
PLATFORM_SCRIPT_EXPORT void assertOnContextQueue(const ScriptContext& context, std::source_location where);
// The same for the value's context. An empty value, or one whose context is gone, passes: its
// operations call no script.
PLATFORM_SCRIPT_EXPORT void assertOnContextQueue(const ScriptValue& value, std::source_location where);

}  // namespace platform::script

#define SCRIPT_ASSERT_ON_CONTEXT_QUEUE(contextOrValue) \
    DISPATCH_CHECK_CONTRACT(::platform::script::assertOnContextQueue, contextOrValue)
