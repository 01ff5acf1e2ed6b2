/*
 * Wraps engine values for native code: a ScriptValue holds a shared handle that protects one value
 * from the garbage collector, and wrap() makes that handle. Reads go through raw() and
 * rawContext(), which throw on an empty value or a closed context and assert the queue. Script
 * errors leave in one of two ways, to the caller as a ScriptException or to the context's handler
 * with a fallback result; helpers with a `report` flag serve both. Native functions run the other
 * way, with callNative turning arguments into ScriptValues and C++ exceptions into script ones.
 */
#include "Platform/Script/ScriptValue.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Script/Internal/ContextCore.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptException.h"

#include <cmath>
#include <exception>
#include <limits>
#include <span>
#include <string>
#include <utility>

namespace platform::script {

namespace internal {

// One protection of a script value, shared by all copies of a ScriptValue.
class ProtectedValue {
public:
    ProtectedValue(std::shared_ptr<ContextCore> core, JSValueRef value) : core(std::move(core)), value(value) {
        // Uses the member because the parameter of the same name has been moved from. If context()
        // throws, the destructor does not run, so nothing is unprotected that was never protected.
        JSValueProtect(this->core->context(), value);
    }
    ~ProtectedValue() { releaseProtectedValue(core, value); }
    ProtectedValue(const ProtectedValue&) = delete;
    ProtectedValue& operator=(const ProtectedValue&) = delete;

    const std::shared_ptr<ContextCore> core;
    const JSValueRef value;
};

}  // namespace internal

namespace {

using internal::ContextCore;
using internal::JSStringHolder;

// What a native function keeps: its body and the context it belongs to.
struct FunctionData {
    std::shared_ptr<ContextCore> core;
    ScriptValue::NativeFunction body;
};

// The result is not protected: the caller must wrap it or hand it to the engine straight away.
JSValueRef makeRawError(JSContextRef context, const std::string& message) {
    JSStringHolder text(message);
    JSValueRef argument = JSValueMakeString(context, text.get());
    return JSObjectMakeError(context, 1, &argument, nullptr);
}

// Entry point from the engine into a native body. No C++ exception may unwind through the engine's
// frames, so each one ends here as a script exception. The first handler deals with
// ScriptException because it can carry a script value, which is rethrown as the same object and
// not as a new Error.
JSValueRef callNative(JSContextRef context, JSObjectRef function, JSObjectRef, size_t argumentCount,
                      const JSValueRef arguments[], JSValueRef* exception) {
    auto* data = static_cast<FunctionData*>(JSObjectGetPrivate(function));
    try {
        std::vector<ScriptValue> values;
        values.reserve(argumentCount);
        // Each argument gets a protection of its own, so the body may keep it after the call
        // returns.
        for (size_t i = 0; i < argumentCount; ++i) values.push_back(ScriptValue::wrap(data->core, arguments[i]));
        ScriptValue result = data->body(values);
        return result.isEmpty() ? JSValueMakeUndefined(context) : result.raw();
    } catch (const ScriptException& error) {
        *exception = error.value() && !error.value()->isEmpty() ? error.value()->raw()
                                                                : makeRawError(context, error.description());
    } catch (const std::exception& error) {
        *exception = makeRawError(context, error.what());
    } catch (...) {
        *exception = makeRawError(context, "unknown native exception");
    }
    // Reached only after a handler above has set `*exception`.
    return JSValueMakeUndefined(context);
}

// Runs inside the garbage collector, where script may not be called: the body (and the values it
// holds) is destroyed later, from a block on the context's queue.
void finalizeNative(JSObjectRef function) {
    auto* data = static_cast<FunctionData*>(JSObjectGetPrivate(function));
    if (!data) return;
    // Takes back the object that makeFunction allocated with new and left to the engine.
    std::shared_ptr<FunctionData> doomed(data);
    // A copy of the queue pointer, taken first because the next statement moves `doomed` into the
    // block.
    auto queue = doomed->core->queue();
    queue->async([doomed = std::move(doomed)]() mutable { doomed.reset(); });
}

JSClassRef nativeFunctionClass() {
    // Made once, on first use, and never released; functions of all contexts share it.
    static JSClassRef functionClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        // makeFunction sets the prototype itself, so the class needs none of its own.
        definition.attributes = kJSClassAttributeNoAutomaticPrototype;
        definition.className = "Function";
        definition.callAsFunction = callNative;
        definition.finalize = finalizeNative;
        return JSClassCreate(&definition);
    }();
    return functionClass;
}

const std::shared_ptr<ContextCore>& coreOf(ScriptContext& context) { return context.core(); }

// Stringified text escapes NUL and lone surrogates, so the engine's own UTF-8 form is exact. It is written
// into the context's reused buffer and copied out once at its length; should the engine refuse the text,
// it goes through the replacing conversion.
std::string jsonTextToUTF8(internal::ContextCore& core, JSStringRef text) {
    // The worst case is three bytes for each UTF-16 unit plus the terminator. A text of 1,398,101
    // units asks for 4,194,304 bytes, the most that the shared buffer serves; one more unit and
    // the span comes back empty.
    const std::size_t size = JSStringGetMaximumUTF8CStringSize(text);
    std::span<char> buffer = core.conversionBuffer(size);
    std::string own;
    if (buffer.empty()) {
        own.resize(size);
        buffer = own;
    }
    // The shared buffer may be larger than `size`, left so by an earlier text; the engine stops at
    // the end of this one.
    const std::size_t written = JSStringGetUTF8CString(text, buffer.data(), buffer.size());
    // The count includes the terminating NUL, so the text `12` gives 3 and a length of 2. Zero
    // means that nothing was converted.
    if (written == 0) return internal::toUTF8(text);
    // `size` is at least 1, so an empty `own` means that the shared buffer was used. Its bytes
    // must be copied before the next conversion overwrites them.
    if (own.empty()) return std::string(buffer.data(), written - 1);
    own.resize(written - 1);
    return own;
}

}  // namespace

