// A small persistent map from text keys to text values, encrypted on disk; stores are found by name.
//
// Each store is one file, "QuorvaneSDK/KeyValueStores/<safe name>.kvs" under the application-data root,
// where the safe name is the store name escaped as ApplicationData::safeFolderName does, so no name can
// point outside that folder. The file holds the whole map as JSON sealed with AES-256-GCM (the store
// name bound as authenticated data); the store's key is kept in the key store (KeyStore::standard(),
// service "com.quorvane.sdk.keyvaluestore", account = store name) and made on the first save. Every
// change rewrites the file atomically with mode 0600, so a crash leaves the old or the new map.
//
// A file that cannot be opened (altered, or its key is gone) reads as no entries and refuses changes
// (the save/remove calls return false) until `removeAll()` starts the store afresh.
//
// Thread safety: all methods may be called from any thread at the same time; `shared` hands every
// caller the same object per name and application-data root.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT KeyValueEncryptedFileStore {
public:
    // The store named `name` under the current application-data root; nothing for an empty name or
    // when the root folder cannot be made.
    static std::shared_ptr<KeyValueEncryptedFileStore> shared(std::string_view name);

    KeyValueEncryptedFileStore(const KeyValueEncryptedFileStore&) = delete;
    KeyValueEncryptedFileStore& operator=(const KeyValueEncryptedFileStore&) = delete;

    const std::string& storeName() const { return name_; }
    const std::filesystem::path& storeFile() const { return file_; }

    // True when the store holds no value (also when its file cannot be opened).
    bool isEmpty() const;
    // Every key, sorted; nothing when the file cannot be read or opened.
    std::optional<std::vector<std::string>> allKeys() const;
    // Stores `value` under `key`, replacing what was there. Returns whether it was written.
    bool saveValue(std::string_view value, std::string_view key);
    // The value under `key`, or nothing.
    std::optional<std::string> readValue(std::string_view key) const;
    // Removes the value under `key`. Returns true when there was one and the change was written.
    bool removeValue(std::string_view key);
    // Deletes the file and the store's key: the store is empty and usable again.
    void removeAll();

private:
    KeyValueEncryptedFileStore(std::string name, std::filesystem::path file);

    struct Contents;
    Contents load() const;
    bool write(const Contents& contents);

    const std::string name_;
    const std::filesystem::path file_;
    mutable std::mutex mutex_;
};

}  // namespace outside::quorvanesdk
