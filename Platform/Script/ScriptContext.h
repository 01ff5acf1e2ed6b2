// A JavaScript global context in a context group of its own, bound to one serial queue.
//
// Every call into the context (evaluating, and every operation of its values) happens on that queue;
// perform() gets there from anywhere. The context lives while its owners hold it; values, native
// functions and callbacks never keep it alive. When the last owner lets go, the context is closed in a
// block posted to its queue (after the blocks already posted): the script heap is released, native
// function bodies are destroyed and the values still held become inert.
//
// Microtasks: JavaScriptCore drains the promise-reaction queue when the outermost call into the engine
// returns. A call made by native code (evaluate, ScriptValue::call, resolving a deferred promise) has
// therefore run the reactions it triggered by the time it returns; a call made from inside a native
// function that script called (a nested call) leaves them to run when script returns to native code.
//
// Thread safety: queue(), isOnQueue(), perform() and setExceptionHandler() may be called from any
// thread; everything else REQUIRES the context's queue (asserted, see ContextQueueAssertion.h).
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Script/Export.h"
#include "Platform/Script/ScriptException.h"
#include "Platform/Script/ScriptValue.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <memory>
#include <string>

namespace platform::script {

class PLATFORM_SCRIPT_EXPORT ScriptContext : public std::enable_shared_from_this<ScriptContext> {
public:
    using ExceptionHandler = std::function<void(const ScriptException& exception)>;

    // A new context used on `queue`. Throws ScriptException when the engine makes no context.
    // REQUIRES: `queue` is serial.
    static std::shared_ptr<ScriptContext> create(std::shared_ptr<dispatch::DispatchQueue> queue);
    // A new context on a new serial queue labelled `queueLabel`.
    static std::shared_ptr<ScriptContext> create(const std::string& queueLabel);

    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;
    ~ScriptContext();

    const std::shared_ptr<dispatch::DispatchQueue>& queue() const;
    // True when the calling thread runs a block of the context's queue.
    bool isOnQueue() const;

    // Runs `fn` on the context's queue: inline when the caller is already on it, else from a posted
    // block (never a sync onto the queue). Exceptions escaping `fn` go to the exception handler.
    void perform(std::function<void()> fn);

    // Evaluates `script` and returns its completion value. Throws ScriptException (carrying the thrown
    // value) when the script throws or does not parse; the exception handler does not see it.
    ScriptValue evaluate(const std::string& script, const std::string& sourceURL = {});

    ScriptValue globalObject();

    // Installs the handler that receives every exception raised by a native-to-script call that the
    // caller did not take (see ScriptValue), and every exception escaping a perform() block. It is
    // called on the context's queue. Without a handler such exceptions are dropped.
    void setExceptionHandler(ExceptionHandler handler);
    // Hands `exception` to the exception handler.
    void reportException(const ScriptException& exception);

    // Runs the garbage collector (collection may finish later).
    void collectGarbage();

    // The underlying JavaScriptCore context, for code that calls the C API directly.
    JSGlobalContextRef rawContext() const;
    // The state shared with this context's values; for the script layer's own use.
    const std::shared_ptr<internal::ContextCore>& core() const { return core_; }

private:
    struct Token {};

public:
    ScriptContext(Token, std::shared_ptr<internal::ContextCore> core);

private:
    std::shared_ptr<internal::ContextCore> core_;
};

}  // namespace platform::script