// Throws when the context is closed, since protecting needs a live one. The engine counts
// protections, so one value may be wrapped many times, each handle undoing its own.
ScriptValue ScriptValue::wrap(const std::shared_ptr<ContextCore>& core, JSValueRef value) {
    return ScriptValue(std::make_shared<internal::ProtectedValue>(core, value));
}

ScriptValue ScriptValue::makeUndefined(ScriptContext& context) {
    const auto& core = coreOf(context);
    return wrap(core, JSValueMakeUndefined(core->context()));
}

ScriptValue ScriptValue::makeNull(ScriptContext& context) {
    const auto& core = coreOf(context);
    return wrap(core, JSValueMakeNull(core->context()));
}

ScriptValue ScriptValue::makeBool(ScriptContext& context, bool value) {
    const auto& core = coreOf(context);
    return wrap(core, JSValueMakeBoolean(core->context(), value));
}

ScriptValue ScriptValue::makeNumber(ScriptContext& context, double value) {
    const auto& core = coreOf(context);
    return wrap(core, JSValueMakeNumber(core->context(), value));
}

ScriptValue ScriptValue::makeString(ScriptContext& context, const std::string& utf8) {
    const auto& core = coreOf(context);
    JSStringHolder text(utf8);
    return wrap(core, JSValueMakeString(core->context(), text.get()));
}

ScriptValue ScriptValue::makeObject(ScriptContext& context) {
    const auto& core = coreOf(context);
    return wrap(core, JSObjectMake(core->context(), nullptr, nullptr));
}

ScriptValue ScriptValue::makeArray(ScriptContext& context, const std::vector<ScriptValue>& elements) {
    const auto& core = coreOf(context);
    JSGlobalContextRef raw = core->context();
    // The collector does not look inside this heap array; `elements` keeps the values protected
    // until the engine has copied them into the new array.
    std::vector<JSValueRef> values;
    values.reserve(elements.size());
    // Empty elements turn into undefined, so positions and length stay as given.
    for (const auto& element : elements)
        values.push_back(element.isEmpty() ? JSValueMakeUndefined(raw) : element.raw());
    JSValueRef exception = nullptr;
    JSObjectRef array = JSObjectMakeArray(raw, values.size(), values.data(), &exception);
    if (exception) throw ScriptException::fromThrownValue(wrap(core, exception));
    return wrap(core, array);
}

