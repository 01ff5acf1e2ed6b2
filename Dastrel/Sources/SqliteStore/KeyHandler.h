// The store's own key material, for a store opened without key providers of its own: a 32-byte database
// key and a 16-byte cipher salt, made from the secure random source the first time and kept in a key
// store under two fixed labels.
//
// Thread safety: a handler is used on the thread that opens the store; the shared key store may be used
// from any thread.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/KeyStoring.h"
#include "Platform/Foundation/Error.h"

#include <memory>
#include <string>

namespace dastrel {

class DASTREL_EXPORT KeyHandler {
public:
    static constexpr std::size_t kKeyLength = 32;
    static constexpr std::size_t kSaltLength = 16;

    // Failure to keep freshly made material: the store must not be created with it.
    class KeyStoreRefusedError : public platform::foundation::Error {
    public:
        explicit KeyStoreRefusedError(std::string label) : label_(std::move(label)) {}
        std::string description() const override { return "The key store did not keep the new item for " + label_; }

    private:
        std::string label_;
    };

    KeyHandler() = default;

    const std::string keyLabel = "com.quorvane.Dastrel.SQLiteStoreKey";
    const std::string saltLabel = "com.quorvane.Dastrel.SQLiteStoreSalt";

    // The stored database key, or 32 new random bytes that are stored first. Throws KeyStoreRefusedError
    // when the key store does not keep new bytes.
    platform::foundation::Data key();
    // The same for the 16-byte salt.
    platform::foundation::Data salt();

    std::optional<platform::foundation::Data> storedItem(const std::string& label);
    bool storeItem(const platform::foundation::Data& key, const std::string& label);
    void removeItem(const std::string& label);

    // The key store every handler uses; a KeychainStore made on first use unless one was set.
    static std::shared_ptr<KeyStoring> keyStore();
    static void setKeyStore(std::shared_ptr<KeyStoring> keyStore);

private:
    platform::foundation::Data storedOrNewItem(const std::string& label, std::size_t length);
};

}  // namespace dastrel
