// The draft manager over the worker's draft-manager object ("draftManager").
//
// Every call into the worker is made on the object's script context queue. The five promise
// operations (getQueue, removeItem, replaceItem, mergeAction, setMetadata) and every change event reach
// callers on the serial queue "DraftManagerNotification", in the order handed to it; each result
// callback is called exactly once (a worker function that throws, returns no promise or whose context
// is gone answers a failure). addExternalAction and setExternalActionExecutor answer on the context
// queue (where the worker's promise reactions run), except an executor registration replayed at
// creation, answered on the creation's `queue`.
//
// Creation registers the change listener with the worker and replays the given batch: start or stop,
// executor, external actions, listeners (moved here, their handles rewired), queue reads, removals,
// replacements, merges, metadata requests. Destruction asks the worker, on its queue, to forget the
// listener and the executor.
//
// Thread safety: every operation may be called from any thread. Held by std::shared_ptr.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/DraftManagerBatch.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Script/ScriptContext.h"
#include "Platform/Script/ScriptValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace dastrel {

class DASTREL_EXPORT DraftManager final : public DraftManagerProtocol,
                                          public BatchingDraftManagerProtocol,
                                          public std::enable_shared_from_this<DraftManager> {
public:
    static constexpr const char* externalActionHandlerId = "EXTERNAL_ACTION";

    static std::shared_ptr<DraftManager> create(platform::script::ScriptValue draftManager,
                                                std::shared_ptr<DraftManagerBatch> batching,
                                                std::shared_ptr<platform::dispatch::DispatchQueue> queue);
    DraftManager(const DraftManager&) = delete;
    DraftManager& operator=(const DraftManager&) = delete;
    ~DraftManager() override;

    std::shared_ptr<DraftManagerBatch> batching() const override { return batching_; }

    void getQueue(DraftStateCallback response) override;
    void removeItem(const std::string& id, DraftStateCallback completion) override;
    void replaceItem(const std::string& actionId, const std::string& withId, DraftItemCallback completion) override;
    void mergeAction(const std::string& sourceId, const std::string& targetId, DraftItemCallback completion) override;
    void setMetadata(const std::string& actionId, const DraftMetadata& metadata, DraftItemCallback completion) override;
    // The worker is not called; events reported after the handle was called no longer reach the listener.
    std::shared_ptr<DraftManagerUnsubscribe> registerOnChangedListener(DraftChangeListener listener) override;
    void startQueue() override;
    void stopQueue() override;
    void setExternalActionExecutor(ExternalActionExecutor executor, DraftVoidCallback completion) override;
    void addExternalAction(const std::string& targetId, const DraftMetadata& metadata,
                           DraftItemCallback completion) override;

    const std::shared_ptr<platform::dispatch::DispatchQueue>& notificationQueue() const { return notificationQueue_; }

private:
    struct Token {};

public:
    DraftManager(Token, platform::script::ScriptValue draftManager);

private:
    using ArgumentsBuilder =
        std::function<std::vector<platform::script::ScriptValue>(platform::script::ScriptContext&)>;

    void registerChangeListener();
    void replay(const std::shared_ptr<DraftManagerBatch>& batch,
                const std::shared_ptr<platform::dispatch::DispatchQueue>& queue);
    void moveListener(const std::string& key, const std::shared_ptr<DraftListenerSubscription>& listener);
    // Runs `work` on the context queue, or `contextGone` at once when the context no longer exists.
    void onContext(std::function<void(platform::script::ScriptContext&)> work, std::function<void()> contextGone);
    template <class T>
    void callJSFunction(const char* name, ArgumentsBuilder arguments,
                        std::function<void(platform::foundation::Result<T>)> completion);
    void callListeners(const DraftManagerState& state, DraftQueueItemOperationType type,
                       const std::optional<DraftQueueItem>& item);
    // Records the executor for a successor, then has the worker use it in place of the previous one;
    // `completion` is answered once, on `deliveryQueue` when there is one.
    void registerExecutor(ExternalActionExecutor executor, DraftVoidCallback completion,
                          std::shared_ptr<platform::dispatch::DispatchQueue> deliveryQueue);
    // Keeps the executor in the batch; returns the worker's unsubscribe function of the previous one.
    std::optional<platform::script::ScriptValue> recordExecutor(const ExternalActionExecutor& executor,
                                                                const DraftVoidCallback& completion);
    // On the context queue: ends the previous executor and hands the worker a bridge to `executor`.
    void installExecutor(platform::script::ScriptContext& context, const ExternalActionExecutor& executor,
                         const std::optional<platform::script::ScriptValue>& previous,
                         const DraftVoidCallback& deliver);
    // Keeps the unsubscribe function the worker's promise resolves to and answers `deliver`.
    void settleExecutorRegistration(const platform::script::ScriptValue& promise, const DraftVoidCallback& deliver);

    platform::script::ScriptValue draftManager_;
    std::weak_ptr<platform::script::ScriptContext> context_;
    const std::shared_ptr<DraftManagerBatch> batching_ = std::make_shared<DraftManagerBatch>();
    const std::shared_ptr<platform::dispatch::DispatchQueue> notificationQueue_;

    std::mutex lock_;
    std::optional<platform::script::ScriptValue> unsubscribe_;
    std::optional<platform::script::ScriptValue> externalActionUnsubscribe_;
};

}  // namespace dastrel
