/*
 * Finds a label's key in the key store or, when allowed, makes and stores one. symmetricKeyOrError
 * does the work and turns exceptions into failures; symmetricKey drops the reason.
 */
#include "Outside/QuorvaneSDK/KeyGenerator.h"

#include "Platform/Security/AESGCM.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/SecurityError.h"

#include <exception>
#include <mutex>

namespace outside::quorvanesdk {

namespace {

// Changing this would hide the keys already stored under it.
constexpr const char* kKeyService = "com.quorvane.sdk.keygenerator";

std::mutex& creationMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

}  // namespace

KeyGenerator::KeyGenerator(platform::security::KeyStore& keyStore) : keyStore_(&keyStore) {}

std::optional<platform::foundation::Data> KeyGenerator::symmetricKey(std::string_view label,
                                                                     platform::security::KeyCreation creation) {
    auto key = symmetricKeyOrError(label, creation);
    if (key.isFailure()) return std::nullopt;
    return std::move(key).value();
}

platform::foundation::Result<platform::foundation::Data> KeyGenerator::symmetricKeyOrError(
    std::string_view label, platform::security::KeyCreation creation) {
    using Key = platform::foundation::Result<platform::foundation::Data>;
    using platform::security::SecurityError;
    try {
        auto& keyStore = keyStore_ ? *keyStore_ : platform::security::KeyStore::standard();
        // Held from lookup to store; otherwise two callers could both find nothing and return
        // different keys.
        std::lock_guard lock(creationMutex());
        if (auto key = keyStore.item(kKeyService, label)) {
            // An item of 16 bytes, say, is reported and left in place, even when creation is
            // allowed.
            if (key->size() == kKeySize) return Key::success(std::move(*key));
            return Key::failure(platform::foundation::makeError(SecurityError(SecurityError::Code::invalidKeySize)));
        }
        if (creation != platform::security::KeyCreation::allowed) {
            return Key::failure(platform::foundation::makeError(SecurityError(SecurityError::Code::keyStoreMissing)));
        }
        auto key = platform::security::AESGCM::makeKey();
        // Stored before it is returned: if this throws, the caller gets a failure, not a key that
        // later calls cannot find.
        keyStore.setItem(key, kKeyService, label);
        return Key::success(std::move(key));
    } catch (const SecurityError& error) {
        // Keeps the SecurityError itself; the handler below keeps only the message.
        return Key::failure(platform::foundation::makeError(error));
    } catch (const std::exception& error) {
        return Key::failure(platform::foundation::makeError(platform::foundation::GenericError(error.what())));
    }
}

}  // namespace outside::quorvanesdk
