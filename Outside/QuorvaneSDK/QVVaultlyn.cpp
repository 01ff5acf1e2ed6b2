/*
 * Keeps JSON documents as text rows of an encrypted SQLite file, one table per soup, and answers
 * translated queries over them. Calls on a store lock its mutex, check that the handle is still
 * open, find the soup's table through tableOf() and run prepared statements with bound values;
 * changes to entries sit in a Transaction that rolls back when something throws. Shared stores
 * live in one process-wide map. Its lock is taken before a store's own lock and before the account
 * manager's, so code that holds either of those must not ask for a shared store.
 */
#include "Outside/QuorvaneSDK/QVVaultlyn.h"

#include "Outside/QuorvaneSDK/KeyGenerator.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVSmartSql.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/QuorvaneSDK/VaultlynError.h"
#include "Outside/QuorvaneSDK/VaultlynSDKManager.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Hex.h"
#include "Platform/Foundation/JSON.h"

#include <sqlite3.h>

#include <map>

namespace outside::quorvanesdk {

using platform::foundation::JSON;

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

[[noreturn]] void fail(int code) { throw VaultlynError(VaultlynError::Kind::database, code); }

Statement prepare(sqlite3* database, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    // The length is passed, so the text needs no terminating zero. The null last argument drops
    // the tail: of several statements in one text, the first alone is compiled.
    const int code = sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        // SQLite gives the general SQLITE_ERROR for faults in the text, such as bad syntax or an
        // unknown table. Other codes, such as SQLITE_BUSY, concern the database and not the query.
        throw VaultlynError(code == SQLITE_ERROR ? VaultlynError::Kind::invalidQuery : VaultlynError::Kind::database,
                            code);
    }
    return Statement(statement);
}

// Lets a statement read tables and call functions, and refuses everything else: every write and schema
// change, ATTACH and DETACH, PRAGMA, transactions, and the export function that copies a database into
// an attached one. Installed on a connection for as long as the scope lives: the connection checks
// statements when it prepares them and again when a schema change makes it prepare them anew while they
// run.
class ReadOnlyScope {
public:
    explicit ReadOnlyScope(sqlite3* database) : database_(database) {
        sqlite3_set_authorizer(database_, authorize, this);
    }
    // The authorizer belongs to the connection, not to a statement. Left installed, it would
    // refuse the next upsert on this store and would point to a dead scope.
    ~ReadOnlyScope() { sqlite3_set_authorizer(database_, nullptr, nullptr); }
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

    // Whether the scope refused anything so far.
    bool refused() const { return refused_; }

private:
    // For SQLITE_FUNCTION, SQLite passes the function's name as the second detail argument, which
    // is why the first one is unnamed here.
    static int authorize(void* scope, int action, const char*, const char* name, const char*, const char*) {
        // A list of what is allowed, so an action code not named here is refused. SQLITE_RECURSIVE
        // is what a WITH RECURSIVE query asks for.
        const bool allowed = action == SQLITE_SELECT || action == SQLITE_READ || action == SQLITE_RECURSIVE ||
                             (action == SQLITE_FUNCTION && !isWritingFunction(name));
        if (allowed) return SQLITE_OK;
        // Remembered because the error code of the failed preparation does not reliably tell a
        // refusal from a mistake in the query; query() reads the flag to choose its error.
        static_cast<ReadOnlyScope*>(scope)->refused_ = true;
        return SQLITE_DENY;
    }
    static bool isWritingFunction(const char* name) {
        // SQLite matches function names without regard to case, so the comparison must do the
        // same.
        return name &&
               (sqlite3_stricmp(name, "sqlcipher_export") == 0 || sqlite3_stricmp(name, "load_extension") == 0);
    }

    sqlite3* database_;
    bool refused_ = false;
};

void bindValue(sqlite3_stmt* statement, int index, const JSON& value) {
    int code = SQLITE_OK;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // SQLITE_TRANSIENT makes SQLite copy the text. Callers bind temporaries, such as
        // JSON(text) in upsertEntries(), that are gone before the statement runs.
        code = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } else if (value.is_boolean()) {
        // SQLite has no boolean type; 1 and 0 are also what its JSON functions return for true and
        // false.
        code = sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
    } else if (value.is_number_integer()) {
        code = sqlite3_bind_int64(statement, index, value.get<sqlite3_int64>());
    } else if (value.is_number_float()) {
        code = sqlite3_bind_double(statement, index, value.get<double>());
    } else if (value.is_null()) {
        code = sqlite3_bind_null(statement, index);
    } else {
        // Objects, lists and binary values have no single SQL value to bind.
        throw VaultlynError(VaultlynError::Kind::invalidArgument);
    }
    if (code != SQLITE_OK) fail(code);
}

