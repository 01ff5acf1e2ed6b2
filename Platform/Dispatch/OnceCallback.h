// A callback that runs at most once, however often and from however many threads it is called.
//
// OnceCallback is move-only; share() turns it into a SharedOnceCallback, whose copies all call the same
// callback: exactly one call wins, the others do nothing. A fallback given at construction runs when the
// callback is let go without any call (by the last copy, on the thread that lets it go), so a caller
// is answered even when its answer is dropped.
//
// A second call is a fault of the caller under RepeatPolicy::report: builds without NDEBUG hand it to
// the repeat reporter (see setRepeatReporter). Where a second call is an expected event (an outside
// party that may answer twice), RepeatPolicy::tolerate ignores it silently.
//
// Thread safety: calls may come from any thread; the callback runs on the thread of the winning call.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace platform::dispatch {

// What a call after the first means.
enum class RepeatPolicy { report, tolerate };

// Receives each repeated call under RepeatPolicy::report, in builds without NDEBUG.
using RepeatReporter = std::function<void()>;

// Installs `reporter` and returns the one it replaces. An empty reporter restores the default, which
// writes a line to standard error and aborts.
PLATFORM_DISPATCH_EXPORT RepeatReporter setRepeatReporter(RepeatReporter reporter);

namespace internal {

PLATFORM_DISPATCH_EXPORT void reportRepeatedCall();

// The state shared by all copies of one once-callback.
template <class... Args>
class PLATFORM_DISPATCH_EXPORT OnceCore {
public:
    OnceCore(std::function<void(Args...)> callback, std::function<void()> fallback, RepeatPolicy policy)
        : callback_(std::move(callback)), fallback_(std::move(fallback)), policy_(policy) {}
    OnceCore(const OnceCore&) = delete;
    OnceCore& operator=(const OnceCore&) = delete;
    ~OnceCore() {
        if (!called_.load() && fallback_) fallback_();
    }

    bool called() const { return called_.load(); }

    void call(Args... args) {
        if (called_.exchange(true)) {
#ifndef NDEBUG
            if (policy_ == RepeatPolicy::report) reportRepeatedCall();
#endif
            return;
        }
        // Lets go of the captures as soon as the call is over.
        auto callback = std::move(callback_);
        fallback_ = nullptr;
        if (callback) callback(std::forward<Args>(args)...);
    }

private:
    std::atomic<bool> called_{false};
    std::function<void(Args...)> callback_;
    std::function<void()> fallback_;
    const RepeatPolicy policy_;
};

}  // namespace internal

template <class Signature>
class SharedOnceCallback;

template <class... Args>
class PLATFORM_DISPATCH_EXPORT SharedOnceCallback<void(Args...)> {
public:
    SharedOnceCallback() = default;

    // Runs the callback if no copy ran it before.
    void operator()(Args... args) const {
        if (core_) core_->call(std::forward<Args>(args)...);
    }

    explicit operator bool() const { return core_ != nullptr; }

    // True once a call has won. Another thread's call may win right after a false answer: use it to skip
    // work that is no longer needed, never in place of the call.
    bool called() const { return core_ && core_->called(); }

private:
    template <class>
    friend class OnceCallback;
    explicit SharedOnceCallback(std::shared_ptr<internal::OnceCore<Args...>> core) : core_(std::move(core)) {}

    std::shared_ptr<internal::OnceCore<Args...>> core_;
};

template <class Signature>
class OnceCallback;

template <class... Args>
class PLATFORM_DISPATCH_EXPORT OnceCallback<void(Args...)> {
public:
    OnceCallback() = default;
    // `fallback` runs if the callback is let go without a call.
    explicit OnceCallback(std::function<void(Args...)> callback, std::function<void()> fallback = {},
                          RepeatPolicy policy = RepeatPolicy::report)
        : core_(std::make_shared<internal::OnceCore<Args...>>(std::move(callback), std::move(fallback), policy)) {}
    OnceCallback(std::function<void(Args...)> callback, RepeatPolicy policy)
        : OnceCallback(std::move(callback), {}, policy) {}

    OnceCallback(const OnceCallback&) = delete;
    OnceCallback& operator=(const OnceCallback&) = delete;
    OnceCallback(OnceCallback&&) noexcept = default;
    OnceCallback& operator=(OnceCallback&&) noexcept = default;

    // Runs the callback on the first call; a moved-from or empty callback does nothing.
    void operator()(Args... args) {
        if (core_) core_->call(std::forward<Args>(args)...);
    }

    explicit operator bool() const { return core_ != nullptr; }

    // True once the callback has been called.
    bool called() const { return core_ && core_->called(); }

    // The copyable form; this object is left empty.
    SharedOnceCallback<void(Args...)> share() && { return SharedOnceCallback<void(Args...)>(std::move(core_)); }

private:
    std::shared_ptr<internal::OnceCore<Args...>> core_;
};

// An answer that may come by several ways (a result or an error): each way calls it with the action
// that delivers its answer, and only the first action runs. A later call is tolerated, for outside
// parties that may answer twice. `fallback` runs if every copy is let go without a call.
using FirstAnswer = SharedOnceCallback<void(const std::function<void()>&)>;

inline FirstAnswer makeFirstAnswer(std::function<void()> fallback = {}) {
    return OnceCallback<void(const std::function<void()>&)>([](const std::function<void()>& deliver) { deliver(); },
                                                            std::move(fallback), RepeatPolicy::tolerate)
        .share();
}

}  // namespace platform::dispatch
