/*
 * Hands a script context's queue to the dispatch layer's check; the value overload looks up its
 * context first and checks nothing without one.
 */
#include "Platform/Script/ContextQueueAssertion.h"

#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

namespace platform::script {

void assertOnContextQueue(const ScriptContext& context, std::source_location where) {
    dispatch::assertOnQueue(*context.queue(), where);
}

void assertOnContextQueue(const ScriptValue& value, std::source_location where) {
    if (auto context = value.context()) assertOnContextQueue(*context, where);
}

}  // namespace platform::script
