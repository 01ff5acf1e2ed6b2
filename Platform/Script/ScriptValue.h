// A script value held on behalf of native code: protected from garbage collection for as long as any
// copy of it exists.
//
// A value belongs to one ScriptContext. It does not keep that context alive: once the context is gone,
// operations on its values throw ScriptException, and releasing them does nothing. Copies share one
// protection, so copying is cheap.
//
// Thread safety: a ScriptValue may be copied, held and destroyed on any thread; the last copy releases
// the protection on the context's queue (at once when already there, else from a posted block).
// Every other operation calls into script and REQUIRES the context's queue (asserted, see
// ContextQueueAssertion.h).
//
// Exceptions: operations that call script code (call, invokeMethod, property access, string and
// number conversion) hand an exception that script raised to the context's exception handler and
// return undefined (or "", NaN); the *OrThrow variants throw it as ScriptException instead, and the
// handler does not see it.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Script/Export.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace platform::script {

class ScriptContext;

namespace internal {
class ContextCore;
class ProtectedValue;
}  // namespace internal

class PLATFORM_SCRIPT_EXPORT ScriptValue {
public:
    // The body of a native function: receives the script's arguments (missing ones are not filled in)
    // and returns the result; an empty ScriptValue returns undefined. Anything it throws becomes a
    // script exception: a ScriptException carrying a thrown value rethrows that value; any other
    // exception becomes an Error whose message is the exception's text.
    using NativeFunction = std::function<ScriptValue(const std::vector<ScriptValue>& arguments)>;

    // An empty value: belongs to no context; queries treat it as undefined.
    ScriptValue() = default;

    // Makers. REQUIRE: on the context's queue.
    static ScriptValue makeUndefined(ScriptContext& context);
    static ScriptValue makeNull(ScriptContext& context);
    static ScriptValue makeBool(ScriptContext& context, bool value);
    static ScriptValue makeNumber(ScriptContext& context, double value);
    static ScriptValue makeString(ScriptContext& context, const std::string& utf8);
    static ScriptValue makeObject(ScriptContext& context);
    static ScriptValue makeArray(ScriptContext& context, const std::vector<ScriptValue>& elements);
    // An Error object with that message.
    static ScriptValue makeError(ScriptContext& context, const std::string& message);
    // The script form of a JSON value (objects, arrays, strings, numbers, booleans, null).
    static ScriptValue fromJSON(ScriptContext& context, const foundation::JSON& json);
    // The value the engine parses from `text` in one step, for text written as JSON already.
    // REQUIRES: well-formed UTF-8 without NUL (escaped as JSON writes it). Throws ScriptException when
    // the text is not JSON.
    static ScriptValue fromJSONText(ScriptContext& context, const std::string& text);
    // A script function that runs `body` on the context's queue each time script calls it. `body` is
    // kept until the function is garbage collected or the context goes, and is destroyed on the
    // context's queue. The function inherits from Function.prototype (call, apply, bind work).
    static ScriptValue makeFunction(ScriptContext& context, const std::string& name, NativeFunction body);

    // The value's context, or nothing once that context is gone (or for an empty value).
    std::shared_ptr<ScriptContext> context() const;
    bool isEmpty() const { return handle_ == nullptr; }

    bool isUndefined() const;
    bool isNull() const;
    bool isBoolean() const;
    bool isNumber() const;
    bool isString() const;
    // True for every object, functions and arrays included.
    bool isObject() const;
    bool isFunction() const;
    bool isArray() const;

    // The script's string conversion: undefined gives "undefined", 1.5 gives "1.5".
    std::string toString() const;
    // The same conversion, throwing the exception it raises (a toString that throws, a conversion that
    // overflows the stack) as ScriptException instead of reporting it.
    std::string toStringOrThrow() const;
    double toNumber() const;
    // The script's truthiness.
    bool toBool() const;
    // The value as JSON, as JSON.stringify sees it: undefined, functions and symbols give nothing, object
    // members that are undefined or functions are left out, NaN gives null. Throws ScriptException for a
    // value that JSON cannot hold (a cycle, a BigInt).
    std::optional<foundation::JSON> toJSON() const;
    // The text that toJSON() parses, for a caller that parses it later (off the context's queue). It is the
    // engine's own JSON.stringify, even when script has replaced JSON.stringify.
    std::optional<std::string> toJSONText() const;

    // Property access on an object. Reading from a non-object gives undefined; writing to one does
    // nothing. A read-only property cannot be changed or deleted by script.
    ScriptValue property(const std::string& name) const;
    void setProperty(const std::string& name, const ScriptValue& value, bool readOnly = false) const;
    bool hasProperty(const std::string& name) const;

    // Calls the value as a function with `thisObject` (undefined when empty) and returns the result.
    // Calling a value that is not a function raises an Error ("The value is not a function"). When
    // `thisObject` is not an object, script sees the global object as `this`.
    ScriptValue call(const std::vector<ScriptValue>& arguments, const ScriptValue& thisObject = {}) const;
    ScriptValue callOrThrow(const std::vector<ScriptValue>& arguments, const ScriptValue& thisObject = {}) const;
    // Calls the method `name` of the value with the value as `this`.
    ScriptValue invokeMethod(const std::string& name, const std::vector<ScriptValue>& arguments) const;
    ScriptValue invokeMethodOrThrow(const std::string& name, const std::vector<ScriptValue>& arguments) const;

    // Script's `===`.
    bool strictEquals(const ScriptValue& other) const;

    // The underlying JavaScriptCore value and context, for code that calls the C API directly.
    // Both throw ScriptException for an empty value or once the context is gone.
    // REQUIRES: on the context's queue (asserted; the failure names the function at `where`).
    JSValueRef raw(std::source_location where = std::source_location::current()) const;
    JSGlobalContextRef rawContext(std::source_location where = std::source_location::current()) const;

    // Wraps and protects a JavaScriptCore value of the context behind `core`.
    // REQUIRES: on the context's queue; `value` is not null.
    static ScriptValue wrap(const std::shared_ptr<internal::ContextCore>& core, JSValueRef value);

private:
    explicit ScriptValue(std::shared_ptr<internal::ProtectedValue> handle) : handle_(std::move(handle)) {}
    ScriptValue callWith(const std::vector<ScriptValue>& arguments, const ScriptValue& thisObject, bool report) const;
    ScriptValue invokeWith(const std::string& name, const std::vector<ScriptValue>& arguments, bool report) const;
    std::string convertToString(bool report) const;

    std::shared_ptr<internal::ProtectedValue> handle_;
};

}  // namespace platform::script
