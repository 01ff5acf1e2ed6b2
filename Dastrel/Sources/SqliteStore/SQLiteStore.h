// The record data service's durable store: one encrypted SQLite database that the worker's record-data
// library reads with SQL queries and writes with batches of upserts and deletes, each batch in one
// transaction, with a notification of the committed changes to registered listeners. The statement of
// a query or of a batch's operation is compiled once and kept by the connection for the next call with
// the same text.
//
// All database work runs on the serial queue "com.quorvane.dastrel.SQLiteConnection", in call order; all
// answers come on the serial queue "com.quorvane.dastrel.SQLiteConnectionCallbacks", in the order the
// work finished. Every callback is called exactly once: work that runs after the store has gone answers
// with the error text kStoreClosedText. The work lets the store go before it posts its answer; the
// store closes its connection on the connection queue when its last owner lets go, after the work
// queued before (so the destructor may wait for that work). Statements from callers may not attach
// databases or touch key material (see SQLiteConnection::restrictToDataStatements).
//
// The store is also the bridge plugin "DastrelSqliteStore" through which the worker's library reaches it:
// "query", "batchOperations", "registerOnChangedListener" and "unsubscribeOnChangedListener". The bound
// methods hold the store strongly; the store holds nothing of the bridge, so no cycle keeps it alive.
//
// Thread safety: every public operation may be called from any thread.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/SQLiteConnection.h"
#include "Dastrel/Sources/SqliteStore/SQLiteOperation.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStoreNotifier.h"
#include "Outside/Cumulex/Plugin.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Security/KeyCreation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::dispatch {
class DispatchQueue;
}

namespace dastrel {

class DASTREL_EXPORT SQLiteStore : public std::enable_shared_from_this<SQLiteStore>, public outside::cumulex::Plugin {
public:
    static constexpr const char* kNamespace = "DastrelSqliteStore";
    static constexpr const char* kStoreClosedText = "The store is closed.";

    // Key material (a key, or a salt), or throws. It may make the material when it has none only as its
    // argument allows: the store allows it only while its file holds nothing (KeyCreation.h).
    using MaterialProvider = std::function<platform::foundation::Data(platform::security::KeyCreation)>;

    // How the database is keyed when it opens.
    class EncryptionOption {
    public:
        // The key alone: no plaintext header, no explicit salt.
        static EncryptionOption key(MaterialProvider keyProvider);
        // Key and salt: a 32-byte plaintext header and the explicit salt.
        static EncryptionOption keyAndSalt(MaterialProvider keyProvider, MaterialProvider saltProvider);
        // Key and salt made and kept by the store itself (KeyHandler).
        static EncryptionOption internalKeyAndSalt();

        enum class Kind { key, keyAndSalt, internalKeyAndSalt };
        Kind kind() const { return kind_; }

    private:
        friend class SQLiteStore;
        EncryptionOption(Kind kind, MaterialProvider keyProvider, MaterialProvider saltProvider)
            : kind_(kind), keyProvider_(std::move(keyProvider)), saltProvider_(std::move(saltProvider)) {}
        Kind kind_;
        MaterialProvider keyProvider_;
        MaterialProvider saltProvider_;
    };

    struct Options {
        SQLiteConnection::Storage storage;
        EncryptionOption encryption;

        Options(SQLiteConnection::Storage storage, EncryptionOption encryption)
            : storage(std::move(storage)), encryption(std::move(encryption)) {}
        // File storage in `databaseFolder`.
        Options(std::filesystem::path databaseFolder, EncryptionOption encryption)
            : Options(SQLiteConnection::Storage::file(std::move(databaseFolder)), std::move(encryption)) {}
    };

    using ResultCallback = std::function<void(const SQLiteResultSet&)>;
    using ErrorCallback = std::function<void(const std::string&)>;
    using CompletionCallback = std::function<void(const std::optional<std::string>&)>;

    // Opens the store on the calling thread: open, SQLCipher check, keying, write-ahead logging with a
    // flush at every commit (files only), migrations. The providers are asked for material with creation
    // allowed only while the store's file (and its write-ahead log) holds nothing: key material is made
    // only together with the store it seals. Throws the first failure (a provider's error, SQLiteResult,
    // ConnectionError, a filesystem error); a file that holds data and does not open under the material
    // given (SQLite's "file is not a database": material of another store, or damage) throws
    // platform::security::SecurityError(keyMismatch). No store exists then, and an existing file is left as
    // it was.
    static std::shared_ptr<SQLiteStore> open(Options options);

    ~SQLiteStore();
    SQLiteStore(const SQLiteStore&) = delete;
    SQLiteStore& operator=(const SQLiteStore&) = delete;

    // Runs one statement with positional parameters. Exactly one of the callbacks is called later on the
    // callback queue: onResult with the rows, or onError with the error text.
    void query(std::string sql, std::vector<SQLiteValue> params, ResultCallback onResult, ErrorCallback onError);

    // Applies the operations in order in one transaction. onCompletion is called later on the callback
    // queue with nothing on success or the error text on failure (then nothing of the batch stays). A
    // file store's transaction is on the disk (its log flushed) before anyone hears of it: what a caller
    // saves after the completion never outlives the batch in a power loss. Listeners hear the committed
    // changes on the connection queue before the completion is queued.
    void batchOperations(std::vector<SQLiteOperation> operations, CompletionCallback onCompletion);

    // Adds a listener for the changes of committed batches; returns its id.
    std::string registerOnChangedListener(SQLiteStoreChangeListener listener);
    // Removes a listener; an unknown id is ignored.
    void unregisterOnChangedListener(const std::string& id);

    std::string pluginNamespace() const override { return kNamespace; }
    void bind(outside::cumulex::Binder& binder) override;

private:
    struct Token {};

public:
    SQLiteStore(Token, std::unique_ptr<SQLiteConnection> connection);

private:
    static SQLiteConnection::SetUpAction keyingAction(const EncryptionOption& encryption,
                                                      platform::security::KeyCreation creation);
    // Applies a batch in one transaction and tells the listeners its changes; returns the error text of a
    // failure. REQUIRES: the connection queue.
    std::optional<std::string> apply(const std::vector<SQLiteOperation>& operations);
    static std::vector<SQLiteStoreChange> perform(const std::vector<SQLiteOperation>& operations,
                                                  SQLiteConnection& connection);

    std::uint64_t id_;
    std::unique_ptr<SQLiteConnection> connection_;
    std::shared_ptr<platform::dispatch::DispatchQueue> connectionQueue_;
    std::shared_ptr<platform::dispatch::DispatchQueue> callbackQueue_;
};

}  // namespace dastrel
