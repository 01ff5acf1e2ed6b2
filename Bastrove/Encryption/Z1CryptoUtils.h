// Key lookup for the host: the SDK key generator's key of a label, as Base64 text.
//
// Thread safety: any thread.
#pragma once

#include "Bastrove/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Security/KeyCreation.h"

#include <optional>
#include <string>

namespace bastrove {

class BASTROVE_EXPORT Z1CryptoUtils {
public:
    Z1CryptoUtils() = delete;

    // The symmetric key of `keyLabel` in standard Base64, made by the SDK when there is none yet and
    // `creation` allows it; nothing when the key generator fails or has no key. The key is never logged.
    static std::optional<std::string> getKeyFromLabel(const std::string& keyLabel,
                                                      platform::security::KeyCreation creation);
    // The same text, or why there is none (the key generator's error).
    static platform::foundation::Result<std::string> keyFromLabel(const std::string& keyLabel,
                                                                  platform::security::KeyCreation creation);
};

}  // namespace bastrove
