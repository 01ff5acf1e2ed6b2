// The store floor shared by the benchmarks: every value of a host's runtime stores read through
// TestSupport/Host's EncryptedFileKeyValueStore (the SDK stand-in's encrypted file stores) under the
// current application-data root.
//
// Thread safety: any thread, as the file stores.
#pragma once

#include "TestSupport/Host/EncryptedFileKeyValueStore.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// A store id and the keys the store holds.
using StoreKeys = std::pair<std::string, std::vector<std::string>>;

// The keys of each of the application `appName`'s stores `storeIDs`.
template <class StoreIDs>
std::vector<StoreKeys> storeKeys(const std::string& appName, const StoreIDs& storeIDs) {
    std::vector<StoreKeys> keys;
    for (const auto& storeID : storeIDs) {
        keys.emplace_back(storeID, corvessa::testing::EncryptedFileKeyValueStore(appName, storeID)
                                       .keys()
                                       .value_or(std::vector<std::string>{}));
    }
    return keys;
}

// Opens each store and reads every value of `keys`; answers the bytes read.
inline std::size_t readEveryValue(const std::string& appName, const std::vector<StoreKeys>& keys) {
    std::size_t bytes = 0;
    for (const auto& [storeID, storeKeys] : keys) {
        corvessa::testing::EncryptedFileKeyValueStore store(appName, storeID);
        for (const auto& key : storeKeys) bytes += store.value(key).value_or("").size();
    }
    return bytes;
}

}  // namespace bench
