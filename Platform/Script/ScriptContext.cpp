/*
 * Creates an engine context, hands it to a shared ContextCore and forwards nearly all work there.
 * The core owns the engine reference and points back weakly, so values that hold the core do not
 * keep this object alive. Destruction posts the close to the queue, and the posted block holds the
 * core until it has run.
 */
#include "Platform/Script/ScriptContext.h"

#include "Platform/Script/ContextQueueAssertion.h"
#include "Platform/Script/Internal/ContextCore.h"

#include <stdexcept>
#include <utility>

namespace platform::script {

std::shared_ptr<ScriptContext> ScriptContext::create(std::shared_ptr<dispatch::DispatchQueue> queue) {
    // A concurrent queue could run two blocks at once, and the core relies on its queue to keep
    // engine calls apart.
    if (!queue || queue->kind() == dispatch::DispatchQueue::Kind::concurrent) {
        throw std::invalid_argument("a script context needs a serial queue");
    }
    JSContextGroupRef group = JSContextGroupCreate();
    if (!group) throw ScriptException("The script engine made no context group");
    JSGlobalContextRef global = JSGlobalContextCreateInGroup(group, nullptr);
    // The global context retains its group, so the local reference can go at once, before the
    // check below, and neither path leaks it.
    JSContextGroupRelease(group);
    if (!global) throw ScriptException("The script engine made no context");
    auto core = std::make_shared<internal::ContextCore>(global, std::move(queue));
    auto context = std::make_shared<ScriptContext>(Token{}, core);
    // Set after construction because a weak pointer to the context needs the shared one to exist
    // first.
    core->setOwner(context);
    return context;
}

std::shared_ptr<ScriptContext> ScriptContext::create(const std::string& queueLabel) {
    return create(dispatch::DispatchQueue::makeSerial(queueLabel));
}

ScriptContext::ScriptContext(Token, std::shared_ptr<internal::ContextCore> core) : core_(std::move(core)) {}

ScriptContext::~ScriptContext() {
    // Closing later, not inline, so that a context dropped by script-called native code is not torn
    // down under the running script.
    core_->queue()->async([core = core_] { core->close(); });
}

const std::shared_ptr<dispatch::DispatchQueue>& ScriptContext::queue() const { return core_->queue(); }

bool ScriptContext::isOnQueue() const { return core_->isOnQueue(); }

void ScriptContext::perform(std::function<void()> fn) { core_->perform(std::move(fn)); }

ScriptValue ScriptContext::evaluate(const std::string& script, const std::string& sourceURL) {
    JSGlobalContextRef context = core_->context();
    internal::JSStringHolder source(script);
    std::optional<internal::JSStringHolder> url;
    // Without a URL the engine gets null, not an empty name.
    if (!sourceURL.empty()) url.emplace(sourceURL);
    JSValueRef exception = nullptr;
    JSValueRef result = JSEvaluateScript(context, source.get(), nullptr, url ? url->get() : nullptr, 1, &exception);
    // Thrown straight to the caller, with the script's own value inside; a script that does not
    // parse arrives here too, as a SyntaxError.
    if (exception) throw ScriptException::fromThrownValue(ScriptValue::wrap(core_, exception));
    return ScriptValue::wrap(core_, result ? result : JSValueMakeUndefined(context));
}

ScriptValue ScriptContext::globalObject() {
    JSGlobalContextRef context = core_->context();
    return ScriptValue::wrap(core_, JSContextGetGlobalObject(context));
}

void ScriptContext::setExceptionHandler(ExceptionHandler handler) { core_->setExceptionHandler(std::move(handler)); }

void ScriptContext::reportException(const ScriptException& exception) {
    SCRIPT_ASSERT_ON_CONTEXT_QUEUE(*this);
    core_->reportException(exception);
}

void ScriptContext::collectGarbage() { JSGarbageCollect(core_->context()); }

JSGlobalContextRef ScriptContext::rawContext() const { return core_->context(); }

}  // namespace platform::script
