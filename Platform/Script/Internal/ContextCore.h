// The state that a script context shares with its values and native functions: the JavaScriptCore
// global context, the serial queue it lives on, whether it has been closed, the exception handler, the
// engine's own JSON.stringify, and a text buffer that conversions on the queue reuse.
//
// A ScriptContext owns the JavaScriptCore context and closes the core when it goes; values and native
// functions hold the core (never the ScriptContext), so holding a value never keeps a context alive.
// After close(), the JavaScriptCore context is released and every value operation throws.
//
// Thread safety: `closed` and the handler may be read from any thread; close() and every JavaScriptCore
// call run on `queue`. Internal to Platform/Script.
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Script/Export.h"

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

namespace platform::script {

class ScriptContext;
class ScriptException;

namespace internal {

class PLATFORM_SCRIPT_EXPORT ContextCore : public std::enable_shared_from_this<ContextCore> {
public:
    using ExceptionHandler = std::function<void(const ScriptException&)>;

    ContextCore(JSGlobalContextRef context, std::shared_ptr<dispatch::DispatchQueue> queue);
    ContextCore(const ContextCore&) = delete;
    ContextCore& operator=(const ContextCore&) = delete;

    // The JavaScriptCore context. Throws ScriptException once the context is closed.
    // REQUIRES: on the queue (asserted; the failure names the function at `where`).
    JSGlobalContextRef context(std::source_location where = std::source_location::current()) const;
    bool isClosed() const { return closed_.load(); }
    const std::shared_ptr<dispatch::DispatchQueue>& queue() const { return queue_; }
    bool isOnQueue() const { return queue_->isCurrent(); }

    // The context's own Function.prototype (the one script cannot replace), found once and kept: the
    // global object holds it for as long as the context lives. REQUIRES: on the queue; not closed.
    JSObjectRef functionPrototype();
    // The engine's own JSON.stringify, taken when the core is made, before any script could replace it.
    // REQUIRES: on the queue; not closed.
    JSObjectRef jsonStringify() const;

    // Releases the JavaScriptCore context, which finalizes every object in it.
    // REQUIRES: on the queue; called once.
    void close();

    void setOwner(std::weak_ptr<ScriptContext> owner) { owner_ = std::move(owner); }
    std::shared_ptr<ScriptContext> owner() const { return owner_.lock(); }

    void setExceptionHandler(ExceptionHandler handler);
    // Hands `exception` to the exception handler, if any.
    void reportException(const ScriptException& exception) const;

    // Runs `fn` on the queue: inline when already on it, else later. Exceptions escaping `fn` go to the
    // exception handler.
    void perform(std::function<void()> fn) const;

    // A buffer of at least `size` bytes, kept for the next conversion, for a conversion that is done with
    // it before it returns. Its bytes are whatever the last conversion left. Above 4 MiB it is empty: the
    // caller allocates for that one text, so a rare large text does not stay resident.
    // REQUIRES: on the queue (asserted).
    std::span<char> conversionBuffer(std::size_t size);

private:
    JSGlobalContextRef context_;
    JSObjectRef functionPrototype_ = nullptr;
    JSObjectRef jsonStringify_;
    const std::shared_ptr<dispatch::DispatchQueue> queue_;
    std::atomic<bool> closed_{false};
    std::weak_ptr<ScriptContext> owner_;
    mutable std::mutex handlerMutex_;
    std::shared_ptr<const ExceptionHandler> handler_;
    std::unique_ptr<char[]> conversionBuffer_;
    std::size_t conversionBufferSize_ = 0;
};

// Releases a protected JavaScriptCore value: at once when called on the context's queue, else from a
// block posted to it. Does nothing once the context is closed.
// REQUIRES: not called from a garbage-collector finalizer (JavaScriptCore may not be called there).
PLATFORM_SCRIPT_EXPORT void releaseProtectedValue(const std::shared_ptr<ContextCore>& core, JSValueRef value);

// Conversions between UTF-8 text and JavaScriptCore strings. Invalid UTF-8 and lone surrogates become
// U+FFFD; embedded NUL characters are kept.
PLATFORM_SCRIPT_EXPORT JSStringRef makeJSString(std::string_view utf8);
PLATFORM_SCRIPT_EXPORT std::string toUTF8(JSStringRef string);

// A JSStringRef released when it goes out of scope.
class PLATFORM_SCRIPT_EXPORT JSStringHolder {
public:
    explicit JSStringHolder(std::string_view utf8) : string_(makeJSString(utf8)) {}
    ~JSStringHolder() { JSStringRelease(string_); }
    JSStringHolder(const JSStringHolder&) = delete;
    JSStringHolder& operator=(const JSStringHolder&) = delete;
    JSStringRef get() const { return string_; }

private:
    JSStringRef string_;
};

}  // namespace internal
}  // namespace platform::script