ScriptValue ScriptValue::makeError(ScriptContext& context, const std::string& message) {
    const auto& core = coreOf(context);
    return wrap(core, makeRawError(core->context(), message));
}

ScriptValue ScriptValue::fromJSON(ScriptContext& context, const foundation::JSON& json) {
    // The dumped text is valid UTF-8 (bad sequences are replaced) and escapes NUL, so the engine can take
    // it as it is, without a UTF-16 copy.
    return fromJSONText(context, foundation::toJSONString(json));
}

ScriptValue ScriptValue::fromJSONText(ScriptContext& context, const std::string& json) {
    const auto& core = coreOf(context);
    // Reads up to the first NUL. Text from fromJSON has none, as it writes them as escapes.
    JSStringRef text = JSStringCreateWithUTF8CString(json.c_str());
    JSValueRef value = JSValueMakeFromJSONString(core->context(), text);
    // Released before the check, so the failing path frees it too. A null value means that the
    // text did not parse.
    JSStringRelease(text);
    if (!value) throw ScriptException("The JSON value cannot be made into a script value.");
    return wrap(core, value);
}

ScriptValue ScriptValue::makeFunction(ScriptContext& context, const std::string& name, NativeFunction body) {
    const auto& core = coreOf(context);
    JSGlobalContextRef raw = core->context();
    auto* data = new FunctionData{core, std::move(body)};
    // From here the function object owns `data`, and finalizeNative frees it once the collector
    // drops the function.
    JSObjectRef function = JSObjectMake(raw, nativeFunctionClass(), data);
    // Wrapped at once: the strings made below may start a collection, which could otherwise take
    // the new function.
    ScriptValue result = wrap(core, function);
    // The name goes on before the prototype changes: Function.prototype has a read-only "name".
    JSStringHolder nameKey("name");
    JSStringHolder nameText(name);
    JSObjectSetProperty(raw, function, nameKey.get(), JSValueMakeString(raw, nameText.get()),
                        kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum, nullptr);
    // Gives script the usual call, apply and bind on the native function.
    JSObjectSetPrototype(raw, function, core->functionPrototype());
    return result;
}

// Null for an empty value, and also once the last owner has let go, even though the core may still
// be open until its posted close runs.
std::shared_ptr<ScriptContext> ScriptValue::context() const { return handle_ ? handle_->core->owner() : nullptr; }

JSValueRef ScriptValue::raw(std::source_location where) const {
    if (!handle_) throw ScriptException("The script value is empty.");
    handle_->core->context(where);  // throws once the context is gone, and checks the queue
    return handle_->value;
}

JSGlobalContextRef ScriptValue::rawContext(std::source_location where) const {
    if (!handle_) throw ScriptException("The script value is empty.");
    return handle_->core->context(where);
}

// An empty value counts as undefined, while the other type tests answer false for it. On a value
// that is not empty they all throw once the context is closed.
bool ScriptValue::isUndefined() const { return !handle_ || JSValueIsUndefined(rawContext(), raw()); }

bool ScriptValue::isNull() const { return handle_ && JSValueIsNull(rawContext(), raw()); }

bool ScriptValue::isBoolean() const { return handle_ && JSValueIsBoolean(rawContext(), raw()); }

bool ScriptValue::isNumber() const { return handle_ && JSValueIsNumber(rawContext(), raw()); }

bool ScriptValue::isString() const { return handle_ && JSValueIsString(rawContext(), raw()); }

bool ScriptValue::isObject() const { return handle_ && JSValueIsObject(rawContext(), raw()); }

bool ScriptValue::isFunction() const {
    // isObject() has to pass first, because the cast is valid for objects alone.
    return isObject() && JSObjectIsFunction(rawContext(), const_cast<JSObjectRef>(raw()));
}

bool ScriptValue::isArray() const { return handle_ && JSValueIsArray(rawContext(), raw()); }

std::string ScriptValue::toString() const { return convertToString(true); }

std::string ScriptValue::toStringOrThrow() const { return convertToString(false); }

