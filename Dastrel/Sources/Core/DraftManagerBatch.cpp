/*
 * Adds change listeners to a batch under random keys and builds the closures that erase them
 * again, both under the batch's mutex.
 */
#include "Dastrel/Sources/Core/DraftManagerBatch.h"

#include "Platform/Foundation/UUID.h"

namespace dastrel {

std::shared_ptr<DraftManagerUnsubscribe> registerListener(const std::shared_ptr<DraftManagerBatch>& batch,
                                                          DraftChangeListener listener) {
    std::string key = platform::foundation::UUID::random().uuidString();
    auto handle = std::make_shared<DraftManagerUnsubscribe>(listenerRemoval(batch, key));
    std::lock_guard lock(batch->mutex);
    batch->subscriptions[key] = std::make_shared<DraftListenerSubscription>(std::move(listener), handle);
    return handle;
}

std::function<void()> listenerRemoval(const std::shared_ptr<DraftManagerBatch>& batch, std::string key) {
    // Held weakly so that a handle outliving the batch does not keep it alive; calling it then
    // does nothing.
    std::weak_ptr<DraftManagerBatch> weakBatch = batch;
    return [weakBatch, key = std::move(key)] {
        auto batch = weakBatch.lock();
        if (!batch) return;
        std::lock_guard lock(batch->mutex);
        // Erasing an absent key does nothing, so the closure may run more than once.
        batch->subscriptions.erase(key);
    };
}

}  // namespace dastrel
