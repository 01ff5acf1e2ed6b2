// The SDK's encrypted document store: soups of JSON entries in one SQLCipher file, answered by smart
// queries (QVSmartSql.h) whose values are always bound arguments. Each row of an answer is the list of the
// selected values in select order (text, number or null; an object or list as its JSON text).
//
// sharedStore(name) is the store of that name of the signed-in user: one file per user and name under the
// user's data folder, keyed with a key of the SDK's KeyGenerator (raw key, no passphrase), made only for a
// file that holds nothing yet; none before VaultlynSDKManager::initializeSDK(), without a signed-in user,
// when the file cannot be opened, or when it holds data and its key is gone. When
// the user changes, the account manager closes the previous user's shared stores, and on a logout removes
// their files: a store closed so answers every later call with VaultlynError closed, so work still under
// way for that user reaches no other user's store.
//
// A commit survives a crash of the process, not always a power loss: the file is written ahead (WAL) with
// synchronous NORMAL, so a power loss may take back the commits since the log was last flushed, and leaves
// the file whole. That is enough for what the app keeps here: the store's only writers are the record
// browsing view models (object types, quick actions, recent records), which keep copies of REST answers
// that each screen fetches again when it appears, and nothing is reported saved on these commits. A use
// whose commits are reported saved would need every commit flushed (synchronous FULL), as the record store
// does.
//
// Thread safety: any thread; calls on one store are serialised. `publisher` answers on a global queue.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVQuerySpec.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVVaultlyn : public std::enable_shared_from_this<QVVaultlyn> {
public:
    using Row = std::vector<platform::foundation::JSON>;
    using Rows = std::vector<Row>;
    using Completion = std::function<void(platform::foundation::Result<Rows>)>;

    static constexpr const char* kDefaultVaultlynName = "defaultStore";

    // The signed-in user's store `name`, opened on first use (see above).
    static std::shared_ptr<QVVaultlyn> sharedStore(const std::string& name);
    // Closes every shared store (their files stay); the next sharedStore opens them again.
    static void removeSharedStores();
    // Closes the shared stores of `user` (their files stay).
    static void closeSharedStores(const std::shared_ptr<QVUserAccount>& user);
    // Closes the shared stores of `user` and removes every store file of that user.
    static void removeUserStores(const std::shared_ptr<QVUserAccount>& user);

    // Opens (or creates) the store file `file` keyed with `key`. Throws VaultlynError database when the
    // file cannot be opened or the key does not open it.
    static std::shared_ptr<QVVaultlyn> open(const std::filesystem::path& file, const platform::foundation::Data& key);

    ~QVVaultlyn();
    QVVaultlyn(const QVVaultlyn&) = delete;
    QVVaultlyn& operator=(const QVVaultlyn&) = delete;

    const std::filesystem::path& file() const { return file_; }

    // Closes the database; every later call throws VaultlynError closed. Waits for a call under way.
    void close();

    // Declares `soup` with an index on each path; an existing soup keeps its entries and gains the
    // indexes it lacks. Throws VaultlynError (invalidQuery for a name a smart query cannot name, see
    // isSoupName, or a bad path; database).
    void registerSoup(const std::string& soup, const std::vector<std::string>& indexPaths);
    bool soupExists(const std::string& soup) const;

    // All rows of `smartSql` with `args` bound to its placeholders in order. The query only reads: a
    // statement that would write, attach a database, set a pragma or open a transaction throws
    // VaultlynError readOnlyQuery before it runs. Throws VaultlynError.
    Rows query(std::string_view smartSql, const std::vector<platform::foundation::JSON>& args) const;
    // query() on a global queue; `completion` is called once with the rows or the VaultlynError.
    void publisher(std::string smartSql, std::vector<platform::foundation::JSON> args, Completion completion);

    // Saves each entry (a JSON object), replacing the entry whose value at `externalIdPath` equals the
    // new entry's; an entry without that value is added. All or nothing. Throws VaultlynError.
    void upsertEntries(const std::vector<platform::foundation::JSON>& entries, const std::string& soup,
                       const std::string& externalIdPath);
    // Removes every entry the query selects, over all its pages (the page size bounds one page of an answer,
    // not the removal). Throws VaultlynError.
    void removeEntriesByQuery(const QVQuerySpec& spec, const std::string& soup);

private:
    QVVaultlyn(std::filesystem::path file, sqlite3* database);

    // Throws VaultlynError closed after close(). REQUIRES: mutex_ held.
    void requireOpen() const;
    // The table of `soup`, or nothing. REQUIRES: mutex_ held.
    std::optional<std::string> tableOf(std::string_view soup) const;
    // REQUIRES: mutex_ held.
    void execute(const std::string& sql) const;
    void ensureIndex(const std::string& table, const std::string& path) const;

    const std::filesystem::path file_;
    sqlite3* database_;  // null once closed
    mutable std::recursive_mutex mutex_;
};

}  // namespace outside::quorvanesdk