// Conversion can run script, such as an object's own toString, and so can throw. With `report` the
// handler gets the error and the result is an empty string; without it the caller gets the
// exception.
std::string ScriptValue::convertToString(bool report) const {
    if (!handle_) return "undefined";
    JSValueRef exception = nullptr;
    JSStringRef text = JSValueToStringCopy(rawContext(), raw(), &exception);
    if (exception || !text) {
        if (!exception) return {};
        auto error = ScriptException::fromThrownValue(wrap(handle_->core, exception));
        if (!report) throw error;
        handle_->core->reportException(error);
        return {};
    }
    std::string result = internal::toUTF8(text);
    JSStringRelease(text);
    return result;
}

double ScriptValue::toNumber() const {
    // The same answer as Number(undefined) in script.
    if (!handle_) return std::numeric_limits<double>::quiet_NaN();
    JSValueRef exception = nullptr;
    double number = JSValueToNumber(rawContext(), raw(), &exception);
    // Text such as "abc" gives NaN without an exception; this branch is for conversions that
    // throw, such as a valueOf that does.
    if (exception) {
        handle_->core->reportException(ScriptException::fromThrownValue(wrap(handle_->core, exception)));
        return std::numeric_limits<double>::quiet_NaN();
    }
    return number;
}

bool ScriptValue::toBool() const { return handle_ && JSValueToBoolean(rawContext(), raw()); }

// No result and a JSON null differ: undefined gives nullopt, while a script null gives the text
// `null`, which parses to a JSON null.
std::optional<foundation::JSON> ScriptValue::toJSON() const {
    auto text = toJSONText();
    if (!text) return std::nullopt;
    auto parsed = foundation::parseJSON(*text);
    if (!parsed) throw ScriptException("The script value did not give valid JSON.");
    return parsed;
}

std::optional<std::string> ScriptValue::toJSONText() const {
    if (!handle_) return std::nullopt;
    JSGlobalContextRef context = rawContext();
    JSValueRef value = raw();
    JSValueRef exception = nullptr;
    // The engine's JSON.stringify gives the same text as its C entry point (JSValueCreateJSONString) and
    // is markedly faster on large answers.
    JSValueRef result =
        JSObjectCallAsFunction(context, handle_->core->jsonStringify(), nullptr, 1, &value, &exception);
    // A cyclic object ends here, as does a toJSON method that throws. The error goes to the caller
    // and not to the handler.
    if (exception) throw ScriptException::fromThrownValue(wrap(handle_->core, exception));
    // stringify answers undefined for values that JSON cannot express, such as undefined itself or
    // a function.
    if (!JSValueIsString(context, result)) return std::nullopt;
    JSStringRef text = JSValueToStringCopy(context, result, nullptr);
    if (!text) return std::nullopt;
    std::string json = jsonTextToUTF8(*handle_->core, text);
    JSStringRelease(text);
    return json;
}

ScriptValue ScriptValue::property(const std::string& name) const {
    // Primitives are not boxed, so "length" of a script string gives undefined here, unlike in
    // script.
    if (!isObject()) return handle_ ? wrap(handle_->core, JSValueMakeUndefined(rawContext())) : ScriptValue();
    JSGlobalContextRef context = rawContext();
    JSStringHolder key(name);
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectGetProperty(context, const_cast<JSObjectRef>(raw()), key.get(), &exception);
    // A getter that throws is reported, and the caller sees the same undefined as for a missing
    // property.
    if (exception) {
        handle_->core->reportException(ScriptException::fromThrownValue(wrap(handle_->core, exception)));
        value = nullptr;
    }
    return wrap(handle_->core, value ? value : JSValueMakeUndefined(context));
}

void ScriptValue::setProperty(const std::string& name, const ScriptValue& value, bool readOnly) const {
    // Setting on a primitive or an empty value does nothing and reports nothing.
    if (!isObject()) return;
    JSGlobalContextRef context = rawContext();
    JSStringHolder key(name);
    JSValueRef exception = nullptr;
    JSPropertyAttributes attributes =
        readOnly ? kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete : kJSPropertyAttributeNone;
    JSObjectSetProperty(context, const_cast<JSObjectRef>(raw()), key.get(),
                        value.isEmpty() ? JSValueMakeUndefined(context) : value.raw(), attributes, &exception);
    if (exception) handle_->core->reportException(ScriptException::fromThrownValue(wrap(handle_->core, exception)));
}