void bindAll(sqlite3_stmt* statement, const std::vector<JSON>& args) {
    // SQLite reads an unbound placeholder as NULL, so too few arguments would quietly change the
    // answer instead of failing. Parameters count from 1, arguments from 0, hence the index + 1
    // below.
    if (static_cast<int>(args.size()) != sqlite3_bind_parameter_count(statement)) {
        throw VaultlynError(VaultlynError::Kind::invalidArgument);
    }
    for (std::size_t index = 0; index < args.size(); ++index)
        bindValue(statement, static_cast<int>(index + 1), args[index]);
}

JSON column(sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
        case SQLITE_INTEGER: return JSON(static_cast<std::int64_t>(sqlite3_column_int64(statement, index)));
        case SQLITE_FLOAT: return JSON(sqlite3_column_double(statement, index));
        case SQLITE_NULL: return JSON(nullptr);
        default: {
            // The text is fetched before its byte count, because fetching may convert the value
            // and the count must describe the converted form. Using the count keeps zero bytes
            // inside the text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            return JSON(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index))));
        }
    }
}

// Runs `statement` to its end, collecting its rows.
QVVaultlyn::Rows run(sqlite3_stmt* statement) {
    // Expects a statement that is freshly prepared or reset. It leaves the statement at its end
    // without a reset, so a caller that runs it again resets it first. A statement without result
    // rows gives an empty list.
    QVVaultlyn::Rows rows;
    const int columns = sqlite3_column_count(statement);
    for (;;) {
        const int code = sqlite3_step(statement);
        if (code == SQLITE_DONE) return rows;
        if (code != SQLITE_ROW) fail(code);
        QVVaultlyn::Row row;
        for (int index = 0; index < columns; ++index) row.push_back(column(statement, index));
        rows.push_back(std::move(row));
    }
}

// Commits when `commit()` ran, else rolls back.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not
    // halfway through the work. If this throws, the destructor does not run and no ROLLBACK is
    // sent.
    explicit Transaction(sqlite3* database) : database_(database) { execute("BEGIN IMMEDIATE"); }
    ~Transaction() {
        // Calls SQLite directly and ignores the result: execute() could throw, and a throw out of
        // a destructor ends the process.
        if (!committed_) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        // A COMMIT that fails throws before the flag is set, so the destructor still rolls back.
        execute("COMMIT");
        committed_ = true;
    }

private:
    void execute(const char* sql) {
        const int code = sqlite3_exec(database_, sql, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) fail(code);
    }
    sqlite3* database_;
    bool committed_ = false;
};

struct SharedStores {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<QVVaultlyn>> stores;  // by user key and name
};

SharedStores& sharedStores() {
    static auto* stores = new SharedStores();
    return *stores;
}

// Closes and forgets the shared stores of the user `userKey`. REQUIRES: shared.mutex held.
void closeStoresOf(SharedStores& shared, const std::string& userKey) {
    // The slash ends the key: for user key "u1" the prefix "u1/" matches "u1/notes" but not
    // "u10/notes".
    const auto prefix = userKey + "/";
    for (auto entry = shared.stores.begin(); entry != shared.stores.end();) {
        if (!entry->first.starts_with(prefix)) {
            ++entry;
            continue;
        }
        if (entry->second) entry->second->close();
        // Erasing invalidates the iterator, so the loop goes on from the one that erase() returns.
        entry = shared.stores.erase(entry);
    }
}

// The folder of a user's store files.
std::filesystem::path storeFolder(const std::string& userKey) {
    return platform::foundation::ApplicationData::userFolder(userKey) / "vaultlyn";
}

