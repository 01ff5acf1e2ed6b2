// A runtime KeyValueStore kept in one of the SDK stand-in's encrypted file stores, named as the host
// application names them: the application name with "/" replaced by "_", then "_" and the store id.
//
// A value the file store refuses to write is dropped (the runtime's store interface reports nothing).
//
// Thread safety: as the file store: any thread, also at the same time.
#pragma once

#include "Corvessa/Common/KeyValueStore.h"
#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"

#include <memory>
#include <string>

namespace corvessa::testing {

class EncryptedFileKeyValueStore : public KeyValueStore {
public:
    // The store of `storeID` for the application `appName` under the current application-data root.
    // Throws platform::foundation::GenericError when the file store cannot be made.
    EncryptedFileKeyValueStore(const std::string& appName, std::string storeID);
    EncryptedFileKeyValueStore(const EncryptedFileKeyValueStore&) = delete;
    EncryptedFileKeyValueStore& operator=(const EncryptedFileKeyValueStore&) = delete;

    // "<appName with / as _>_<storeID>".
    static std::string fileStoreName(const std::string& appName, const std::string& storeID);

    std::string storeID() const override { return storeID_; }
    bool isEmpty() const override;
    std::optional<std::vector<std::string>> keys() const override;
    void setValue(const std::string& value, const std::string& key) override;
    std::optional<std::string> value(const std::string& key) const override;
    bool removeValue(const std::string& key) override;
    void removeAll() override;
    std::int64_t count() const override;
    void deferDurability() override;
    bool makeDurable() override;

private:
    const std::string storeID_;
    const std::shared_ptr<outside::quorvanesdk::KeyValueEncryptedFileStore> store_;
};

}  // namespace corvessa::testing
