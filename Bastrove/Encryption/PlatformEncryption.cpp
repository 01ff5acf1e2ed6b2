#include "Bastrove/Encryption/PlatformEncryption.h"

#include "Outside/QuorvaneSDK/KeyGenerator.h"
#include "Platform/Security/AESGCM.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace bastrove {

namespace {

using outside::quorvanesdk::KeyGenerator;
using platform::security::AESGCM;

// The key of the default label; made when there is none only for `creation` allowed.
std::optional<platform::foundation::Data> defaultKey(platform::security::KeyCreation creation) {
    KeyGenerator generator;
    return generator.symmetricKey(KeyGenerator::kDefaultKeyLabel, creation);
}

}  // namespace

platform::foundation::Data PlatformEncryption::encrypt(std::string_view bytes) const {
    const auto key = defaultKey(platform::security::KeyCreation::allowed);
    if (!key) throw std::runtime_error("The encryption key is not available.");
    return AESGCM::seal(bytes, *key);
}

platform::security::AESGCMSealer PlatformEncryption::sealer() const {
    auto key = defaultKey(platform::security::KeyCreation::allowed);
    if (!key) throw std::runtime_error("The encryption key is not available.");
    return platform::security::AESGCMSealer(std::move(*key));
}

std::optional<platform::foundation::Data> PlatformEncryption::decrypt(std::string_view bytes) const {
    // What is opened was sealed with a key: one made now could never open it.
    const auto key = defaultKey(platform::security::KeyCreation::notAllowed);
    if (!key) return std::nullopt;
    try {
        return AESGCM::open(bytes, *key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace bastrove
