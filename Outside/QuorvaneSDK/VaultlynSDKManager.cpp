/*
 * Keeps a process-wide flag that says whether the SDK was started, and registers the soups of a
 * bundled JSON resource in the user's default store. The flag and the manager are function-local
 * statics, made on first use.
 */
#include "Outside/QuorvaneSDK/VaultlynSDKManager.h"

#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"

#include <atomic>
#include <fstream>
#include <sstream>

namespace outside::quorvanesdk {

namespace {

std::atomic<bool>& initialized() {
    static std::atomic<bool> value{false};
    return value;
}

std::optional<platform::foundation::JSON> storeConfig() {
    const auto path =
        platform::foundation::Bundle::main()->pathForResource(VaultlynSDKManager::kStoreConfigName, "json");
    if (!path) return std::nullopt;
    std::ifstream in(*path);
    std::ostringstream text;
    text << in.rdbuf();
    return platform::foundation::parseJSON(text.str(), true);
}

}  // namespace

void VaultlynSDKManager::initializeSDK() { initialized().store(true); }

bool VaultlynSDKManager::isInitialized() { return initialized().load(); }

VaultlynSDKManager& VaultlynSDKManager::sharedManager() {
    // Never deleted, so references to it stay valid while other statics are destroyed at exit.
    static auto* manager = new VaultlynSDKManager();
    return *manager;
}

bool VaultlynSDKManager::setupUserStoreFromDefaultConfig() {
    const auto store = QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName);
    const auto config = storeConfig();
    if (!store || !config || !config->contains("soups") || !(*config)["soups"].is_array()) return false;
    try {
        for (const auto& soup : (*config)["soups"]) {
            std::vector<std::string> paths;
            // A soup without "indexes" is registered with no paths, while a missing "path" or
            // "soupName" throws and ends the setup.
            for (const auto& index : soup.value("indexes", platform::foundation::JSON::array())) {
                paths.push_back(index.at("path").get<std::string>());
            }
            store->registerSoup(soup.at("soupName").get<std::string>(), paths);
        }
    } catch (const std::exception&) {
        // Soups earlier in the array are already registered by now; nothing is rolled back.
        return false;
    }
    return true;
}

}  // namespace outside::quorvanesdk
