// The process-wide register of listeners for committed store changes.
//
// A listener hears the changes of every store's batches. Each listener remembers the store it was
// registered through, so a store that closes can drop its own listeners.
//
// Thread safety: every operation may be called from any thread; notifications run the callbacks of a
// snapshot of the register, outside its lock, on the calling thread (a store's connection queue).
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/SQLiteOperation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dastrel {

using SQLiteStoreChangeListener = std::function<void(const std::vector<SQLiteStoreChange>&)>;

struct DASTREL_EXPORT SQLiteStoreListener {
    std::uint64_t storeID;
    std::string uuid;
    SQLiteStoreChangeListener callback;
};

class DASTREL_EXPORT SQLiteStoreNotifier {
public:
    static SQLiteStoreNotifier& shared();

    SQLiteStoreNotifier() = default;
    SQLiteStoreNotifier(const SQLiteStoreNotifier&) = delete;
    SQLiteStoreNotifier& operator=(const SQLiteStoreNotifier&) = delete;

    // Registers `callback` for the store with `storeID`; returns the listener's new upper-case UUID.
    std::string add(std::uint64_t storeID, SQLiteStoreChangeListener callback);
    // Removes the listener with that id; an unknown id changes nothing.
    void unsubscribe(const std::string& id);
    // Removes every listener registered through the store with `storeID`.
    void unsubscribeListeners(std::uint64_t storeID);
    // Calls every listener with `changes`.
    void notifyOfChanges(const std::vector<SQLiteStoreChange>& changes);

    std::size_t listenerCount() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, SQLiteStoreListener> listeners_;
};

}  // namespace dastrel
