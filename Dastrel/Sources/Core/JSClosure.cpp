#include "Dastrel/Sources/Core/JSClosure.h"

namespace dastrel {

using platform::script::ScriptValue;

ScriptValue jsClosure(platform::script::ScriptContext& context, std::function<void()> action) {
    return ScriptValue::makeFunction(context, "nativeClosure",
                                     [action = std::move(action)](const std::vector<ScriptValue>&) {
                                         if (action) action();
                                         return ScriptValue();
                                     });
}

}  // namespace dastrel
