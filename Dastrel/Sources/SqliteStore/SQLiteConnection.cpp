#include "Dastrel/Sources/SqliteStore/SQLiteConnection.h"

#include "Dastrel/Sources/SqliteStore/SQLiteResult.h"
#include "Dastrel/Sources/SqliteStore/StoreLog.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Hex.h"
#include "Platform/Foundation/URL.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace dastrel {

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;  // 0x46

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWith(a, b); }

// Authorizer for statements that come from outside once the store is open.
int authorizeDataStatement(void*, int action, const char* first, const char* second, const char*, const char*) {
    std::string_view name = first == nullptr ? std::string_view() : std::string_view(first);
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH: return SQLITE_DENY;
        case SQLITE_PRAGMA:
            for (std::string_view keyPragma : {"key", "rekey", "hexkey", "hexrekey", "textkey", "textrekey"}) {
                if (equalsIgnoringCase(name, keyPragma)) return SQLITE_DENY;
            }
            return startsWith(name, "cipher") || startsWith(name, "sqlcipher") ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_FUNCTION: {
            std::string_view function = second == nullptr ? std::string_view() : std::string_view(second);
            return startsWith(function, "sqlcipher") || equalsIgnoringCase(function, "load_extension") ? SQLITE_DENY
                                                                                                       : SQLITE_OK;
        }
        default: return SQLITE_OK;
    }
}

}  // namespace

std::string SQLiteConnection::ConnectionError::description() const {
    switch (code_) {
        case Code::sqlcipherLinkError: return "Application appears to be linked to SQLite, not SQLCipher";
        case Code::walJournalModeError: return "Unable to set journal mode to WAL";
        case Code::invalidSaltSize: return "The database salt must be 16 bytes";
    }
    return "Unknown connection error";
}

SQLiteConnection::SQLiteConnection(Options options) {
    open(options.storage);
    statements_ = std::make_unique<SQLiteStatementCache>(connection_);
    try {
        ensureLinkedToSQLCipher();
        for (const auto& action : options.setUpActions) action(*this);
        execute(options.migrations);
    } catch (...) {
        statements_.reset();
        sqlite3_close_v2(connection_);
        connection_ = nullptr;
        throw;
    }
}

SQLiteConnection::~SQLiteConnection() {
    statements_.reset();
    sqlite3_close_v2(connection_);
}

void SQLiteConnection::open(const Storage& storage) {
    std::string name = ":memory:";
    if (!storage.isMemory()) {
        platform::foundation::ApplicationData::createPrivateFolder(storage.folder());
        auto file = std::filesystem::absolute(storage.folder() / kDatabaseFileName).lexically_normal();
        name = platform::foundation::URL::fileURL(file.string()).absoluteString();
    }
    int code = sqlite3_open_v2(name.c_str(), &connection_, kOpenFlags, nullptr);
    if (code != SQLITE_OK || connection_ == nullptr) {
        sqlite3_close_v2(connection_);
        connection_ = nullptr;
        throw SQLiteResult(code != SQLITE_OK ? code : SQLITE_NOMEM);
    }
}

void SQLiteConnection::ensureLinkedToSQLCipher() {
    try {
        auto statement = prepare("PRAGMA cipher_version");
        statement->fetch<SQLiteValue>([](const SQLiteStatement& row) { return row.value(0); });
    } catch (const SQLiteResult&) {
        throw ConnectionError(ConnectionError::Code::sqlcipherLinkError);
    }
}

std::unique_ptr<SQLiteStatement> SQLiteConnection::prepare(std::string_view sql) {
    return std::make_unique<SQLiteStatement>(sql, connection_);
}

SQLiteStatementCache::Lease SQLiteConnection::cachedStatement(std::string_view sql) { return statements_->statement(sql); }

SQLiteResultSet SQLiteConnection::query(std::string_view sql, const std::vector<SQLiteValue>& params) {
    auto statement = cachedStatement(sql);
    statement->bind(params);
    SQLiteResultSet result;
    // The names are read once the statement has stepped: the first step compiles a kept statement again
    // when the schema changed under it, and before that its names would be the old ones.
    std::optional<std::int32_t> width;
    result.rows = statement->fetchAll<std::vector<SQLiteValue>>([&](const SQLiteStatement& row) {
        if (!width) {
            result.columns = row.columnNames();
            width = static_cast<std::int32_t>(result.columns.size());
        }
        std::vector<SQLiteValue> values;
        values.reserve(static_cast<std::size_t>(*width));
        for (std::int32_t column = 0; column < *width; ++column) values.push_back(row.value(column));
        return values;
    });
    if (!width) result.columns = statement->columnNames();
    return result;
}

