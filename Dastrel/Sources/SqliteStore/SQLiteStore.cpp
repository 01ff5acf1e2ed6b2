/*
 * Runs queries and write batches on a keyed SQLite database, using two serial queues: one for the
 * connection, one for the answers. Opening first decides whether key material may be created, then
 * builds the keying action and opens the connection with it. Each query or batch is queued with a
 * weak reference to the store, runs if the store still exists, and posts its outcome to the
 * callback queue. A batch runs in one transaction, and listeners hear of its changes only once
 * that has succeeded.
 */
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"

#include "Dastrel/Sources/SqliteStore/KeyHandler.h"
#include "Dastrel/Sources/SqliteStore/Migrations.h"
#include "Dastrel/Sources/SqliteStore/SQLiteResult.h"
#include "Dastrel/Sources/SqliteStore/StoreLog.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Security/SecurityError.h"

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace dastrel {

namespace {

using platform::foundation::Data;

// A plain fill of memory that is about to be freed may be optimized away; OPENSSL_cleanse is not.
void wipe(Data& bytes) {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

// Doubles each quote inside the name, as SQL requires, so that the name cannot end its own
// quoting: a"b becomes "a""b".
std::string quoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted.push_back(c);
        if (c == '"') quoted.push_back('"');
    }
    quoted.push_back('"');
    return quoted;
}

std::string joinQuoted(const std::vector<std::string>& names) {
    std::string joined;
    for (const auto& name : names) {
        if (!joined.empty()) joined += ", ";
        joined += quoteIdentifier(name);
    }
    return joined;
}

// The id is a placeholder, so one compiled statement serves every id of the operation.
std::string deleteStatement(const SQLiteDelete& operation) {
    return "DELETE FROM " + quoteIdentifier(operation.table) + " WHERE " + quoteIdentifier(operation.keyColumn) +
           " = ?";
}

// Only names go into the text, while row values stay placeholders, so all rows of an operation
// share one statement. The key column is inserted but not updated. For table t with columns id and
// name, and id as both key and conflict column, the result is INSERT INTO "t" ("id", "name")
// VALUES (?, ?) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name".
std::string upsertStatement(const SQLiteUpsert& operation) {
    std::string placeholders;
    std::string updates;
    for (const auto& column : operation.columns) {
        placeholders += placeholders.empty() ? "?" : ", ?";
        if (column == operation.keyColumn) continue;
        if (!updates.empty()) updates += ", ";
        updates += quoteIdentifier(column) + " = excluded." + quoteIdentifier(column);
    }
    return "INSERT INTO " + quoteIdentifier(operation.table) + " (" + joinQuoted(operation.columns) + ") VALUES (" +
           placeholders + ") ON CONFLICT (" + joinQuoted(operation.conflictColumns) + ") DO UPDATE SET " + updates;
}

// Describes an operation for the listeners. A delete already lists its ids; an upsert's keys are
// picked from its rows by the position of the key column. Columns name and id with key id give
// index 1, so the row ("x", 7) reports 7. An upsert whose columns lack the key column gives
// nothing, since its keys are unknown.
std::optional<SQLiteStoreChange> changeFor(const SQLiteOperation& operation) {
    if (const auto* deletion = std::get_if<SQLiteDelete>(&operation)) {
        return SQLiteStoreChange{SQLiteOperationType::delete_, deletion->table, deletion->ids, deletion->context};
    }
    const auto& upsert = std::get<SQLiteUpsert>(operation);
    auto keyPosition = std::find(upsert.columns.begin(), upsert.columns.end(), upsert.keyColumn);
    if (keyPosition == upsert.columns.end()) return std::nullopt;
    auto index = static_cast<std::size_t>(keyPosition - upsert.columns.begin());
    SQLiteStoreChange change{SQLiteOperationType::upsert, upsert.table, {}, upsert.context};
    // The index is not checked against the row; perform has already refused rows whose size
    // differs from the column count.
    for (const auto& row : upsert.rows) change.keys.push_back(row[index]);
    return change;
}

// Numbers stores from 1 upwards across the process. The counter is atomic, so stores opened on
// different threads still get different ids, which the notifier needs to tell their listeners
// apart.
std::uint64_t nextStoreID() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Whether the store's key material may be made: only while its file holds nothing. An in-memory store
// holds nothing before it opens.
platform::security::KeyCreation keyCreationFor(const SQLiteConnection::Storage& storage) {
    if (storage.isMemory()) return platform::security::KeyCreation::allowed;
    const auto file = storage.folder() / SQLiteConnection::kDatabaseFileName;
    // The write-ahead log is looked at as well, because committed data can sit there before it
    // reaches the main file.
    const std::filesystem::path files[] = {file, file.string() + "-wal"};
    return platform::security::keyCreationFor(files);
}

// The store's own material of `label` (KeyHandler): made when missing only if `creation` allows.
Data handlerMaterial(KeyHandler& handler, const std::string& label, platform::security::KeyCreation creation,
                     Data (KeyHandler::*storedOrNew)()) {
    // When creation is not allowed the material is only looked up, and a missing item is an error:
    // freshly made material could not open what the file already holds.
    if (creation == platform::security::KeyCreation::allowed) return (handler.*storedOrNew)();
    if (auto stored = handler.storedItem(label)) return std::move(*stored);
    throw platform::security::SecurityError(platform::security::SecurityError::Code::keyStoreMissing);
}

}  // namespace

