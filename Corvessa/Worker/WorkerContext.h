// One JavaScript context of a worker boot: a script context in a context group of its own, on the serial
// queue "com.quorvane.velmora.WorkerContext", with the worker's timers, its "onEnvironmentReady" global
// and its bridge.
//
// Scripts run only on the context's queue: evaluate and execute REQUIRE it (asserted as the script layer
// does). A failed evaluation is logged "Error returned to native caller: <error> for script: <path>"
// (error, worker, unspecified), where <error> is the WorkerEnvironmentError's case form and an exception's
// text is the thrown value's string form ("TypeError: bad", "undefined" for `throw undefined`). Exceptions
// of native-to-script calls that nobody took (a timer handler, a promise reaction) are logged
// "Unhandled JavaScript exception: <text>" (error, worker, js) and go no further.
//
// Thread safety: make(), queue() and scriptContext() may be called from any thread; install(), evaluate()
// and execute() REQUIRE the context's queue. Held by std::shared_ptr; what it installs in script holds
// it weakly, so dropping the last owner closes the context.
#pragma once

#include "Corvessa/Bootstrap/ScriptExecutable.h"
#include "Corvessa/Export.h"
#include "Outside/Cumulex/JSContextBridge.h"
#include "Outside/Cumulex/Plugin.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

class WorkerTimers;

class CORVESSA_EXPORT WorkerContext final : public ScriptExecutable {
public:
    static constexpr const char* kQueueLabel = "com.quorvane.velmora.WorkerContext";

    // Makes a script context on a new serial queue with the given label. Gives nothing (or throws a
    // ScriptException) when the engine makes no context.
    using ContextFactory =
        std::function<std::shared_ptr<platform::script::ScriptContext>(const std::string& queueLabel)>;

    // A new context with its exception handler installed. Throws WorkerEnvironmentError::cannotCreateContext
    // when `factory` (by default ScriptContext::create) makes no context.
    static std::shared_ptr<WorkerContext> make(const ContextFactory& factory = {});

    WorkerContext(const WorkerContext&) = delete;
    WorkerContext& operator=(const WorkerContext&) = delete;
    ~WorkerContext() override;

    const std::shared_ptr<platform::dispatch::DispatchQueue>& queue() const;
    const std::shared_ptr<platform::script::ScriptContext>& scriptContext() const { return context_; }

    // Installs, before any script runs: the timers, the global "onEnvironmentReady" running `readyHandler`,
    // and the worker bridge over `plugins` (`__cumulex.plugins.<namespace>`). Throws the bridge's
    // CumulexError when the plugins cannot be bound.
    // REQUIRES: on the context's queue; called once.
    void install(std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins,
                 platform::script::ScriptValue::NativeFunction readyHandler);

    // Evaluates `script` with `sourcePath` as its source URL. Gives the completion value (nothing for
    // undefined) or a WorkerEnvironmentError: badSourcePath (nothing runs) when `sourcePath` is not URL
    // text, else exception(text). Each failure is logged as the header says.
    // REQUIRES: on the context's queue.
    platform::foundation::Result<std::optional<platform::script::ScriptValue>> evaluate(
        const std::string& script, const std::optional<std::string>& sourcePath);

    // evaluate() under `name`, throwing the WorkerEnvironmentError of a failure.
    // REQUIRES: on the context's queue.
    void execute(const std::string& script, const std::optional<std::string>& name) override;

    // The text of a thrown value: its string form; "JSContext stack size was exceeded" when converting
    // it raises another exception; "Unable to parse exception from javascript." without a value.
    // REQUIRES: on the context's queue.
    static std::string exceptionText(const platform::script::ScriptException& exception);

private:
    struct Token {};

public:
    WorkerContext(Token, std::shared_ptr<platform::script::ScriptContext> context);

private:
    const std::shared_ptr<platform::script::ScriptContext> context_;
    std::shared_ptr<WorkerTimers> timers_;
    std::shared_ptr<outside::cumulex::JSContextBridge> bridge_;
};

}  // namespace corvessa