void SQLiteConnection::useEncryptionKey(const platform::foundation::Data& key) {
    SQLiteResult::expectOk(sqlite3_key(connection_, key.data(), static_cast<int>(key.size())));
    verifyKeyMaterial();
}

void SQLiteConnection::useEncryptionKey(const platform::foundation::Data& key, const platform::foundation::Data& salt) {
    // SQLCipher quietly replaces a salt of any other size with a random one, which would write a file
    // that no later opening can read.
    if (salt.size() != kSaltSize) throw ConnectionError(ConnectionError::Code::invalidSaltSize);
    SQLiteResult::expectOk(sqlite3_key(connection_, key.data(), static_cast<int>(key.size())));
    executeSQL("PRAGMA cipher_plaintext_header_size = 32");
    using platform::foundation::hexEncoded;
    using platform::foundation::HexLetters;
    std::string pragma = "PRAGMA cipher_salt = \"x'" + hexEncoded(salt, HexLetters::lower) + "'\"";
    executeSQL(pragma);
    // The statement text held the salt; leave no copy of it behind in this buffer.
    std::fill(pragma.begin(), pragma.end(), '\0');
    verifyKeyMaterial();
}

void SQLiteConnection::verifyKeyMaterial() {
    // SQLCipher finds out that key material does not fit an existing file only when it first reads a
    // page, and then reports it as "out of memory" or a logic error. Read once now, so that wrong
    // material fails the opening as "file is not a database" before anything else touches the file.
    try {
        executeSQL("SELECT count(*) FROM sqlite_master");
    } catch (const SQLiteResult& error) {
        switch (error.rawValue()) {
            case SQLITE_ERROR:
            case SQLITE_NOMEM:
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB: throw SQLiteResult(SQLITE_NOTADB);
            default: throw;
        }
    }
}

void SQLiteConnection::enableWriteAheadLogging() {
    auto statement = prepare("PRAGMA journal_mode = WAL");
    std::string mode = statement->fetch<std::string>([](const SQLiteStatement& row) { return row.text(0); });
    if (mode != "wal") throw ConnectionError(ConnectionError::Code::walJournalModeError);
    executeSQL("PRAGMA synchronous = NORMAL");
}

void SQLiteConnection::syncEveryCommit() { executeSQL("PRAGMA synchronous = FULL"); }

void SQLiteConnection::withTransaction(const std::function<void(SQLiteConnection&)>& body) {
    try {
        StoreLog::event("transaction begin");
        cachedStatement("BEGIN TRANSACTION")->execute();
        body(*this);
        StoreLog::event("transaction commit");
        cachedStatement("COMMIT TRANSACTION")->execute();
        StoreLog::event("transaction committed");
    } catch (...) {
        StoreLog::event("transaction rollback");
        try {
            cachedStatement("ROLLBACK TRANSACTION")->execute();
        } catch (...) {
            // The failure that led here is the one the caller needs to see.
        }
        StoreLog::event("transaction rolled back");
        throw;
    }
}

void SQLiteConnection::restrictToDataStatements() {
    sqlite3_set_authorizer(connection_, authorizeDataStatement, nullptr);
}

void SQLiteConnection::execute(const Migrations& migrations) {
    auto versionStatement = prepare("PRAGMA user_version");
    std::int32_t current =
        versionStatement->fetch<std::int32_t>([](const SQLiteStatement& row) { return row.integer(0); });
    versionStatement.reset();
    // std::map keeps the versions in ascending order. Each version runs in its own transaction, so a
    // failing statement leaves the database at the previous version and the next opening tries again.
    for (const auto& [version, statements] : migrations) {
        if (current >= version) continue;
        withTransaction([&](SQLiteConnection& connection) {
            for (const auto& sql : statements) connection.executeSQL(sql);
            connection.executeSQL("PRAGMA user_version = " + std::to_string(version));
        });
    }
}

void SQLiteConnection::executeSQL(std::string_view sql) { prepare(sql)->execute(); }

std::string storeErrorText(const std::exception& error) {
    auto generic = [](const std::string& domain, long long code) {
        return "The operation couldn\xE2\x80\x99t be completed. (" + domain + " error " + std::to_string(code) + ".)";
    };
    if (const auto* result = dynamic_cast<const SQLiteResult*>(&error)) {
        if (auto reason = result->reasonText()) return *reason;
        return generic(SQLiteResult::kDomain, result->rawValue());
    }
    if (const auto* connectionError = dynamic_cast<const SQLiteConnection::ConnectionError*>(&error)) {
        return generic("Dastrel.SQLiteConnection.ConnectionError", static_cast<long long>(connectionError->code()));
    }
    return error.what();
}

}  // namespace dastrel