SQLiteStore::EncryptionOption SQLiteStore::EncryptionOption::key(MaterialProvider keyProvider) {
    return EncryptionOption(Kind::key, std::move(keyProvider), nullptr);
}

SQLiteStore::EncryptionOption SQLiteStore::EncryptionOption::keyAndSalt(MaterialProvider keyProvider,
                                                                        MaterialProvider saltProvider) {
    return EncryptionOption(Kind::keyAndSalt, std::move(keyProvider), std::move(saltProvider));
}

SQLiteStore::EncryptionOption SQLiteStore::EncryptionOption::internalKeyAndSalt() {
    return EncryptionOption(Kind::internalKeyAndSalt, nullptr, nullptr);
}

// Returns an action instead of keying at once: the providers are copied into it and called only
// when the action runs, with the creation decision already fixed. Each branch wipes its own copies
// of the material on success and on failure alike.
SQLiteConnection::SetUpAction SQLiteStore::keyingAction(const EncryptionOption& encryption,
                                                        platform::security::KeyCreation creation) {
    auto keyAndSalt = [creation](SQLiteConnection& connection, const MaterialProvider& keyProvider,
                                 const MaterialProvider& saltProvider) {
        Data key = keyProvider(creation);
        // Declared outside the try so that the handler can reach it: if the salt provider throws,
        // the key is already in memory and must still be wiped.
        Data salt;
        try {
            salt = saltProvider(creation);
            connection.useEncryptionKey(key, salt);
        } catch (...) {
            wipe(key);
            wipe(salt);
            throw;
        }
        wipe(key);
        wipe(salt);
    };
    switch (encryption.kind()) {
        case EncryptionOption::Kind::key:
            return [provider = encryption.keyProvider_, creation](SQLiteConnection& connection) {
                Data key = provider(creation);
                try {
                    connection.useEncryptionKey(key);
                } catch (...) {
                    wipe(key);
                    throw;
                }
                wipe(key);
            };
        case EncryptionOption::Kind::keyAndSalt:
            return [keyAndSalt, keyProvider = encryption.keyProvider_, saltProvider = encryption.saltProvider_](
                       SQLiteConnection& connection) { keyAndSalt(connection, keyProvider, saltProvider); };
        case EncryptionOption::Kind::internalKeyAndSalt:
            return [keyAndSalt](SQLiteConnection& connection) {
                // One handler serves both providers, and it is made only when the action runs, so
                // building the action does not touch the key store.
                auto handler = std::make_shared<KeyHandler>();
                keyAndSalt(
                    connection,
                    [handler](auto creation) {
                        return handlerMaterial(*handler, handler->keyLabel, creation, &KeyHandler::key);
                    },
                    [handler](auto creation) {
                        return handlerMaterial(*handler, handler->saltLabel, creation, &KeyHandler::salt);
                    });
            };
    }
    throw std::logic_error("unknown encryption option");
}

