#include "Platform/Script/Internal/ContextCore.h"

#include "Platform/Script/ScriptException.h"

#include <cassert>
#include <exception>
#include <utility>

namespace platform::script::internal {

ContextCore::ContextCore(JSGlobalContextRef context, std::shared_ptr<dispatch::DispatchQueue> queue)
    : context_(context), queue_(std::move(queue)) {}

JSGlobalContextRef ContextCore::context() const {
    if (closed_.load()) throw ScriptException("The script context is gone.");
    assert(isOnQueue() && "a script context is used only from its own queue");
    return context_;
}

JSObjectRef ContextCore::functionPrototype() {
    if (!functionPrototype_) {
        JSGlobalContextRef raw = context();
        JSObjectRef plain = JSObjectMakeFunctionWithCallback(raw, nullptr, nullptr);
        functionPrototype_ = JSValueToObject(raw, JSObjectGetPrototype(raw, plain), nullptr);
    }
    return functionPrototype_;
}

void ContextCore::close() {
    assert(isOnQueue());
    if (closed_.exchange(true)) return;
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
        fn = nullptr;
    });
}

void releaseProtectedValue(const std::shared_ptr<ContextCore>& core, JSValueRef value) {
    if (core->isOnQueue()) {
        if (!core->isClosed()) JSValueUnprotect(core->context(), value);
        return;
    }
    core->queue()->async([core, value] {
        if (!core->isClosed()) JSValueUnprotect(core->context(), value);
    });
}

namespace {

// Decodes one UTF-8 sequence at `i`; sets `length` to the bytes consumed. Malformed input gives U+FFFD
// and consumes one byte.
char32_t decodeUTF8(std::string_view utf8, std::size_t i, std::size_t& length) {
    auto byteAt = [&utf8](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    unsigned char lead = byteAt(i);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t need = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead < 0xE0) {
        need = 1, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        need = 2, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        need = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0xFFFD;
    }
    if (i + need >= utf8.size()) return 0xFFFD;
    for (std::size_t k = 1; k <= need; ++k) {
        if ((byteAt(i + k) & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (byteAt(i + k) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0xFFFD;
    length = need + 1;
    return code;
}

}  // namespace

JSStringRef makeJSString(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t length = 1;
        char32_t code = decodeUTF8(utf8, i, length);
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size());
}

std::string toUTF8(JSStringRef string) {
    const JSChar* units = JSStringGetCharactersPtr(string);
    std::size_t count = JSStringGetLength(string);
    std::string out;
    out.reserve(count);
    auto append = [&out](char32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        char32_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            append(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            append(0xFFFD);
        } else {
            append(unit);
        }
    }
    return out;
}

}  // namespace platform::script::internal
