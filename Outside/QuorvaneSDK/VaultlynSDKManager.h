// Starts the SDK's document store and declares the signed-in user's soups from the application's store
// configuration: the main bundle's resource "userstore.json", {"soups": [{"soupName": "...", "indexes":
// [{"path": "...", "type": "..."}]}]}. Both operations may be called any number of times.
//
// Thread safety: any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT VaultlynSDKManager {
public:
    static constexpr const char* kStoreConfigName = "userstore";

    static void initializeSDK();
    static bool isInitialized();
    static VaultlynSDKManager& sharedManager();

    VaultlynSDKManager() = default;
    VaultlynSDKManager(const VaultlynSDKManager&) = delete;
    VaultlynSDKManager& operator=(const VaultlynSDKManager&) = delete;

    // Registers every soup of the configuration in the user's default store. Returns false when there is
    // no store (not initialized, nobody signed in) or the configuration cannot be read; soups registered
    // before a failure stay.
    bool setupUserStoreFromDefaultConfig();
};

}  // namespace outside::quorvanesdk
