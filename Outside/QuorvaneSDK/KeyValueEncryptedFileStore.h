// A small persistent map from text keys to text values, encrypted on disk; stores are found by name.
//
// Each store is an index file, "QuorvaneSDK/KeyValueStores/<safe name>.kvs" under the application-data
// root, and one file per value in the folder "<safe name>.kvs.d" beside it, where the safe name is the
// store name escaped as ApplicationData::safeFolderName does, so no name can point outside that folder.
// Every file is sealed with AES-256-GCM (the store name bound as authenticated data) and has mode 0600:
// the index holds an empty JSON object, a value's file holds its key and the value and is named by the
// SHA-256 of the store's key followed by the value's key, so names tell nothing of the keys. The store's
// key is kept in the key store (KeyStore::standard(), service "com.quorvane.sdk.keyvaluestore", account =
// store name) and made on the first save, which also writes the index. A save writes only its value's
// file, to a temporary file renamed over the old one, so a write costs what its value costs and a crash
// leaves the old or the new value. Values count only while the index opens: removeAll() deletes the
// index first, and the first save after it clears the folder.
//
// A store written as one file (the index holding the whole map as JSON) is moved to one file per value
// by the first call; until that has worked its values are still read from the index and changes are
// refused.
//
// `deferDurability()` lets the saves that follow skip flushing their file to disk (each is still replaced
// whole, so any process reads the old or the new value), and `makeDurable()` flushes them all at once and
// ends that: a run of saves then costs one flush per file and one of the folder, not two flushes each.
// Until then a system crash may lose such a value (its key then reads as no value or the old one).
// Removals while deferring are made durable by the same `makeDurable()` (the flush of their folder), and
// so is the index the first save of a new store writes. The store's key is always on disk before the save
// that made it returns, so nothing sealed with a key is on disk before the key.
//
// The store's key, once its index opened, is kept in memory with the identities (device, inode, size,
// modify and change times) of the index and key-store files it came from; a call that finds both files
// unchanged uses it without reading and opening them again. Both files are only ever replaced whole, so
// any change by this process or another gives them a new identity; this process's own changes to the
// index or the key also drop the kept key.
//
// An empty index file (a new store's deferred index that a system crash cut short) counts as no index.
// The temporary files that interrupted writes left in the stores' folder and in this store's folder are
// removed when the store is first used in the process.
// An index that cannot be opened (altered, or its key is gone) reads as no entries and refuses changes
// (the save/remove calls return false) until `removeAll()` starts the store afresh. A value's file that
// cannot be opened, or that is not under its key's name, reads as no value.
//
// Thread safety: all methods may be called from any thread at the same time; `shared` hands every
// caller the same object per name and application-data root.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // Saves from now on leave their flush to disk to `makeDurable()`.
    void deferDurability();
    // Flushes to disk the values saved since `deferDurability()` and ends the deferral. Returns false when
    // a flush failed (the values may then not survive a system crash); the deferral ends all the same.
    bool makeDurable();

private:
    KeyValueEncryptedFileStore(std::string name, std::filesystem::path file);

    struct Index;
    // The identity of a file as the file system reports it; equal identities mean it was not replaced.
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0;
        std::int64_t changed = 0;
        bool operator==(const FileStamp&) const = default;
    };
    // The key of the last index that opened without entries of its own, and where it was read from.
    struct OpenedIndex {
        FileStamp indexFile;
        FileStamp keyStoreFile;
        std::string key;
    };
    // The identity of `file`; nothing when it does not exist or cannot be examined.
    static std::optional<FileStamp> fileStamp(const std::filesystem::path& file);
    // The index, from the kept key when neither file changed since it opened, else read from disk.
    Index loadIndex() const;
    Index readIndex() const;
    // The index, with the values of a single-file store moved to their own files.
    Index openIndex() const;
    // Makes the key when there is none, empties the values' folder and writes the index.
    Index createIndex() const;
    // Writes the index sealed with `key`; with `mayDefer`, a deferral defers its flush as a save's.
    void writeIndex(const std::string& key, bool mayDefer) const;
    std::filesystem::path entryFile(const Index& index, std::string_view key) const;
    // Writes a value's file; with `mayDefer`, a deferral defers its flush.
    void writeEntry(const Index& index, std::string_view value, std::string_view key, bool mayDefer) const;
    // The key and value of a value's file; nothing when it is missing or does not open.
    std::optional<std::pair<std::string, std::string>> readEntry(const Index& index,
                                                                 const std::filesystem::path& file) const;
    // Every key and value; nothing when the index does not open.
    std::optional<std::map<std::string, std::string>> allEntries() const;

    const std::string name_;
    const std::filesystem::path file_;
    const std::filesystem::path entriesFolder_;
    mutable std::mutex mutex_;
    // Guarded by mutex_: whether writes defer their flush, and the value files written since (a read may
    // write too, when it moves a single-file store's values to their own files).
    mutable bool deferring_ = false;
    mutable std::vector<std::filesystem::path> unflushed_;
    // Guarded by mutex_.
    mutable std::optional<OpenedIndex> openedIndex_;
};

}  // namespace outside::quorvanesdk
