// The key store: the stand-in of the phone's keychain. Holds secret items (bytes) by service and account.
//
// All items live in one file that only its owner may read or write (mode 0600, in folders made 0700).
// Every change rewrites the file atomically and durably (a 0600 temporary file in the same folder,
// flushed to disk, renamed over the old one, then the folder flushed), so a crash or a power loss leaves
// either the old or the new contents, never a mix. The first call of an object removes the temporary
// files that interrupted changes left in the folder.
// Nothing is cached: each call reads the file, so several KeyStore objects over one file (in this process
// or another) see each other's writes; changes take an exclusive lock on a "<file>.lock" beside it so that
// concurrent read-modify-write cycles do not lose items. A file that is not a key store, an empty one
// included, is reported (SecurityError keyStoreCorrupt) and never overwritten, so the keys it held are never
// replaced by new ones.
//
// A missing file is a key store without items, and reads write nothing (but the first call's removal of
// leftover temporaries). Whether a key missing from it may be made is not the key store's to say but the
// asker's, which knows whether what the key seals exists (see KeyCreation.h): a lost file, a lost item or
// an older key store is found there (the store exists, its key does not), and a foreign key store by the
// store that does not open under the key it is given.
//
// The process-wide key store is `KeyStore::standard()`, in "Security/KeyStore.json" under the
// application-data root.
//
// File format: JSON {"version": 1, "items": [{"service", "account", "data": <base64>}]}.
//
// Thread safety: may be used from any thread at the same time (calls are serialised by a mutex).
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Security/Export.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::security {

class PLATFORM_SECURITY_EXPORT KeyStore {
public:
    // A key store kept in `file`. Nothing is touched until the first call; the file and its missing folders
    // are made by the first change.
    explicit KeyStore(std::filesystem::path file);
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    // The process-wide key store under the current application-data root (ApplicationData::root()). The
    // same object comes back until the root is changed; it stays valid for the rest of the process.
    // Throws SecurityError(keyStoreUnavailable) when the root folder cannot be made.
    static KeyStore& standard();

    // The path of the file under the root that `standard()` uses.
    static std::filesystem::path standardPath();

    const std::filesystem::path& path() const { return file_; }

    // Stores `data` under (service, account), replacing the item that is there (add or update); the
    // change is on disk when it returns.
    // Throws SecurityError: invalidItemLabel when service or account is not UTF-8 text;
    // keyStoreCorrupt when the file is damaged (nothing is written); keyStoreUnavailable when the file or
    // its folder cannot be read or written (the old contents stay).
    void setItem(std::string_view data, std::string_view service, std::string_view account);

    // The data stored under (service, account); nothing when there is no such item or no file yet.
    // Throws SecurityError keyStoreCorrupt or keyStoreUnavailable as setItem does.
    std::optional<foundation::Data> item(std::string_view service, std::string_view account) const;

    // Every item of `service` as (account, data), in account order; empty when there is none or no file yet.
    // Throws SecurityError keyStoreCorrupt or keyStoreUnavailable as setItem does.
    std::vector<std::pair<std::string, foundation::Data>> items(std::string_view service) const;

    // Deletes the item under (service, account). Returns whether there was one.
    // Throws as setItem does.
    bool removeItem(std::string_view service, std::string_view account);

    // Deletes every item of `service`, leaving other services alone. Returns how many were deleted.
    // Throws as setItem does.
    std::size_t removeAllItems(std::string_view service);

private:
    // The file, once the folder's leftover temporary files are removed (the first call does it).
    // REQUIRES: mutex_ is held.
    const std::filesystem::path& openedFile() const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    mutable bool opened_ = false;  // guarded by mutex_
};

}  // namespace platform::security
