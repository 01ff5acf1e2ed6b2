// Key lookup for the host: the SDK key generator's key of a label, as Base64 text.
//
// Thread safety: any thread.
#pragma once

#include "Bastrove/Export.h"
#include "Platform/Foundation/Result.h"

#include <optional>
#include <string>

namespace bastrove {

class BASTROVE_EXPORT Z1CryptoUtils {
public:
    Z1CryptoUtils() = delete;

    // The symmetric key of `keyLabel` (made by the SDK on first use) in standard Base64; nothing when the
    // key generator fails or has no key. The key is never logged.
    static std::optional<std::string> getKeyFromLabel(const std::string& keyLabel);
    // The same text, or why there is none (the key generator's error).
    static platform::foundation::Result<std::string> keyFromLabel(const std::string& keyLabel);
};

}  // namespace bastrove
