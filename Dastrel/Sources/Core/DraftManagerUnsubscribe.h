// The handle registerOnChangedListener returns. Callers end their listener by calling whatever closure
// the handle holds at that moment; the owning manager may rewire it when listeners move to a new manager.
//
// Thread safety: the closure is guarded; get and set from any thread.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/BatchUnsubscribable.h"

#include <functional>
#include <mutex>

namespace dastrel {

class DASTREL_EXPORT DraftManagerUnsubscribe final : public BatchUnsubscribable {
public:
    explicit DraftManagerUnsubscribe(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
    DraftManagerUnsubscribe(const DraftManagerUnsubscribe&) = delete;
    DraftManagerUnsubscribe& operator=(const DraftManagerUnsubscribe&) = delete;

    std::function<void()> unsubscribe() const override {
        std::lock_guard lock(mutex_);
        return unsubscribe_;
    }
    void setUnsubscribe(std::function<void()> closure) override {
        std::lock_guard lock(mutex_);
        unsubscribe_ = std::move(closure);
    }

    // Calls the current closure, if any.
    void operator()() const {
        auto closure = unsubscribe();
        if (closure) closure();
    }

private:
    mutable std::mutex mutex_;
    std::function<void()> unsubscribe_;
};

}  // namespace dastrel