// One name per path: "_" is written "__" and "." "_0", so "a.b" and "a_b" get two indexes.
std::string indexName(const std::string& table, const std::string& path) {
    // Two paths sharing a name would leave the second without an index, since CREATE INDEX IF NOT
    // EXISTS would skip it. For TABLE_1, "a.b" gives TABLE_1_idx_a_0b and "a_b" gives
    // TABLE_1_idx_a__b.
    std::string name = table + "_idx_";
    for (char c : path) {
        if (c == '_') {
            name += "__";
        } else if (c == '.') {
            name += "_0";
        } else {
            name += c;
        }
    }
    return name;
}

}  // namespace

std::shared_ptr<QVVaultlyn> QVVaultlyn::open(const std::filesystem::path& file, const platform::foundation::Data& key) {
    sqlite3* database = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &database,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Wrapped before the code is checked: SQLite usually hands out a handle even when opening
    // fails, and the store's destructor then closes it on the throw.
    std::shared_ptr<QVVaultlyn> store(new QVVaultlyn(file, database));
    if (code != SQLITE_OK) fail(code);
    // A raw key in SQLCipher's "x'...'" form: no passphrase derivation. The text exists only for this call.
    const auto rawKey = "x'" + platform::foundation::hexEncoded(key, platform::foundation::HexLetters::upper) + "'";
    const int keyed = sqlite3_key(database, rawKey.data(), static_cast<int>(rawKey.size()));
    if (keyed != SQLITE_OK) fail(keyed);
    std::lock_guard lock(store->mutex_);
    // Setting the key does not test it. This is the first statement that touches the file's
    // content, so a wrong key for an existing file fails here.
    store->execute("PRAGMA journal_mode = WAL");
    store->execute("PRAGMA synchronous = NORMAL");
    // Maps the caller's soup names to generated table names, so a soup name reaches SQL as a bound
    // value and the statements are built with the table name.
    store->execute("CREATE TABLE IF NOT EXISTS soup_names (name TEXT PRIMARY KEY, table_name TEXT NOT NULL)");
    return store;
}

std::shared_ptr<QVVaultlyn> QVVaultlyn::sharedStore(const std::string& name) {
    if (!VaultlynSDKManager::isInitialized()) return nullptr;
    auto& shared = sharedStores();
    // The user is read under the lock: a change of user closes the previous user's stores under it after
    // the change, so no store of a user who has left is opened again.
    std::lock_guard lock(shared.mutex);
    const auto userKey = QVKeyForUserAndScope(QVUserAccountManager::shared().currentUser(), kQVUserDataScope);
    if (!userKey) return nullptr;
    // Adds a null entry when there is none. It stays if no key is found below, counts as not
    // opened, and lets the next call try again; this is why the closing loops test for null.
    auto& store = shared.stores[*userKey + "/" + name];
    if (store) return store;
    try {
        const auto folder = storeFolder(*userKey);
        platform::foundation::ApplicationData::createPrivateFolder(folder);
        const auto file = folder / (platform::foundation::ApplicationData::safeFolderName(name) + ".db");
        // A key only for a store that holds nothing yet: a kept one whose key is gone stays as it is.
        const std::filesystem::path sealed[] = {file, file.string() + "-wal"};
        // The "-wal" file is looked at too, because committed data can sit there before SQLite
        // moves it into the main file.
        const auto key = KeyGenerator().symmetricKey("com.quorvane.sdk.vaultlyn." + *userKey + "." + name,
                                                     platform::security::keyCreationFor(sealed));
        if (!key) return nullptr;
        store = open(file, *key);
    } catch (const std::exception&) {
        shared.stores.erase(*userKey + "/" + name);
        return nullptr;
    }
    return store;
}

void QVVaultlyn::removeSharedStores() {
    auto& shared = sharedStores();
    std::lock_guard lock(shared.mutex);
    for (const auto& [key, store] : shared.stores) {
        if (store) store->close();
    }
    shared.stores.clear();
}

void QVVaultlyn::closeSharedStores(const std::shared_ptr<QVUserAccount>& user) {
    const auto userKey = QVKeyForUserAndScope(user, kQVUserDataScope);
    if (!userKey) return;
    auto& shared = sharedStores();
    std::lock_guard lock(shared.mutex);
    closeStoresOf(shared, *userKey);
}

