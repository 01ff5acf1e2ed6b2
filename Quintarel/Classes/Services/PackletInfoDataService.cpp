/*
 * Keeps a map of object type information in memory, mirrored to the platform cache, and fills it
 * by asking the loader for one type after another. The map, the pending counts, the waiting
 * completions and the loading flag are guarded by one serial queue: public calls enter it, and
 * loader answers hop back onto it. Each answer is stored and saved first, then handed to those
 * waiting, and then the next type is requested. Completions that run on the queue must not call
 * the methods that sync onto it, as that would deadlock.
 */
#include "Quintarel/Classes/Services/PackletInfoDataService.h"

#include "Platform/Foundation/JSON.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Logger.h"

namespace quintarel {

namespace {

using ObjectTypeInfoMap = std::map<std::string, ObjectTypeInfo>;

// All or nothing: a single entry that fails to convert discards the whole map, and the caller then
// keeps the map it had.
std::optional<ObjectTypeInfoMap> decodeObjectTypeInfoMap(const platform::foundation::Data& blob) {
    const std::optional<platform::foundation::JSON> json = platform::foundation::parseJSON(blob);
    if (!json || !json->is_object()) return std::nullopt;
    try {
        return json->get<ObjectTypeInfoMap>();
    } catch (const platform::foundation::JSON::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<PackletInfoDataService> PackletInfoDataService::make(std::shared_ptr<tessaline::PlatformAPI> api,
                                                                     ObjectTypeInfoLoader loader) {
    std::shared_ptr<PackletInfoDataService> service(new PackletInfoDataService(std::move(api), std::move(loader)));
    // Runs before the service is handed out, so it may touch the map without going through the
    // queue.
    service->restoreFromCache();
    return service;
}

PackletInfoDataService::PackletInfoDataService(std::shared_ptr<tessaline::PlatformAPI> api, ObjectTypeInfoLoader loader)
    : api_(std::move(api)),
      loader_(std::move(loader)),
      queue_(platform::dispatch::DispatchQueue::makeSerial("PackletInfoDataService.queue",
                                                           platform::dispatch::QualityOfService::userInitiated)) {}

void PackletInfoDataService::restoreFromCache() {
    if (!api_->cache()) return;
    const std::optional<platform::foundation::Data> blob = api_->cache()->load(kObjectTypeInfoCacheKey);
    if (!blob) return;
    if (std::optional<ObjectTypeInfoMap> decoded = decodeObjectTypeInfoMap(*blob)) objectTypeInfoMap_ = std::move(*decoded);
}

bool PackletInfoDataService::isCached(const std::vector<std::string>& objectTypes) {
    return queue_->sync([&] { return isCachedOnQueue(objectTypes); });
}

// Must run on the queue; it is split from isCached() because work already there cannot sync onto
// it again. A full hit also clears the loading flag. An empty list counts as cached, which keeps
// loadType() from indexing into an empty vector.
bool PackletInfoDataService::isCachedOnQueue(const std::vector<std::string>& objectTypes) {
    for (const std::string& objectType : objectTypes) {
        if (!objectTypeInfoMap_.contains(objectType)) return false;
    }
    isLoading_ = false;
    return true;
}

void PackletInfoDataService::createObjectInfoMap(std::optional<std::vector<std::string>> objectTypes,
                                                 std::function<void()> completion) {
    queue_->async([self = shared_from_this(), objectTypes = std::move(objectTypes),
                   completion = std::move(completion)]() mutable {
        if (!objectTypes || self->isCachedOnQueue(*objectTypes)) {
            completion();
            return;
        }
        // One missing type makes the whole list load again, known types included. The counts are
        // raised for the full list up front, so whenLoaded() can also wait for types whose turn
        // has not come. A type listed twice counts 2 and is answered twice.
        for (const std::string& objectType : *objectTypes) ++self->pendingTypes_[objectType];
        auto types = std::make_shared<const std::vector<std::string>>(std::move(*objectTypes));
        self->loadType(types, 0, std::move(completion));
    });
}

// Handles one position of the list and calls itself for the next one once the answer is in. The
// loader has to answer exactly once per call: each answer takes one off the pending count, and
// without one the pass stops there. The list is shared, so the steps need not copy it.
void PackletInfoDataService::loadType(std::shared_ptr<const std::vector<std::string>> objectTypes, std::size_t index,
                                      std::function<void()> completion) {
    const std::string& objectType = (*objectTypes)[index];
    loader_(objectType, [self = shared_from_this(), objectTypes, index,
                         completion = std::move(completion)](std::optional<ObjectTypeInfo> info) mutable {
        self->queue_->async([self, objectTypes, index, info = std::move(info), completion = std::move(completion)]() mutable {
            self->storeAnswer((*objectTypes)[index], std::move(info));
            self->answerWaiting((*objectTypes)[index]);
            if (index + 1 == objectTypes->size()) {
                self->isLoading_ = false;
                completion();
                return;
            }
            self->loadType(objectTypes, index + 1, std::move(completion));
        });
    });
}

void PackletInfoDataService::storeAnswer(const std::string& objectType, std::optional<ObjectTypeInfo> info) {
    if (info) {
        objectTypeInfoMap_.insert_or_assign(objectType, std::move(*info));
    } else {
        // No answer also drops an older entry, so a type that fails to reload becomes unknown
        // again.
        objectTypeInfoMap_.erase(objectType);
    }
    saveMap();
}

void PackletInfoDataService::saveMap() {
    const std::string encoded = platform::foundation::toJSONString(platform::foundation::JSON(objectTypeInfoMap_));
    if (api_->cache()) api_->cache()->save(encoded, kObjectTypeInfoCacheKey);
    if (api_->logger()) api_->logger()->log("objectTypeInfoMap saved", tessaline::LogLevel::debug);
}

// Expects the count raised by createObjectInfoMap(). If two passes ask for the same type and the
// first fails, the count drops from 2 to 1 and the waiting completions stay; the second pass then
// answers them, with or without information.
void PackletInfoDataService::answerWaiting(const std::string& objectType) {
    const auto pending = pendingTypes_.find(objectType);
    if (--pending->second == 0) pendingTypes_.erase(pending);
    const auto entry = objectTypeInfoMap_.find(objectType);
    const bool known = entry != objectTypeInfoMap_.end();
    if (!known && pendingTypes_.contains(objectType)) return;
    // The list is taken out of the map before the completions run, so each is called once.
    auto waiting = waiting_.extract(objectType);
    if (waiting.empty()) return;
    const std::optional<ObjectTypeInfo> info = known ? std::optional<ObjectTypeInfo>(entry->second) : std::nullopt;
    for (auto& completion : waiting.mapped()) completion(info);
}

// An outer value means answer now, even if the inner one is empty because the type is neither
// known nor pending; an empty outer value means the completion was moved into the waiting list. An
// immediate answer runs on the caller's thread after the queue is left, a delayed one on the
// queue.
void PackletInfoDataService::whenLoaded(const std::string& objectType,
                                        std::function<void(std::optional<ObjectTypeInfo>)> completion) {
    // The answer to give at once; nothing when the completion is left to wait for a running pass.
    auto known = queue_->sync([&]() -> std::optional<std::optional<ObjectTypeInfo>> {
        if (auto it = objectTypeInfoMap_.find(objectType); it != objectTypeInfoMap_.end()) return it->second;
        if (!pendingTypes_.contains(objectType)) return std::optional<ObjectTypeInfo>();
        waiting_[objectType].push_back(std::move(completion));
        return std::nullopt;
    });
    if (known) completion(std::move(*known));
}

// Returns a copy of what is known now, without loading or waiting; a type still pending and one
// that failed look the same here.
std::optional<ObjectTypeInfo> PackletInfoDataService::getObjectInfo(const std::string& objectType) {
    return queue_->sync([&]() -> std::optional<ObjectTypeInfo> {
        auto it = objectTypeInfoMap_.find(objectType);
        if (it == objectTypeInfoMap_.end()) return std::nullopt;
        return it->second;
    });
}

void PackletInfoDataService::clearInMemoryObjects() {
    // The cached copy stays until the next saveMap(), which replaces it with whatever the map
    // holds by then.
    queue_->sync([&] { objectTypeInfoMap_.clear(); });
}

bool PackletInfoDataService::isLoading() {
    return queue_->sync([&] { return isLoading_; });
}

}  // namespace quintarel
