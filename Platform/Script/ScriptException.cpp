/*
 * Turns a thrown script value into a C++ exception whose text is worked out at once, on the queue.
 * description() can therefore answer later without touching the engine, even after the context has
 * closed.
 */
#include "Platform/Script/ScriptException.h"

#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/Internal/ContextCore.h"

#include <utility>

namespace platform::script {

namespace {

// The text of a thrown value without running script that could throw again: the "message" of an
// Error, else the string form.
std::string describeThrown(JSGlobalContextRef context, JSValueRef value) {
    if (JSValueIsObject(context, value)) {
        internal::JSStringHolder name("message");
        // A failed read is dropped and leaves the value itself to be described; so does a message
        // that is not a string, such as the number 5.
        JSValueRef message = JSObjectGetProperty(context, const_cast<JSObjectRef>(value), name.get(), nullptr);
        if (message && JSValueIsString(context, message)) value = message;
    }
    JSStringRef text = JSValueToStringCopy(context, value, nullptr);
    // Null means that the conversion itself threw, as with an object whose toString throws.
    if (!text) return "an exception that cannot be shown as text";
    std::string result = internal::toUTF8(text);
    JSStringRelease(text);
    return result;
}

}  // namespace

ScriptException::ScriptException(std::string message) : message_(std::move(message)) {}

ScriptException::ScriptException(std::string message, ScriptValue value)
    : message_(std::move(message)), value_(std::move(value)) {}

ScriptException ScriptException::fromThrownValue(const ScriptValue& value) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(value);
    return ScriptException(describeThrown(value.rawContext(), value.raw()), value);
}

std::string ScriptException::description() const { return message_; }

const std::optional<ScriptValue>& ScriptException::value() const { return value_; }

}  // namespace platform::script
