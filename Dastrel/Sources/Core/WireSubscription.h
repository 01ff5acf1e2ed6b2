// The unsubscribable part of one adapter subscription. It makes sure that the unsubscribe function the
// library returned is called exactly once, from `unsubscribeQueue` and on its script context's queue,
// whether the consumer ends the subscription before or after that function is known, and that the
// data service's clean-up runs once.
//
// Thread safety: every operation may be called from any thread; one mutex makes each state change
// atomic. Held by std::shared_ptr; equal only to itself.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterRequestContext.h"
#include "Dastrel/Sources/Core/BatchUnsubscribable.h"
#include "Platform/Dispatch/OperationQueue.h"
#include "Platform/Script/ScriptValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace dastrel {

class DASTREL_EXPORT WireSubscription : public BatchUnsubscribable,
                                        public std::enable_shared_from_this<WireSubscription> {
public:
    static std::shared_ptr<WireSubscription> make(std::string adapterId, std::string config,
                                                  std::optional<AdapterRequestContext> requestContext,
                                                  std::shared_ptr<platform::dispatch::OperationQueue> unsubscribeQueue);
    WireSubscription(const WireSubscription&) = delete;
    WireSubscription& operator=(const WireSubscription&) = delete;

    const std::string& adapterId() const { return adapterId_; }
    const std::string& config() const { return config_; }
    const std::optional<AdapterRequestContext>& requestContext() const { return requestContext_; }

    bool wasRemovedFromDataService() const;
    void setWasRemovedFromDataService(bool value);
    bool cleanedUpBeforeFunctionSet() const;
    bool jsAlreadyCalled() const;

    // By default the action that schedules the library's function once, or marks an early cancellation.
    std::function<void()> unsubscribe() const override;
    void setUnsubscribe(std::function<void()> closure) override;

    // Stores the library's unsubscribe function. A previous function that was never called is
    // scheduled now; when the consumer already cancelled, the new one is scheduled at once.
    void setUnsubscribeFunc(std::optional<platform::script::ScriptValue> function);
    bool hasUnsubscribeFunc() const;

    // Stores the data service's clean-up; when the consumer already cancelled it runs at once (and is
    // not kept).
    void setCleanupFunc(std::function<void()> cleanup);

    // The closure consumers call to end the subscription. It may run any number of times, on any
    // thread; it keeps the subscription alive.
    std::function<void()> cleanupHandle();

    WireSubscription(std::string adapterId, std::string config, std::optional<AdapterRequestContext> requestContext,
                     std::shared_ptr<platform::dispatch::OperationQueue> unsubscribeQueue);

private:
    void runUnsubscribeAction();
    // REQUIRES: mutex_ held. Marks the stored function called, takes it out and returns it.
    std::optional<platform::script::ScriptValue> takeUncalledFunction();
    void schedule(platform::script::ScriptValue function);
    void runUnsubscribe();

    const std::string adapterId_;
    const std::string config_;
    const std::optional<AdapterRequestContext> requestContext_;
    const std::shared_ptr<platform::dispatch::OperationQueue> unsubscribeQueue_;

    mutable std::mutex mutex_;
    std::function<void()> unsubscribe_;
    bool wasRemovedFromDataService_ = false;
    bool cleanedUpBeforeFunctionSet_ = false;
    bool jsAlreadyCalled_ = false;
    std::optional<platform::script::ScriptValue> unsubscribeFunc_;
    std::function<void()> cleanupFunc_;
};

}  // namespace dastrel
