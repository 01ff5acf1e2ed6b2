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

std::optional<platform::foundation::Data> defaultKey() {
    KeyGenerator generator;
    return generator.symmetricKey(KeyGenerator::kDefaultKeyLabel);
}

}  // namespace

platform::foundation::Data PlatformEncryption::encrypt(std::string_view bytes) const {
    const auto key = defaultKey();
    if (!key) throw std::runtime_error("The encryption key is not available.");
    return AESGCM::seal(bytes, *key);
}

platform::security::AESGCMSealer PlatformEncryption::sealer() const {
    auto key = defaultKey();
    if (!key) throw std::runtime_error("The encryption key is not available.");
    return platform::security::AESGCMSealer(std::move(*key));
}

std::optional<platform::foundation::Data> PlatformEncryption::decrypt(std::string_view bytes) const {
    const auto key = defaultKey();
    if (!key) return std::nullopt;
    try {
        return AESGCM::open(bytes, *key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace bastrove
