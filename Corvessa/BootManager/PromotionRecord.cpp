/*
 * Notes in a store which resource and module store are to become production, so that a promotion
 * cut short can be completed. The boot manager writes the record before it switches roles and
 * removes it once the changes are durable. If one is still there, finishRecordedPromotion applies
 * the roles it names and then removes it.
 */
#include "Corvessa/BootManager/PromotionRecord.h"

#include "Corvessa/Common/Logger.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Platform/Foundation/JSON.h"

#include <utility>

namespace corvessa {

namespace {

constexpr const char* kPromotionKey = "promotion";

// The other store id of the pair whose ids are `first` and `second`; nothing when `id` is neither.
std::optional<std::string> pairedStoreID(const std::string& id, const char* first, const char* second) {
    if (id == first) return std::string(second);
    if (id == second) return std::string(first);
    return std::nullopt;
}

// Flags `productionID` production and its partner staging, then empties the partner.
void applyRoles(HostApp& host, const std::string& productionID, const std::string& stagingID) {
    auto production = host.cache(productionID);
    auto staging = host.cache(stagingID);
    // The old flag is taken away before the new one is set, so the two stores are not both marked
    // production in between.
    staging->setIsProduction(false);
    production->setIsProduction(true);
    staging->removeAll();
    // Set again after the emptying, so the role holds even if removeAll drops the flag with the
    // other values.
    staging->setIsProduction(false);
}

}  // namespace

std::optional<PromotionRecord> PromotionRecord::read(const KeyValueStore& store) {
    auto text = store.value(kPromotionKey);
    if (!text) return std::nullopt;
    const auto json = platform::foundation::parseJSON(*text);
    const auto resources = json ? platform::foundation::stringMember(*json, "resources") : std::nullopt;
    const auto modules = json ? platform::foundation::stringMember(*json, "modules") : std::nullopt;
    if (!resources || !modules) return std::nullopt;
    PromotionRecord record{*resources, *modules};
    using ID = DuoCacheStore::CacheID;
    // Ids outside the known pairs make the record unreadable; finishRecordedPromotion relies on
    // this when it dereferences the partner ids.
    if (!pairedStoreID(record.resourceProductionID, ID::resourceCache1, ID::resourceCache2) ||
        !pairedStoreID(record.moduleProductionID, ID::moduleCache1, ID::moduleCache2)) {
        return std::nullopt;
    }
    return record;
}

void PromotionRecord::write(KeyValueStore& store) const {
    platform::foundation::JSON json{{"resources", resourceProductionID}, {"modules", moduleProductionID}};
    store.setValue(json.dump(), kPromotionKey);
}

void PromotionRecord::remove(KeyValueStore& store) { store.removeValue(kPromotionKey); }

// Sets roles by id instead of swapping them, so it can be repeated: a record naming resourceCache2
// ends with that store as production and resourceCache1 empty, however far the promotion had got.
void PromotionRecord::finishRecordedPromotion(HostApp& host) {
    auto store = host.cache(kStoreID);
    if (!store->value(kPromotionKey)) return;
    if (auto record = read(*store)) {
        using ID = DuoCacheStore::CacheID;
        applyRoles(host, record->resourceProductionID,
                   *pairedStoreID(record->resourceProductionID, ID::resourceCache1, ID::resourceCache2));
        applyRoles(host, record->moduleProductionID,
                   *pairedStoreID(record->moduleProductionID, ID::moduleCache1, ID::moduleCache2));
        Logger::info("Interrupted promotion finished.", Logger::Subsystem::bootstrap, Logger::Category::cache);
    }
    // An unreadable record is removed too, with the roles left as they are; otherwise it would be
    // found again each time.
    remove(*store);
}

}  // namespace corvessa