std::shared_ptr<SQLiteStore> SQLiteStore::open(Options options) {
    // Must be decided before the connection opens, because opening may write to the file, and a
    // new store could then no longer be told from an existing one.
    const auto creation = keyCreationFor(options.storage);
    // Keying stands first in the list: an encrypted database needs its key before anything reads
    // or writes the file, and switching on write-ahead logging does both.
    std::vector<SQLiteConnection::SetUpAction> setUpActions{keyingAction(options.encryption, creation)};
    // An in-memory database has no file, so there is no log to keep and nothing to sync.
    if (!options.storage.isMemory()) {
        setUpActions.push_back([](SQLiteConnection& connection) {
            connection.enableWriteAheadLogging();
            connection.syncEveryCommit();
        });
    }
    std::unique_ptr<SQLiteConnection> connection;
    try {
        connection = std::make_unique<SQLiteConnection>(
            SQLiteConnection::Options{options.storage, MIGRATIONS(), std::move(setUpActions)});
    } catch (const SQLiteResult& error) {
        // The file holds a database that this material does not open: not this store's material.
        if (creation == platform::security::KeyCreation::notAllowed && error.rawValue() == SQLITE_NOTADB) {
            throw platform::security::SecurityError(platform::security::SecurityError::Code::keyMismatch);
        }
        // Other failures pass through unchanged, and so does SQLITE_NOTADB when the file held
        // nothing beforehand, since a mismatch with earlier material is then ruled out.
        throw;
    }
    // Applied after the connection has been built with its migrations and set-up actions, and
    // before the store exists, so that no query or batch can run ahead of it.
    connection->restrictToDataStatements();
    return std::make_shared<SQLiteStore>(Token{}, std::move(connection));
}

// With a separate callback queue, a slow callback does not hold up the connection. Both queues are
// serial, so answers arrive in the order in which the work ran.
SQLiteStore::SQLiteStore(Token, std::unique_ptr<SQLiteConnection> connection)
    : id_(nextStoreID()),
      connection_(std::move(connection)),
      connectionQueue_(platform::dispatch::DispatchQueue::makeSerial("com.quorvane.dastrel.SQLiteConnection")),
      callbackQueue_(platform::dispatch::DispatchQueue::makeSerial("com.quorvane.dastrel.SQLiteConnectionCallbacks")) {}

SQLiteStore::~SQLiteStore() {
    SQLiteStoreNotifier::shared().unsubscribeListeners(id_);
    // The connection is only used on its queue, so it closes there too, after the work already queued
    // (which finds the store gone). The last owner may be the queue's own work: then it closes inline.
    if (connectionQueue_->isCurrent()) {
        // Waiting with sync on the serial queue that is running this very code would never end.
        connection_.reset();
    } else {
        connectionQueue_->sync([this] { connection_.reset(); });
    }
}

void SQLiteStore::query(std::string sql, std::vector<SQLiteValue> params, ResultCallback onResult,
                        ErrorCallback onError) {
    auto signpostID = StoreLog::makeSignpostID();
    StoreLog::beginInterval("query", signpostID,
                            std::string("::query:") + StoreLog::kPrivate + "::params:" + StoreLog::kPrivate);
    // The callback queue is captured on its own because an answer must be posted even when the
    // store is gone. Exactly one of onResult and onError is called, and a store closed before its
    // turn gives kStoreClosedText.
    connectionQueue_->async([weakSelf = weak_from_this(), callbackQueue = callbackQueue_, sql = std::move(sql),
                             params = std::move(params), onResult = std::move(onResult), onError = std::move(onError),
                             signpostID] {
        // The store is let go before the answer is posted: a caller that drops the store once answered
        // closes it then, on its own thread, not later on this queue.
        std::function<void()> answer;
        if (auto self = weakSelf.lock()) {
            try {
                auto result = self->connection_->query(sql, params);
                StoreLog::endInterval("query", signpostID);
                answer = [onResult, result = std::move(result)] { onResult(result); };
            } catch (const std::exception& error) {
                StoreLog::endInterval("query", signpostID, std::string("error: ") + StoreLog::kPrivate);
                // The text is taken now, because the exception no longer exists when the answer
                // runs on the other queue.
                answer = [onError, text = storeErrorText(error)] { onError(text); };
            }
        } else {
            StoreLog::endInterval("query", signpostID, std::string("error: ") + StoreLog::kPrivate);
            answer = [onError] { onError(kStoreClosedText); };
        }
        callbackQueue->async(std::move(answer));
    });
}

