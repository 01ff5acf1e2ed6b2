// The SDK's key generator: one symmetric key per label, made of 32 random bytes on first use and kept in
// the key store, so every later call (in this process or the next) gets the same bytes.
//
// Thread safety: any thread. Making a key is serialised within the process, so two callers asking for a
// new label at once get the same key.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Result.h"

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

    // The key of `label`, made and stored when there is none yet. Nothing when the key store cannot be
    // read or written (or holds something that is not a key for the label); the failure is never hidden
    // behind a new key.
    std::optional<platform::foundation::Data> symmetricKey(std::string_view label);
    // The same key, or why there is none: the key store's SecurityError (damaged, lost, unreadable), or
    // SecurityError(invalidKeySize) when it holds something that is not a key for the label.
    platform::foundation::Result<platform::foundation::Data> symmetricKeyOrError(std::string_view label);

private:
    platform::security::KeyStore* keyStore_ = nullptr;  // null: the process-wide one
};

}  // namespace outside::quorvanesdk
