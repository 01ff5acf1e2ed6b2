// The runtime's KeyValueStore over one of the SDK's encrypted key-value file stores: every operation
// forwards to the store's own; `storeID()` is the file store's name. A value the file store refuses to
// write is dropped (the runtime's store interface reports nothing).
//
// Thread safety: as the file store: any thread, also at the same time.
#pragma once

#include "Corvessa/Common/KeyValueStore.h"
#include "Gallowin/Export.h"
#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"

#include <memory>

namespace gallowin {

class GALLOWIN_EXPORT EncryptedFileStoreKeyValueStore : public corvessa::KeyValueStore {
public:
    // REQUIRES: `store` is not null.
    explicit EncryptedFileStoreKeyValueStore(std::shared_ptr<outside::quorvanesdk::KeyValueEncryptedFileStore> store)
        : store_(std::move(store)) {}
    EncryptedFileStoreKeyValueStore(const EncryptedFileStoreKeyValueStore&) = delete;
    EncryptedFileStoreKeyValueStore& operator=(const EncryptedFileStoreKeyValueStore&) = delete;

    std::string storeID() const override { return store_->storeName(); }
    bool isEmpty() const override { return store_->isEmpty(); }
    std::optional<std::vector<std::string>> keys() const override { return store_->allKeys(); }
    void setValue(const std::string& value, const std::string& key) override { store_->saveValue(value, key); }
    std::optional<std::string> value(const std::string& key) const override { return store_->readValue(key); }
    bool removeValue(const std::string& key) override { return store_->removeValue(key); }
    void removeAll() override { store_->removeAll(); }
    std::int64_t count() const override {
        return static_cast<std::int64_t>(store_->allKeys().value_or(std::vector<std::string>{}).size());
    }
    void deferDurability() override { store_->deferDurability(); }
    bool makeDurable() override { return store_->makeDurable(); }

private:
    const std::shared_ptr<outside::quorvanesdk::KeyValueEncryptedFileStore> store_;
};

}  // namespace gallowin
