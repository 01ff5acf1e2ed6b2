#include "Dastrel/Sources/SqliteStore/KeychainStore.h"

#include "Platform/Security/KeyStore.h"

namespace dastrel {

namespace {

// Items of this store are generic passwords, told apart by their label alone.
constexpr const char* kService = "genericPassword";

}  // namespace

// The process-wide key store lives for the whole process; this store only borrows it.
KeychainStore::KeychainStore()
    : keyStore_(&platform::security::KeyStore::standard(), [](platform::security::KeyStore*) {}) {}

KeychainStore::KeychainStore(std::shared_ptr<platform::security::KeyStore> keyStore) : keyStore_(std::move(keyStore)) {}

std::optional<platform::foundation::Data> KeychainStore::storedItem(const std::string& label) {
    try {
        return keyStore_->item(kService, label);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool KeychainStore::store(const platform::foundation::Data& item, const std::string& label) {
    try {
        if (keyStore_->item(kService, label)) return false;
        keyStore_->setItem(item, kService, label);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void KeychainStore::removeItem(const std::string& label) {
    try {
        keyStore_->removeItem(kService, label);
    } catch (const std::exception&) {
        // Removing is best effort; nothing in the store depends on it.
    }
}

}  // namespace dastrel