bool ScriptValue::hasProperty(const std::string& name) const {
    if (!isObject()) return false;
    JSStringHolder key(name);
    // Inherited properties count as well, as with the `in` operator.
    return JSObjectHasProperty(rawContext(), const_cast<JSObjectRef>(raw()), key.get());
}

ScriptValue ScriptValue::call(const std::vector<ScriptValue>& arguments, const ScriptValue& thisObject) const {
    return callWith(arguments, thisObject, true);
}

ScriptValue ScriptValue::callOrThrow(const std::vector<ScriptValue>& arguments, const ScriptValue& thisObject) const {
    return callWith(arguments, thisObject, false);
}

ScriptValue ScriptValue::invokeMethod(const std::string& name, const std::vector<ScriptValue>& arguments) const {
    return invokeWith(name, arguments, true);
}

ScriptValue ScriptValue::invokeMethodOrThrow(const std::string& name, const std::vector<ScriptValue>& arguments) const {
    return invokeWith(name, arguments, false);
}

ScriptValue ScriptValue::callWith(const std::vector<ScriptValue>& arguments, const ScriptValue& thisObject,
                                  bool report) const {
    // Thrown even when errors are to be reported, because an empty value has no core and so no
    // handler to report to.
    if (!handle_) throw ScriptException("The script value is empty.");
    const auto& core = handle_->core;
    JSGlobalContextRef context = rawContext();
    JSValueRef exception = nullptr;
    JSValueRef result = nullptr;
    if (!isFunction()) {
        // Made as a script Error so that a value that cannot be called takes the same path below
        // as a function that throws.
        exception = makeRawError(context, "The value is not a function");
    } else {
        // Raw pointers that stay valid because `arguments` holds their protections throughout the
        // call.
        std::vector<JSValueRef> values;
        values.reserve(arguments.size());
        for (const auto& argument : arguments) {
            values.push_back(argument.isEmpty() ? JSValueMakeUndefined(context) : argument.raw());
        }
        // With null the engine uses the global object as `this`, so an empty or primitive
        // `thisObject` means the global object.
        JSObjectRef self = thisObject.isObject() ? const_cast<JSObjectRef>(thisObject.raw()) : nullptr;
        result = JSObjectCallAsFunction(context, const_cast<JSObjectRef>(raw()), self, values.size(), values.data(),
                                        &exception);
    }
    if (exception) {
        ScriptException error = ScriptException::fromThrownValue(wrap(core, exception));
        if (!report) throw error;
        core->reportException(error);
        // After a report the caller gets undefined and cannot tell it from a function that
        // returned undefined; callOrThrow is for callers that must know.
        result = nullptr;
    }
    return wrap(core, result ? result : JSValueMakeUndefined(context));
}

ScriptValue ScriptValue::invokeWith(const std::string& name, const std::vector<ScriptValue>& arguments,
                                    bool report) const {
    if (!handle_) throw ScriptException("The script value is empty.");
    if (!isObject()) {
        // Calling "go" on the number 5 gives "Cannot call method go of 5". This error carries no
        // script value.
        ScriptException error("Cannot call method " + name + " of " + toString());
        if (!report) throw error;
        handle_->core->reportException(error);
        return wrap(handle_->core, JSValueMakeUndefined(rawContext()));
    }
    JSStringHolder key(name);
    JSValueRef exception = nullptr;
    JSValueRef method = JSObjectGetProperty(rawContext(), const_cast<JSObjectRef>(raw()), key.get(), &exception);
    if (exception) {
        ScriptException error = ScriptException::fromThrownValue(wrap(handle_->core, exception));
        if (!report) throw error;
        handle_->core->reportException(error);
        return wrap(handle_->core, JSValueMakeUndefined(rawContext()));
    }
    // The method runs with this object as `this`. A missing method arrives as undefined, which
    // callWith turns into its "not a function" error.
    return wrap(handle_->core, method).callWith(arguments, *this, report);
}

bool ScriptValue::strictEquals(const ScriptValue& other) const {
    // Empty equals empty and undefined, but not null. Otherwise this is script's ===, under which
    // NaN does not equal itself.
    if (!handle_ || !other.handle_) return isUndefined() && other.isUndefined();
    return JSValueIsStrictEqual(rawContext(), raw(), other.raw());
}

}  // namespace platform::script
