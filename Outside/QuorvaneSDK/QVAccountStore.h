// The signed-in account kept across launches: its ids, instance URL, tokens and identity, sealed with
// AES-GCM under a KeyGenerator key in "Accounts/current.account" under the application-data root, mode
// 0600, replaced durably (replaceFile). The key is made by a save, which replaces the file whole, never by a
// load: a kept account whose key is gone reads as none. No password is ever part of it. `load` and `remove`
// remove the temporary files that interrupted saves left in the folder.
//
// Thread safety: any thread; a save and a load at once see the old or the new file whole.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"

#include <filesystem>
#include <memory>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVAccountStore {
public:
    static constexpr const char* kKeyLabel = "com.quorvane.sdk.accounts";

    QVAccountStore() = delete;

    static std::filesystem::path file();
    // Replaces the kept account with `account`. Returns false when it cannot be written.
    static bool save(const QVUserAccount& account);
    // The kept account; null when there is none, or it cannot be read or opened with the key.
    static std::shared_ptr<QVUserAccount> load();
    static void remove();
};

}  // namespace outside::quorvanesdk
