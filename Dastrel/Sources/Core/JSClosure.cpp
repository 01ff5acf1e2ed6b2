/*
 * Builds a script function around a native action, which the function owns for as long as it
 * exists; the script's arguments are ignored and the result is undefined.
 */
#include "Dastrel/Sources/Core/JSClosure.h"

#include "Platform/Script/ContextQueueAssertion.h"

namespace dastrel {

using platform::script::ScriptValue;

ScriptValue jsClosure(platform::script::ScriptContext& context, std::function<void()> action) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(context);
    return ScriptValue::makeFunction(context, "nativeClosure",
                                     [action = std::move(action)](const std::vector<ScriptValue>&) {
                                         // An empty std::function would throw when called, so it
                                         // is skipped.
                                         if (action) action();
                                         return ScriptValue();
                                     });
}

}  // namespace dastrel
