/*
 * Keeps listeners in a map guarded by one mutex and hands committed changes to them. Each entry is
 * stored under a fresh random UUID with the id of its store, so it can be erased singly by the
 * first or in bulk by the second. Callbacks run after the lock is released, so one may add or
 * remove listeners without deadlock.
 */
#include "Dastrel/Sources/SqliteStore/SQLiteStoreNotifier.h"

#include "Platform/Foundation/UUID.h"

namespace dastrel {

SQLiteStoreNotifier& SQLiteStoreNotifier::shared() {
    // Never destroyed, like the worker threads on which stores and script reach it.
    static auto* notifier = new SQLiteStoreNotifier();
    return *notifier;
}

std::string SQLiteStoreNotifier::add(std::uint64_t storeID, SQLiteStoreChangeListener callback) {
    std::string id = platform::foundation::UUID::random().uuidString();
    std::lock_guard lock(mutex_);
    listeners_.emplace(id, SQLiteStoreListener{storeID, id, std::move(callback)});
    return id;
}

void SQLiteStoreNotifier::unsubscribe(const std::string& id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

void SQLiteStoreNotifier::unsubscribeListeners(std::uint64_t storeID) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [storeID](const auto& entry) { return entry.second.storeID == storeID; });
}

void SQLiteStoreNotifier::notifyOfChanges(const std::vector<SQLiteStoreChange>& changes) {
    std::vector<SQLiteStoreChangeListener> callbacks;
    {
        // A listener removed after this copy is made still hears these changes once; one added
        // after it waits for the next batch.
        std::lock_guard lock(mutex_);
        callbacks.reserve(listeners_.size());
        for (const auto& [id, listener] : listeners_) callbacks.push_back(listener.callback);
    }
    for (const auto& callback : callbacks) callback(changes);
}

std::size_t SQLiteStoreNotifier::listenerCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
}

}  // namespace dastrel
