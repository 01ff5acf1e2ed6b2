/*
 * Gives a label's key bytes as Base64 text; the lookup returning an optional is built on the one
 * returning a Result, so both take the same path and the first just drops the reason.
 */
#include "Bastrove/Encryption/Z1CryptoUtils.h"

#include "Outside/QuorvaneSDK/KeyGenerator.h"
#include "Platform/Foundation/Base64.h"

namespace bastrove {

std::optional<std::string> Z1CryptoUtils::getKeyFromLabel(const std::string& keyLabel,
                                                          platform::security::KeyCreation creation) {
    auto text = keyFromLabel(keyLabel, creation);
    if (text.isFailure()) return std::nullopt;
    return std::move(text).value();
}

platform::foundation::Result<std::string> Z1CryptoUtils::keyFromLabel(const std::string& keyLabel,
                                                                      platform::security::KeyCreation creation) {
    using Text = platform::foundation::Result<std::string>;
    outside::quorvanesdk::KeyGenerator generator;
    const auto key = generator.symmetricKeyOrError(keyLabel, creation);
    // The generator's error is passed on unchanged, so a failed lookup never turns into an empty
    // text.
    if (key.isFailure()) return Text::failure(key.error());
    return Text::success(platform::foundation::base64Encoded(key.value()));
}

}  // namespace bastrove
