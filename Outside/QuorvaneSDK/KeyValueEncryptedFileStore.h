// A small persistent map from text keys to text values, encrypted on disk; stores are found by name.
//
// Each store is an index file, "QuorvaneSDK/KeyValueStores/<safe name>.kvs" under the application-data
// root, and one file per value in the folder "<safe name>.kvs.d" beside it, where the safe name is the
// store name escaped as ApplicationData::safeFolderName does, so no name can point outside that folder.
// Every file is sealed with AES-256-GCM (the store name bound as authenticated data) and has mode 0600:
// the index holds an empty JSON object, a value's file holds its key and the value and is named by the
// SHA-256 of the store's key followed by the value's key, so names tell nothing of the keys. The store's
// key is kept in the key store (KeyStore::standard(), service "com.quorvane.sdk.keyvaluestore", account =
// store name) and made on the first save, which also writes the index, durably, before any value. A save
// writes only its value's file, to a temporary file renamed over the old one, so a write costs what its value
// costs and a crash leaves the old or the new value. Values count only while the index opens. removeAll()
// moves the values' folder away first and deletes the index after, each step flushed into the stores'
// folder before the next, so no crash leaves values without their index.
//
// A store written as one file (the index holding the whole map as JSON) is moved to one file per value
// by the first call; until that has worked its values are still read from the index and changes are
// refused.
//
// `deferDurability()` holds back the saves that follow: each is written to a temporary file beside its
// value's file and read back by this object at once, and `makeDurable()` puts them all in place: it
// flushes the held files side by side, then renames each over its value's file, then flushes the folder
// once. A run of saves then costs flushes that run at the same time instead of one after another. Until
// then the disk (and any other process) holds the old values; a crash before it leaves them, with
// temporaries that the next first use removes. Every file is on disk before it replaces the old one, so no
// crash or power loss leaves a torn value. Removals while deferring are made at once and made durable by
// the same `makeDurable()` (the flush of their folder); a removal while not deferring flushes the folder
// before it returns. At most 128 writes are held: the next one first puts those in place. The store's key
// and its index are always on disk before the save that made them returns, so nothing sealed with a key is
// on disk before the key, nor a value before its index.
//
// The store's key, once its index opened, is kept in memory with the identities (device, inode, size,
// modify and change times) of the index and key-store files it came from; a call that finds both files
// unchanged uses it without reading and opening them again. Both files are only ever replaced whole, so
// any change by this process or another gives them a new identity; this process's own changes to the
// index or the key also drop the kept key.
//
// The temporary files that interrupted writes left in the stores' folder and in this store's folder, and a
// values' folder that an interrupted removeAll() moved away, are removed when the store is first used in the
// process.
// An index that exists but cannot be opened (altered, emptied, or its key is gone) is damaged, and so is a
// missing index beside values' files (the index was lost while what its key sealed remains): the store
// reads as no entries and refuses changes (the save/remove calls return false), and its values' files are
// left as they are, until `removeAll()` starts the store afresh. Only a missing index with no values is a
// new store, and only a new store gets a new key. A value's file that cannot be opened, or that is not
// under its key's name, reads as no value.
//
// Thread safety: all methods may be called from any thread at the same time; `shared` hands every
// caller the same object per name and application-data root.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Platform/Foundation/FileReplacement.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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
    // Deletes the values, the index and the store's key: the store is empty and usable again. A step that
    // fails ends it there: the store is whole, empty, or without its index and values but with its key.
    void removeAll();
    // Saves from now on are held back for `makeDurable()` (see the header).
    void deferDurability();
    // Puts the saves held since `deferDurability()` in place, on disk, and ends the deferral. Returns false
    // when a flush or rename failed: each value whose file it could not put in place then reads as its old
    // value (also when that was an earlier commit of held saves). The deferral ends all the same.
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
    // Makes the key when there is none and writes the index, on disk at once.
    // REQUIRES: the values' folder holds no value.
    Index createIndex() const;
    // Writes the index sealed with `key`; with `mayDefer`, a deferral holds it back as a save's.
    void writeIndex(const std::string& key, bool mayDefer) const;
    std::filesystem::path entryFile(const Index& index, std::string_view key) const;
    // Writes a value's file; with `mayDefer`, a deferral holds it back.
    void writeEntry(const Index& index, std::string_view value, std::string_view key, bool mayDefer) const;
    // Replaces `file` with `contents`: held back while deferring when `mayDefer`, else on disk at once.
    // Either replaces a write to `file` held back before.
    void writeFile(const std::filesystem::path& file, const std::string& contents, bool mayDefer) const;
    // Where `file`'s current contents are: the temporary of its held-back write, or the file itself.
    std::filesystem::path currentFile(const std::filesystem::path& file) const;
    // Puts the held-back writes in place and makes the removals since the deferral began durable. Returns
    // false when a call failed.
    bool commitHeldWrites() const;
    // The key and value of a value's file (of its held-back write when there is one); nothing when it is
    // missing or does not open.
    std::optional<std::pair<std::string, std::string>> readEntry(const Index& index,
                                                                 const std::filesystem::path& file) const;
    // Every key and value; nothing when the index does not open.
    std::optional<std::map<std::string, std::string>> allEntries() const;
    // Moves the values' folder away and deletes the index, each made durable before the next step, then
    // deletes the moved folder. Returns false, leaving the store as far as it got, when a step failed.
    bool removeDurably() const;

    const std::string name_;
    const std::filesystem::path file_;
    const std::filesystem::path entriesFolder_;
    mutable std::mutex mutex_;
    // Guarded by mutex_ (a read may write too, when it moves a single-file store's values to their own
    // files): whether writes are held back, the writes held by the file they replace, the folders of the
    // removals since the deferral began, and whether putting held writes in place before makeDurable failed.
    mutable bool deferring_ = false;
    mutable std::map<std::filesystem::path, platform::foundation::PreparedReplacement> heldWrites_;
    mutable std::set<std::filesystem::path> removalFolders_;
    mutable bool heldWritesFailed_ = false;
    // Guarded by mutex_.
    mutable std::optional<OpenedIndex> openedIndex_;
};

}  // namespace outside::quorvanesdk
