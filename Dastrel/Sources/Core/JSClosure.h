// Wraps a native action as a script function of a context: each call from script, with any
// arguments, runs the action once and returns undefined.
//
// Thread safety: REQUIRES the context's queue.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <functional>

namespace dastrel {

DASTREL_EXPORT platform::script::ScriptValue jsClosure(platform::script::ScriptContext& context,
                                                       std::function<void()> action);

}  // namespace dastrel
