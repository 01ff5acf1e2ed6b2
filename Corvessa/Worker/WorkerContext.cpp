/*
 * Gives one script context its native globals and runs scripts in it, turning what they throw into
 * worker errors. The context is made with its exception handler in place; install must then run on
 * the context's queue before the first script, which may use the timers, the ready function or the
 * bridge at once. Evaluation reports a failure as a result, and the throwing variant is built on
 * it, so both log through one helper.
 */
#include "Corvessa/Worker/WorkerContext.h"

#include "Corvessa/Bootstrap/WorkerEnvironmentError.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Worker/WorkerTimers.h"
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/ScriptException.h"

namespace corvessa {

using platform::foundation::Result;
using platform::script::ScriptContext;
using platform::script::ScriptException;
using platform::script::ScriptValue;

namespace {

using EvaluateResult = Result<std::optional<ScriptValue>>;

EvaluateResult failure(WorkerEnvironmentError error, const std::optional<std::string>& sourcePath) {
    Logger::error("Error returned to native caller: " + error.description() + " for script: " + sourcePath.value_or(""),
                  Logger::Subsystem::worker, Logger::Category::unspecified);
    return EvaluateResult::failure(platform::foundation::makeError(std::move(error)));
}

std::shared_ptr<ScriptContext> createContext(const WorkerContext::ContextFactory& factory) {
    try {
        return factory ? factory(WorkerContext::kQueueLabel) : ScriptContext::create(WorkerContext::kQueueLabel);
    } catch (const ScriptException&) {
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<WorkerContext> WorkerContext::make(const ContextFactory& factory) {
    auto context = createContext(factory);
    if (!context) throw WorkerEnvironmentError::cannotCreateContext();
    // Takes the exceptions that reach no native caller. It captures nothing, so the context does
    // not own a handler that in turn owns the context.
    context->setExceptionHandler([](const ScriptException& exception) {
        Logger::error("Unhandled JavaScript exception: " + exceptionText(exception), Logger::Subsystem::worker,
                      Logger::Category::js);
    });
    return std::make_shared<WorkerContext>(Token{}, std::move(context));
}

WorkerContext::WorkerContext(Token, std::shared_ptr<ScriptContext> context) : context_(std::move(context)) {}

WorkerContext::~WorkerContext() = default;

const std::shared_ptr<platform::dispatch::DispatchQueue>& WorkerContext::queue() const { return context_->queue(); }

void WorkerContext::install(std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins,
                            ScriptValue::NativeFunction readyHandler) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(*context_);
    // The member is what keeps the timer table alive: the script globals reach it weakly and would
    // do nothing once it was gone.
    timers_ = WorkerTimers::install(*context_);
    context_->globalObject().setProperty(
        "onEnvironmentReady", ScriptValue::makeFunction(*context_, "onEnvironmentReady", std::move(readyHandler)));
    bridge_ = outside::cumulex::BridgeBuilder::createBridge(context_, std::move(plugins));
}

Result<std::optional<ScriptValue>> WorkerContext::evaluate(const std::string& script,
                                                           const std::optional<std::string>& sourcePath) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(*context_);
    if (sourcePath && !platform::foundation::URL::fromString(*sourcePath)) {
        return failure(WorkerEnvironmentError::badSourcePath(), sourcePath);
    }
    try {
        ScriptValue value = context_->evaluate(script, sourcePath.value_or(""));
        // Only undefined becomes an empty success; a script that ends in null, 0 or an empty
        // string still gives a value.
        if (value.isUndefined()) return EvaluateResult::success(std::nullopt);
        return EvaluateResult::success(std::move(value));
    } catch (const ScriptException& exception) {
        return failure(WorkerEnvironmentError::exception(exceptionText(exception)), sourcePath);
    }
}

void WorkerContext::execute(const std::string& script, const std::optional<std::string>& name) {
    auto result = evaluate(script, name);
    if (result.isSuccess()) return;
    // The reference cast holds because evaluate makes its errors only through failure(), which
    // wraps a WorkerEnvironmentError; another error type would raise std::bad_cast here.
    throw dynamic_cast<const WorkerEnvironmentError&>(*result.error());
}

std::string WorkerContext::exceptionText(const ScriptException& exception) {
    if (!exception.value()) return "Unable to parse exception from javascript.";
    try {
        // Conversion can run script, such as a thrown object's own toString, so it can throw in
        // turn. The fixed text below then stands for any such second exception, whatever its
        // cause.
        return exception.value()->toStringOrThrow();
    } catch (const ScriptException&) {
        return "JSContext stack size was exceeded";
    }
}

}  // namespace corvessa
