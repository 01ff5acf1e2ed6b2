// One connection to an SQLCipher database and everything the record store needs of it: opening a file
// or in-memory database, the check that the linked library is SQLCipher, keying, write-ahead logging,
// schema migrations, queries with positional parameters, and transactions. The statements of queries and
// of the store's batches are kept for reuse (SQLiteStatementCache) for as long as the connection lives.
//
// Thread safety: none inside. The store uses a connection from its serial connection queue only.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/SQLiteResultSet.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStatement.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStatementCache.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace dastrel {

class DASTREL_EXPORT SQLiteConnection {
public:
    // Where the database lives: the file "dastrel.db" in a folder (created on first open), or a private
    // in-memory database.
    class Storage {
    public:
        static Storage file(std::filesystem::path folder) { return Storage(std::move(folder)); }
        static Storage memory() { return Storage(std::nullopt); }
        bool isMemory() const { return !folder_; }
        // REQUIRES: !isMemory().
        const std::filesystem::path& folder() const { return *folder_; }

    private:
        explicit Storage(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}
        std::optional<std::filesystem::path> folder_;
    };

    using SetUpAction = std::function<void(SQLiteConnection&)>;
    using Migrations = std::map<std::int64_t, std::vector<std::string>>;

    struct Options {
        Storage storage;
        Migrations migrations;
        std::vector<SetUpAction> setUpActions;
    };

    class ConnectionError : public platform::foundation::Error {
    public:
        enum class Code { sqlcipherLinkError, walJournalModeError, invalidSaltSize };
        explicit ConnectionError(Code code) : code_(code) {}
        Code code() const { return code_; }
        std::string description() const override;

    private:
        Code code_;
    };

    static constexpr const char* kDatabaseFileName = "dastrel.db";
    // The size of the explicit salt of a key-and-salt database.
    static constexpr std::size_t kSaltSize = 16;

    // Opens the database: creates the folder, opens read-write/create/URI, checks for SQLCipher, runs the
    // set-up actions in order (keying, write-ahead logging), then the migrations. Throws the first
    // failure (a filesystem error, SQLiteResult, ConnectionError or an action's error); nothing stays
    // open then.
    explicit SQLiteConnection(Options options);
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    // Compiles the first statement of `sql`. Throws SQLiteResult.
    std::unique_ptr<SQLiteStatement> prepare(std::string_view sql);
    // The connection's kept statement for `sql` (compiled on first use), lent until the lease goes.
    // Throws SQLiteResult. REQUIRES: no secret in `sql` (the text is kept with its statement).
    SQLiteStatementCache::Lease cachedStatement(std::string_view sql);
    // Runs one statement with positional parameters (kept for reuse) and returns its column names and
    // rows.
    SQLiteResultSet query(std::string_view sql, const std::vector<SQLiteValue>& params);

    // Keys the database with the key alone. Throws SQLiteResult 26 ("file is not a database") when the
    // key does not open an existing file.
    void useEncryptionKey(const platform::foundation::Data& key);
    // Keys the database with a key, a 32-byte plaintext header and an explicit salt.
    void useEncryptionKey(const platform::foundation::Data& key, const platform::foundation::Data& salt);
    // Switches to write-ahead logging with synchronous NORMAL. Throws ConnectionError when SQLite does
    // not answer "wal" (as for an in-memory database).
    void enableWriteAheadLogging();
    // Makes every commit reach the disk before it returns (synchronous FULL: the log is flushed at each
    // commit). Under NORMAL a commit waits in the unflushed write-ahead log until a checkpoint, so a power
    // loss can take it back after what was saved elsewhere on its strength (the primer's notes of the
    // records it holds) has reached the disk.
    void syncEveryCommit();

    // Runs `body` inside BEGIN/COMMIT; on any failure rolls back (ignoring a failing rollback) and
    // rethrows the failure.
    void withTransaction(const std::function<void(SQLiteConnection&)>& body);

    // Refuses, from now on, statements that attach or detach databases, change or read key material,
    // or export a decrypted copy; they fail to prepare with an authorization error (statements kept
    // from before are compiled again, and checked, at their next step).
    void restrictToDataStatements();

    sqlite3* handle() const { return connection_; }

private:
    void open(const Storage& storage);
    void ensureLinkedToSQLCipher();
    void execute(const Migrations& migrations);
    void executeSQL(std::string_view sql);
    void verifyKeyMaterial();

    sqlite3* connection_ = nullptr;
    // Goes before the handle closes.
    std::unique_ptr<SQLiteStatementCache> statements_;
};

// The text a caller of the store receives for a failure, which its pages show: for a failure of the device
// or the store's file, what it means in words as SQLiteResult has them ("No space left on this device.");
// for other SQLite and connection errors the generic sentence that names the error's domain and code ("The
// operation couldn't be completed. (Dastrel.SQLiteResult error 19.)"); for other errors their description.
DASTREL_EXPORT std::string storeErrorText(const std::exception& error);

}  // namespace dastrel
