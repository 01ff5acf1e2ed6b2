#include "Outside/QuorvaneSDK/KeyGenerator.h"

#include "Platform/Security/AESGCM.h"
#include "Platform/Security/KeyStore.h"

#include <exception>
#include <mutex>

namespace outside::quorvanesdk {

namespace {

constexpr const char* kKeyService = "com.quorvane.sdk.keygenerator";

std::mutex& creationMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

}  // namespace

KeyGenerator::KeyGenerator(platform::security::KeyStore& keyStore) : keyStore_(&keyStore) {}

std::optional<platform::foundation::Data> KeyGenerator::symmetricKey(std::string_view label) {
    try {
        auto& keyStore = keyStore_ ? *keyStore_ : platform::security::KeyStore::standard();
        std::lock_guard lock(creationMutex());
        if (auto key = keyStore.item(kKeyService, label)) {
            if (key->size() != kKeySize) return std::nullopt;
            return key;
        }
        auto key = platform::security::AESGCM::makeKey();
        keyStore.setItem(key, kKeyService, label);
        return key;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace outside::quorvanesdk