void QVVaultlyn::removeUserStores(const std::shared_ptr<QVUserAccount>& user) {
    const auto userKey = QVKeyForUserAndScope(user, kQVUserDataScope);
    if (!userKey) return;
    auto& shared = sharedStores();
    std::lock_guard lock(shared.mutex);
    closeStoresOf(shared, *userKey);
    // The error code form does not throw on a failed removal. A throw would stop the account
    // manager's endSession() before it forgets the tokens.
    std::error_code ignored;
    std::filesystem::remove_all(storeFolder(*userKey), ignored);
}

void QVVaultlyn::close() {
    std::lock_guard lock(mutex_);
    // Makes a second close() harmless. Other holders of the pointer keep a live object whose null
    // handle requireOpen() reports as closed.
    if (!database_) return;
    sqlite3_close_v2(database_);
    database_ = nullptr;
}

void QVVaultlyn::requireOpen() const {
    if (!database_) throw VaultlynError(VaultlynError::Kind::closed);
}

QVVaultlyn::QVVaultlyn(std::filesystem::path file, sqlite3* database) : file_(std::move(file)), database_(database) {}

QVVaultlyn::~QVVaultlyn() {
    // Needs no lock, since the last owner is letting go; after close() the handle is null and
    // nothing is left to do.
    if (database_) sqlite3_close_v2(database_);
}

void QVVaultlyn::execute(const std::string& sql) const {
    const int code = sqlite3_exec(database_, sql.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) fail(code);
}

std::optional<std::string> QVVaultlyn::tableOf(std::string_view soup) const {
    auto statement = prepare(database_, "SELECT table_name FROM soup_names WHERE name = ?");
    bindValue(statement.get(), 1, JSON(std::string(soup)));
    const auto rows = run(statement.get());
    if (rows.empty()) return std::nullopt;
    return rows[0][0].get<std::string>();
}

void QVVaultlyn::ensureIndex(const std::string& table, const std::string& path) const {
    // An index expression names its columns without the table.
    execute("CREATE INDEX IF NOT EXISTS " + indexName(table, path) + " ON " + table + " (" +
            soupPathExpression({}, path) + ")");
}

void QVVaultlyn::registerSoup(const std::string& soup, const std::vector<std::string>& indexPaths) {
    std::lock_guard lock(mutex_);
    requireOpen();
    // A name that a query's "{Soup}" or "{Soup:path}" could not name is refused.
    if (!isSoupName(soup)) throw VaultlynError(VaultlynError::Kind::invalidQuery);
    // Covers the name, the table and the indexes together, so a bad path late in the list also
    // takes back a soup created in this call.
    Transaction transaction(database_);
    auto table = tableOf(soup);
    if (!table) {
        const auto count = run(prepare(database_, "SELECT count(*) FROM soup_names").get())[0][0].get<std::int64_t>();
        // Names are not deleted from soup_names here, so the count gives a free number: with two
        // soups registered, the third gets TABLE_3.
        table = "TABLE_" + std::to_string(count + 1);
        auto insert = prepare(database_, "INSERT INTO soup_names (name, table_name) VALUES (?, ?)");
        bindAll(insert.get(), {soup, *table});
        run(insert.get());
        execute("CREATE TABLE " + *table + " (id INTEGER PRIMARY KEY AUTOINCREMENT, soup TEXT NOT NULL)");
    }
    for (const auto& path : indexPaths) ensureIndex(*table, path);
    transaction.commit();
}

bool QVVaultlyn::soupExists(const std::string& soup) const {
    std::lock_guard lock(mutex_);
    requireOpen();
    return tableOf(soup).has_value();
}

QVVaultlyn::Rows QVVaultlyn::query(std::string_view smartSql, const std::vector<JSON>& args) const {
    std::lock_guard lock(mutex_);
    requireOpen();
    const auto sql = translateSmartSql(smartSql, [this](std::string_view soup) { return tableOf(soup); });
    // Declared before the statement, so it is destroyed after it and stays installed while run()
    // steps through the rows.
    ReadOnlyScope readOnly(database_);
    Statement statement;
    try {
        statement = prepare(database_, sql);
    } catch (const VaultlynError&) {
        // A refused function fails the preparation as an error in the query: report the refusal.
        if (readOnly.refused()) throw VaultlynError(VaultlynError::Kind::readOnlyQuery);
        throw;
    }
    // Empty text or a lone comment prepares without an error but yields no statement.
    if (!statement) throw VaultlynError(VaultlynError::Kind::invalidQuery);
    // A second check beside the scope, not a replacement: SQLite calls ATTACH and a plain BEGIN
    // read-only as well.
    if (!sqlite3_stmt_readonly(statement.get())) throw VaultlynError(VaultlynError::Kind::readOnlyQuery);
    bindAll(statement.get(), args);
    return run(statement.get());
}

