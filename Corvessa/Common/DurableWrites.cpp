/*
 * Brackets a run of writes with deferred durability, then flushes the stores in parallel and waits
 * for them all.
 */
#include "Corvessa/Common/DurableWrites.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace corvessa {

bool makeDurableTogether(const std::vector<std::shared_ptr<KeyValueStore>>& stores) {
    // Atomic because several flushers may clear it at once; it is never set back to true.
    std::atomic<bool> durable{true};
    auto makeDurable = [&durable](KeyValueStore& store) {
        if (!store.makeDurable()) durable = false;
    };
    std::vector<std::thread> flushers;
    for (std::size_t index = 1; index < stores.size(); ++index) {
        try {
            flushers.emplace_back(makeDurable, std::ref(*stores[index]));
        } catch (const std::system_error&) {
            makeDurable(*stores[index]);  // no thread to be had: flushed here instead
        }
    }
    // The calling thread flushes the first store itself, so a single store starts no thread.
    if (!stores.empty()) makeDurable(*stores.front());
    // The threads refer to the local flag, so all must be joined before returning.
    for (auto& flusher : flushers) flusher.join();
    return durable;
}

bool writeDurablyTogether(const std::vector<std::shared_ptr<KeyValueStore>>& stores,
                          const std::function<void()>& writes) {
    for (const auto& store : stores) store->deferDurability();
    try {
        writes();
    } catch (...) {
        // Ends the deferral before rethrowing; the flush result is dropped in favour of the
        // exception.
        makeDurableTogether(stores);
        throw;
    }
    return makeDurableTogether(stores);
}

}  // namespace corvessa
