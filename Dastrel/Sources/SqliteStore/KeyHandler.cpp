#include "Dastrel/Sources/SqliteStore/KeyHandler.h"

#include "Dastrel/Sources/SqliteStore/KeychainStore.h"
#include "Platform/Security/SecureRandom.h"

#include <mutex>

namespace dastrel {

namespace {

std::mutex& keyStoreMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<KeyStoring>& keyStoreSlot() {
    static auto* keyStore = new std::shared_ptr<KeyStoring>();  // never destroyed: a store may open during exit
    return *keyStore;
}

}  // namespace

std::shared_ptr<KeyStoring> KeyHandler::keyStore() {
    std::lock_guard lock(keyStoreMutex());
    auto& slot = keyStoreSlot();
    if (!slot) slot = std::make_shared<KeychainStore>();
    return slot;
}

void KeyHandler::setKeyStore(std::shared_ptr<KeyStoring> keyStore) {
    std::lock_guard lock(keyStoreMutex());
    keyStoreSlot() = std::move(keyStore);
}

platform::foundation::Data KeyHandler::key() { return storedOrNewItem(keyLabel, kKeyLength); }

platform::foundation::Data KeyHandler::salt() { return storedOrNewItem(saltLabel, kSaltLength); }

std::optional<platform::foundation::Data> KeyHandler::storedItem(const std::string& label) {
    return keyStore()->storedItem(label);
}

bool KeyHandler::storeItem(const platform::foundation::Data& key, const std::string& label) {
    return keyStore()->store(key, label);
}

void KeyHandler::removeItem(const std::string& label) { keyStore()->removeItem(label); }

platform::foundation::Data KeyHandler::storedOrNewItem(const std::string& label, std::size_t length) {
    if (auto stored = storedItem(label)) return *stored;
    auto fresh = platform::security::secureRandomBytes(length);
    // Material the key store did not keep would be lost at the next opening, and with it every record
    // encrypted under it: refuse to hand it out.
    if (!storeItem(fresh, label)) throw KeyStoreRefusedError(label);
    return fresh;
}

}  // namespace dastrel