void QVVaultlyn::publisher(std::string smartSql, std::vector<JSON> args, Completion completion) {
    // The captured shared pointer keeps the store alive until the block has run. If the store is
    // closed meanwhile, query() throws and the completion gets that error.
    platform::dispatch::DispatchQueue::global()->async([self = shared_from_this(), smartSql = std::move(smartSql),
                                                        args = std::move(args), completion = std::move(completion)] {
        try {
            completion(platform::foundation::Result<Rows>::success(self->query(smartSql, args)));
        } catch (const VaultlynError& error) {
            completion(platform::foundation::Result<Rows>::failure(platform::foundation::makeError(error)));
        }
    });
}

void QVVaultlyn::upsertEntries(const std::vector<JSON>& entries, const std::string& soup,
                               const std::string& externalIdPath) {
    std::lock_guard lock(mutex_);
    requireOpen();
    const auto table = tableOf(soup);
    if (!table) throw VaultlynError(VaultlynError::Kind::unknownSoup);
    // Indexes the path that the lookup below searches for each entry. It runs before the
    // transaction begins, so a later rollback leaves the index in place.
    ensureIndex(*table, externalIdPath);
    const auto key = soupPathExpression(*table, externalIdPath);
    // Turns the dotted path into a JSON pointer: "a.b" becomes "/a/b".
    const auto pointer = "/" + [&] {
        std::string path = externalIdPath;
        for (auto& c : path) c = c == '.' ? '/' : c;
        return path;
    }();
    Transaction transaction(database_);
    // Sees rows written earlier in the same transaction, so with a path "id" two new entries with
    // id 7 in one call leave one row holding the second.
    auto find = prepare(database_, "SELECT id FROM " + *table + " WHERE " + key + " = ? LIMIT 1");
    auto update = prepare(database_, "UPDATE " + *table + " SET soup = ? WHERE id = ?");
    auto insert = prepare(database_, "INSERT INTO " + *table + " (soup) VALUES (?)");
    for (const auto& entry : entries) {
        if (!entry.is_object()) throw VaultlynError(VaultlynError::Kind::invalidEntry);
        // With the replace handler, invalid UTF-8 is written as the replacement character; the
        // strict default would throw the JSON library's own exception.
        const auto text = entry.dump(-1, ' ', false, JSON::error_handler_t::replace);
        const JSON::json_pointer at(pointer);
        std::optional<std::int64_t> existing;
        // An object or list cannot be bound, so such an entry is added as new. A null value is
        // bound but equals nothing in SQL, with the same outcome.
        if (entry.contains(at) && !entry.at(at).is_structured()) {
            sqlite3_reset(find.get());
            bindValue(find.get(), 1, entry.at(at));
            const auto rows = run(find.get());
            if (!rows.empty()) existing = rows[0][0].get<std::int64_t>();
        }
        auto* statement = existing ? update.get() : insert.get();
        // A statement that has run must be reset before SQLite accepts new bindings. Old bindings
        // survive a reset, but each one used is set again here.
        sqlite3_reset(statement);
        bindValue(statement, 1, JSON(text));
        if (existing) bindValue(statement, 2, JSON(*existing));
        run(statement);
    }
    transaction.commit();
}

void QVVaultlyn::removeEntriesByQuery(const QVQuerySpec& spec, const std::string& soup) {
    std::lock_guard lock(mutex_);
    requireOpen();
    const auto table = tableOf(soup);
    if (!table) throw VaultlynError(VaultlynError::Kind::unknownSoup);
    soupPathExpression(*table, spec.orderPath);  // the query must be valid as a whole
    // Prepared before the transaction begins, so a bad path throws with nothing to roll back.
    // Order and page size play no part, and no match is not an error.
    auto remove =
        prepare(database_, "DELETE FROM " + *table + " WHERE " + soupPathExpression(*table, spec.path) + " = ?");
    bindValue(remove.get(), 1, JSON(spec.matchKey));
    Transaction transaction(database_);
    run(remove.get());
    transaction.commit();
}

}  // namespace outside::quorvanesdk
