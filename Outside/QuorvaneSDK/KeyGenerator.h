// The SDK's key generator: one symmetric key per label, made of 32 random bytes and kept in the key store,
// so every later call (in this process or the next) gets the same bytes. A key is made only when the asker
// allows it (KeyCreation.h): only while nothing sealed with it can exist yet.
//
// Thread safety: any thread. Making a key is serialised within the process, so two callers asking for a
// new label at once get the same key.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Security/KeyCreation.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::security {
class KeyStore;
}

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT KeyGenerator {
public:
    // The label of the key the SDK's own encryptor uses.
    static constexpr const char* kDefaultKeyLabel = "com.quorvane.sdk.defaultkey";
    static constexpr std::size_t kKeySize = 32;

    // A generator over the process-wide key store of the application-data root current at each call.
    KeyGenerator() = default;
    // A generator over `keyStore`, which must outlive it.
    explicit KeyGenerator(platform::security::KeyStore& keyStore);
    KeyGenerator(const KeyGenerator&) = delete;
    KeyGenerator& operator=(const KeyGenerator&) = delete;

    // The key of `label`; when there is none yet, a new one, made and stored first, if `creation` allows.
    // Nothing when there is none and none may be made, when the key store cannot be read or written, or
    // when it holds something that is not a key for the label: a failure is never hidden behind a new key.
    std::optional<platform::foundation::Data> symmetricKey(std::string_view label,
                                                           platform::security::KeyCreation creation);
    // The same key, or why there is none: SecurityError(keyStoreMissing) when there is none and none may be
    // made, the key store's SecurityError (damaged, unreadable, not written), or
    // SecurityError(invalidKeySize) when it holds something that is not a key for the label.
    platform::foundation::Result<platform::foundation::Data> symmetricKeyOrError(
        std::string_view label, platform::security::KeyCreation creation);

private:
    platform::security::KeyStore* keyStore_ = nullptr;  // null: the process-wide one
};

}  // namespace outside::quorvanesdk
