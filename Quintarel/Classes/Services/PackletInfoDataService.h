// Keeps the display info (ObjectTypeInfo) of every object type that the offline priming engine primes,
// in memory and in the platform cache under "objectTypeInfoMap", so that it is at hand after a restart
// and without a network. The primer asks it to fill the map after each download of the priming-records
// list; the record-name lookup reads entries from it.
//
// The info of one type comes from a loader (the object-type lookup over the object metadata service);
// a loader that answers nothing removes the type's entry.
//
// Thread safety: every operation runs on the service's own serial queue, one at a time; a caller on
// another thread waits for it. REQUIRES: no operation is called from that queue itself (the loader
// answers elsewhere). While a load pass waits for a type's info the queue is free, so other operations
// (and other passes) run in between; each answer is carried back to the queue before the map changes.
// A reader that needs a type's info can wait for a running pass to fetch it (`whenLoaded`).
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Quintarel/Classes/Domain/Models/ObjectTypeInfo.h"
#include "Quintarel/Export.h"
#include "Tessaline/PlatformAPI.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT PackletInfoDataService : public std::enable_shared_from_this<PackletInfoDataService> {
public:
    // Answers the info of one object type, or nothing, exactly once on any thread.
    using ObjectTypeInfoLoader =
        std::function<void(const std::string& objectType, std::function<void(std::optional<ObjectTypeInfo>)>)>;

    static constexpr const char* kObjectTypeInfoCacheKey = "objectTypeInfoMap";

    // Restores the map from the platform cache's blob; no cache, no blob or a blob that does not decode
    // leaves it empty. `isLoading` starts true.
    static std::shared_ptr<PackletInfoDataService> make(std::shared_ptr<tessaline::PlatformAPI> api,
                                                        ObjectTypeInfoLoader loader);

    PackletInfoDataService(const PackletInfoDataService&) = delete;
    PackletInfoDataService& operator=(const PackletInfoDataService&) = delete;

    // Whether every one of `objectTypes` (the object types of a priming-records model) has an entry;
    // when so (also for none), `isLoading` becomes false.
    bool isCached(const std::vector<std::string>& objectTypes);

    // Makes sure every one of `objectTypes` has an entry: when one is missing, fetches the info of all of
    // them again, one after the other; after each answer stores the whole map in the cache and logs
    // "objectTypeInfoMap saved" (debug). `isLoading` becomes false after the last type. Nothing given:
    // returns at once. `completion` runs exactly once, on the service's queue, when the pass ends.
    void createObjectInfoMap(std::optional<std::vector<std::string>> objectTypes, std::function<void()> completion);

    std::optional<ObjectTypeInfo> getObjectInfo(const std::string& objectType);

    // The entry of `objectType` once it is known. When the map has no entry for it but a running pass is
    // still to fetch it, `completion` waits for that answer and runs on the service's queue; otherwise it
    // runs at once, on the calling thread, with the entry or nothing. Called exactly once.
    void whenLoaded(const std::string& objectType, std::function<void(std::optional<ObjectTypeInfo>)> completion);

    // Empties the map in memory; the cached blob and `isLoading` stay as they are.
    void clearInMemoryObjects();

    bool isLoading();

private:
    PackletInfoDataService(std::shared_ptr<tessaline::PlatformAPI> api, ObjectTypeInfoLoader loader);

    void restoreFromCache();
    bool isCachedOnQueue(const std::vector<std::string>& objectTypes);
    void loadType(std::shared_ptr<const std::vector<std::string>> objectTypes, std::size_t index,
                  std::function<void()> completion);
    void storeAnswer(const std::string& objectType, std::optional<ObjectTypeInfo> info);
    // Hands the type's entry to those waiting for it, unless it is still missing and another pass is
    // still to fetch it.
    void answerWaiting(const std::string& objectType);
    void saveMap();

    const std::shared_ptr<tessaline::PlatformAPI> api_;
    const ObjectTypeInfoLoader loader_;
    const std::shared_ptr<platform::dispatch::DispatchQueue> queue_;
    std::map<std::string, ObjectTypeInfo> objectTypeInfoMap_;
    bool isLoading_ = true;
    // Per object type: how many running passes are still to fetch it, and who waits for its entry.
    std::map<std::string, int> pendingTypes_;
    std::map<std::string, std::vector<std::function<void(std::optional<ObjectTypeInfo>)>>> waiting_;
};

}  // namespace quintarel
