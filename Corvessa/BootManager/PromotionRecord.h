// The roles the resource pair and the module pair take in a promotion: which store of each pair becomes
// production. It is written in one write to its own host store before any role changes and removed once
// the old production stores are cleared, so a promotion cut short at any point is finished by the next
// boot manager before it pairs the stores: the stores then hold the old copy or the new one, never one
// pair of each, and production is never the emptied store.
//
// Thread safety: a plain value; the functions touch only the stores they are given, which accept calls
// from any thread. Callers serialise promotions.
#pragma once

#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Export.h"

#include <optional>
#include <string>

namespace corvessa {

struct CORVESSA_EXPORT PromotionRecord {
    // The host store that holds the record, under the key "promotion".
    static constexpr const char* kStoreID = "Bootstrap_Promotion";

    std::string resourceProductionID;  // "Bootstrap_Cache1" or "Bootstrap_Cache2"
    std::string moduleProductionID;    // "Module_Cache1" or "Module_Cache2"

    // The recorded promotion; nothing when there is none or it names other stores.
    static std::optional<PromotionRecord> read(const KeyValueStore& store);
    // Writes the record as one value.
    void write(KeyValueStore& store) const;
    static void remove(KeyValueStore& store);

    // Finishes a recorded promotion: in each pair the store the record names is flagged production and
    // the other one staging, then the other one is emptied; then the record is removed. Every step may
    // be repeated. Nothing happens without a record. Throws the host's store error.
    static void finishRecordedPromotion(HostApp& host);
};

}  // namespace corvessa
