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
    return encrypt(std::span<const std::string_view>(&bytes, 1));
}

platform::foundation::Data PlatformEncryption::encrypt(std::span<const std::string_view> pieces) const {
    const auto key = defaultKey(platform::security::KeyCreation::allowed);
    if (!key) throw std::runtime_error("The encryption key is not available.");
    return AESGCM::seal(pieces, *key);
}

PlatformEncryption::Sealing PlatformEncryption::sealing() const {
    auto key = defaultKey(platform::security::KeyCreation::allowed);
    if (!key) throw std::runtime_error("The encryption key is not available.");
    return [key = std::move(*key), nonce = AESGCM::makeNonce()](std::span<const std::string_view> pieces,
                                                               const std::function<void(std::string_view)>& output) {
        AESGCM::sealInto(pieces, key, nonce, {}, output);
    };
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