// The callback gets no value on success and an error text otherwise. An error covers the whole
// batch, not a single operation.
void SQLiteStore::batchOperations(std::vector<SQLiteOperation> operations, CompletionCallback onCompletion) {
    auto signpostID = StoreLog::makeSignpostID();
    StoreLog::beginInterval("batch", signpostID, "::operationCount:" + std::to_string(operations.size()));
    connectionQueue_->async([weakSelf = weak_from_this(), callbackQueue = callbackQueue_,
                             operations = std::move(operations), onCompletion = std::move(onCompletion), signpostID] {
        // As in query: the store is let go before the answer is posted.
        std::optional<std::string> error;
        if (auto self = weakSelf.lock()) {
            error = self->apply(operations);
        } else {
            error = kStoreClosedText;
        }
        StoreLog::endInterval("batch", signpostID, error ? std::string("error: ") + StoreLog::kPrivate : std::string());
        callbackQueue->async([onCompletion, error = std::move(error)] { onCompletion(error); });
    });
}

// Runs on the connection queue. A failure in perform passes out through withTransaction and comes
// back as text, so the caller's lambda has no exception to handle.
std::optional<std::string> SQLiteStore::apply(const std::vector<SQLiteOperation>& operations) {
    std::vector<SQLiteStoreChange> changes;
    try {
        connection_->withTransaction([&](SQLiteConnection& connection) { changes = perform(operations, connection); });
    } catch (const std::exception& error) {
        return storeErrorText(error);
    }
    // Stands after the transaction so that a failed batch, which has returned above, announces
    // nothing.
    SQLiteStoreNotifier::shared().notifyOfChanges(changes);
    return std::nullopt;
}

// Applies the operations in order and gathers the changes to announce. It may throw after some
// rows are written, so it must run inside a transaction, as apply arranges. Each operation takes
// one statement for all its rows and lets it go before the next operation begins.
std::vector<SQLiteStoreChange> SQLiteStore::perform(const std::vector<SQLiteOperation>& operations,
                                                    SQLiteConnection& connection) {
    std::vector<SQLiteStoreChange> changes;
    for (const auto& operation : operations) {
        if (const auto* upsert = std::get_if<SQLiteUpsert>(&operation)) {
            auto statement = connection.cachedStatement(upsertStatement(*upsert));
            for (const auto& row : upsert->rows) {
                // A row must give one value per column: a short row would otherwise write values of
                // another row or leave its key unknown.
                if (row.size() != upsert->columns.size()) throw SQLiteResult(SQLITE_RANGE);
                statement->execute(row);
            }
        } else {
            const auto& deletion = std::get<SQLiteDelete>(operation);
            auto statement = connection.cachedStatement(deleteStatement(deletion));
            // Each execute resets the statement and binds the one id. An empty id list runs
            // nothing, yet the operation is still reported, with no keys.
            for (const auto& id : deletion.ids) statement->execute({id});
        }
        if (auto change = changeFor(operation)) changes.push_back(std::move(*change));
    }
    return changes;
}

// Filed under the store's id, by which the destructor removes all of the store's listeners; the
// returned id removes just this one.
std::string SQLiteStore::registerOnChangedListener(SQLiteStoreChangeListener listener) {
    return SQLiteStoreNotifier::shared().add(id_, std::move(listener));
}

void SQLiteStore::unregisterOnChangedListener(const std::string& id) { SQLiteStoreNotifier::shared().unsubscribe(id); }

}  // namespace dastrel
