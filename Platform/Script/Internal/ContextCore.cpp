/*
 * Guards the engine context behind a closed flag and a queue assertion, so that callers reach it
 * through context() and get an exception once close() has run. Work arrives through perform(),
 * which turns whatever escapes a block into a ScriptException for the handler; the handler is read
 * under a mutex but called outside it. Values let go on other threads are unprotected in posted
 * blocks that look at the closed flag again. The text helpers at the end convert between UTF-8 and
 * the engine's UTF-16.
 */
#include "Platform/Script/Internal/ContextCore.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/UTF8.h"
#include "Platform/Script/ScriptException.h"

#include <exception>
#include <utility>

namespace platform::script::internal {

namespace {

// The global object's JSON.stringify, protected so that it lives as long as the context even if script
// replaces it.
JSObjectRef takeJSONStringify(JSGlobalContextRef context) {
    JSStringHolder jsonName("JSON");
    JSStringHolder stringifyName("stringify");
    JSValueRef json = JSObjectGetProperty(context, JSContextGetGlobalObject(context), jsonName.get(), nullptr);
    JSObjectRef jsonObject = JSValueToObject(context, json, nullptr);
    JSValueRef stringify = JSObjectGetProperty(context, jsonObject, stringifyName.get(), nullptr);
    JSValueProtect(context, stringify);
    return JSValueToObject(context, stringify, nullptr);
}

}  // namespace

// Takes over the caller's reference to the context without retaining it; close() is what gives it
// back.
ContextCore::ContextCore(JSGlobalContextRef context, std::shared_ptr<dispatch::DispatchQueue> queue)
    : context_(context), jsonStringify_(takeJSONStringify(context)), queue_(std::move(queue)) {}

JSGlobalContextRef ContextCore::context(std::source_location where) const {
    // Tested before the assertion, so a late call on any thread gets an exception that can be
    // caught instead of a failed queue check.
    if (closed_.load()) throw ScriptException("The script context is gone.");
    DISPATCH_ASSERT_ON_QUEUE_AT(*queue_, where);
    return context_;
}

JSObjectRef ContextCore::functionPrototype() {
    if (!functionPrototype_) {
        JSGlobalContextRef raw = context();
        // This function is never called. It exists to have its prototype read, which the engine
        // sets from its own record and not from the global `Function` that script may reassign.
        JSObjectRef plain = JSObjectMakeFunctionWithCallback(raw, nullptr, nullptr);
        functionPrototype_ = JSValueToObject(raw, JSObjectGetPrototype(raw, plain), nullptr);
    }
    return functionPrototype_;
}

JSObjectRef ContextCore::jsonStringify() const {
    context();  // Asserts the queue and throws once closed.
    return jsonStringify_;
}

void ContextCore::close() {
    DISPATCH_ASSERT_ON_QUEUE(*queue_);
    // The flag goes up before anything is released: finalizers set off by the release post blocks
    // that drop values, and those blocks must find the context closed and leave it alone. The
    // exchange also makes a second call return here.
    if (closed_.exchange(true)) return;
    // Unprotecting needs a live context, so it comes before the release.
    JSValueUnprotect(context_, jsonStringify_);
    JSGlobalContextRelease(context_);
    context_ = nullptr;
    functionPrototype_ = nullptr;
}

void ContextCore::setExceptionHandler(ExceptionHandler handler) {
    auto shared = handler ? std::make_shared<const ExceptionHandler>(std::move(handler)) : nullptr;
    std::lock_guard lock(handlerMutex_);
    handler_ = std::move(shared);
}

void ContextCore::reportException(const ScriptException& exception) const {
    std::shared_ptr<const ExceptionHandler> handler;
    {
        // Copying the pointer keeps the handler alive through the call even if another thread
        // replaces it, and calling it unlocked lets a handler install a new one without deadlock.
        std::lock_guard lock(handlerMutex_);
        handler = handler_;
    }
    if (!handler) return;
    try {
        (*handler)(exception);
    } catch (...) {
        // A handler that throws has nobody left to report to.
    }
}

std::span<char> ContextCore::conversionBuffer(std::size_t size) {
    constexpr std::size_t kLargestKept = std::size_t{4} << 20;
    DISPATCH_ASSERT_ON_QUEUE(*queue_);
    if (size > kLargestKept) return {};
    // Grows to the exact size asked and never shrinks. Growing frees the old block, so a span from
    // an earlier call must not be used after this one.
    if (size > conversionBufferSize_) {
        conversionBuffer_ = std::make_unique_for_overwrite<char[]>(size);
        conversionBufferSize_ = size;
    }
    return {conversionBuffer_.get(), conversionBufferSize_};
}

void ContextCore::perform(std::function<void()> fn) const {
    auto run = [self = shared_from_this()](const std::function<void()>& block) {
        try {
            block();
        } catch (const ScriptException& exception) {
            self->reportException(exception);
        } catch (const std::exception& exception) {
            self->reportException(ScriptException(exception.what()));
        } catch (...) {
            self->reportException(ScriptException("unknown exception"));
        }
    };
    if (isOnQueue()) {
        run(fn);
        return;
    }
    queue_->async([run, fn = std::move(fn)]() mutable {
        run(fn);
        // Destroys what the function captured here, on the queue, while `run` still holds the
        // core.
        fn = nullptr;
    });
}

void releaseProtectedValue(const std::shared_ptr<ContextCore>& core, JSValueRef value) {
    if (core->isOnQueue()) {
        if (!core->isClosed()) JSValueUnprotect(core->context(), value);
        return;
    }
    core->queue()->async([core, value] {
        // The context may have been closed between posting and running. Without this second look
        // context() would throw inside the block.
        if (!core->isClosed()) JSValueUnprotect(core->context(), value);
    });
}

JSStringRef makeJSString(std::string_view utf8) {
    // One unit per input byte is enough: sequences of one to three bytes give one unit, and those
    // of four bytes give two.
    std::u16string units(utf8.size(), u'\0');
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // ASCII (most text) widens byte by byte; only other sequences need decoding.
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            units[count++] = static_cast<char16_t>(utf8[i++]);
            continue;
        }
        auto [code, length] = foundation::decodeUTF8(utf8, i);
        if (code >= 0x10000) {
            code -= 0x10000;
            // U+1F600 leaves 0xF600 after the subtraction; its top ten bits, 0x3D, give 0xD83D and
            // its low ten, 0x200, give 0xDE00.
            units[count++] = static_cast<char16_t>(0xD800 + (code >> 10));
            units[count++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            units[count++] = static_cast<char16_t>(code);
        }
        i += length;
    }
    return JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), count);
}

std::string toUTF8(JSStringRef string) {
    const JSChar* units = JSStringGetCharactersPtr(string);
    std::size_t count = JSStringGetLength(string);
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t unit = units[i];
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
        } else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
                   units[i + 1] < 0xE000) {
            // The reverse of the split in makeJSString: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
            // 0x200, which is 0x1F600.
            foundation::appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            foundation::appendUTF8(out, foundation::kReplacementCharacter);
        } else {
            foundation::appendUTF8(out, unit);
        }
    }
    return out;
}

}  // namespace platform::script::internal
