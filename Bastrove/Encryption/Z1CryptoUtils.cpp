#include "Bastrove/Encryption/Z1CryptoUtils.h"

#include "Outside/QuorvaneSDK/KeyGenerator.h"
#include "Platform/Foundation/Base64.h"

namespace bastrove {

std::optional<std::string> Z1CryptoUtils::getKeyFromLabel(const std::string& keyLabel) {
    outside::quorvanesdk::KeyGenerator generator;
    const auto key = generator.symmetricKey(keyLabel);
    if (!key || key->empty()) return std::nullopt;
    return platform::foundation::base64Encoded(*key);
}

}  // namespace bastrove
