/*
 * Exercises the SQLite connection from opening to error texts. Opening takes a storage, a table of
 * migrations and set-up actions such as keying; the tests then check the schema, the stored
 * version and, for files, the bytes on disk. Blocks around connections matter, because a file is
 * reopened or read as bytes only after the earlier connection has closed. Other tests cover value
 * conversion, transactions, reuse of prepared statements and the limits put on a restricted
 * connection.
 */
#include "Dastrel/Sources/SqliteStore/Migrations.h"
#include "Dastrel/Sources/SqliteStore/SQLiteConnection.h"
#include "Dastrel/Sources/SqliteStore/SQLiteResult.h"
#include "Dastrel/Tests/StoreTestSupport.h"
#include "TestSupport/ContractDoubles/FileModes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dastrel {
namespace {

using testing::TemporaryFolder;
using Storage = SQLiteConnection::Storage;

// Captures key and salt by value, so the action stays valid whenever the connection runs it.
SQLiteConnection::SetUpAction keyWithSalt(platform::foundation::Data key, platform::foundation::Data salt) {
    return [key, salt](SQLiteConnection& connection) { connection.useEncryptionKey(key, salt); };
}

// Leaves out SQLite's internal objects, whose names start with "sqlite_", and sorts the rest so
// that tests can compare whole lists.
std::vector<std::string> names(SQLiteConnection& connection, const std::string& type) {
    auto result =
        connection.query("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name",
                         {SQLiteValue::string(type)});
    std::vector<std::string> names;
    for (const auto& row : result.rows) names.push_back(row[0].stringValue());
    return names;
}

double userVersion(SQLiteConnection& connection) {
    return connection.query("PRAGMA user_version", {}).rows.at(0).at(0).numberValue();
}

// The folder name contains a space to show that such a path survives being turned into a database
// location.
TEST(SQLiteConnectionTest, NewFileGetsPlaintextHeaderAndFullSchema) {
    TemporaryFolder folder("folder with space");
    {
        // The key comes before write-ahead logging in the list because an encrypted database must
        // be keyed before anything reads or writes its pages.
        SQLiteConnection connection({Storage::file(folder.path()),
                                     MIGRATIONS(),
                                     {keyWithSalt(testing::testKey(), testing::testSalt()),
                                      [](SQLiteConnection& c) { c.enableWriteAheadLogging(); }}});
        EXPECT_EQ(userVersion(connection), 244000);
        EXPECT_EQ(names(connection, "table"), (std::vector<std::string>{"dastrel_data", "dastrel_env_draft_id_map",
                                                                        "dastrel_env_drafts", "dastrel_internal"}));
        EXPECT_EQ(names(connection, "index"),
                  (std::vector<std::string>{"idx_dastrel_data_uiapi_assignedresource_serviceappointmentid",
                                            "idx_dastrel_data_uiapi_assignedresource_serviceresourceid",
                                            "idx_dastrel_data_uiapi_objectinfo_apiname",
                                            "idx_dastrel_data_uiapi_objectinfo_keyprefix",
                                            "idx_dastrel_data_uiapi_record_apiname", "idx_dastrel_data_uiapi_record_id",
                                            "idx_dastrel_data_uiapi_serviceresource_relatedrecordid"}));
        // The name list above would not notice a changed definition, so the stored SQL is searched
        // for the key pattern, percent sign included.
        auto sql = connection.query("SELECT sql FROM sqlite_master WHERE name = ?",
                                    {SQLiteValue::string("idx_dastrel_data_uiapi_serviceresource_relatedrecordid")});
        EXPECT_NE(sql.rows.at(0).at(0).stringValue().find("UiApi::RecordRepresentation:%"), std::string::npos);
        connection.query("INSERT INTO dastrel_data (key, data) VALUES ('k', '{}')", {});
    }
    // Read only after the block has closed the connection: closing the last one moves the
    // write-ahead log's pages into the main file.
    auto bytes = testing::fileBytes(folder.databaseFile());
    ASSERT_GE(bytes.size(), 16u);
    // The header is 15 characters and a NUL, hence the explicit length of 16. SQLCipher normally
    // keeps the salt in these bytes; with a readable header the salt has to be supplied
    // separately, which is why the tests pass it along with the key.
    EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(bytes.find("dastrel_data"), std::string::npos) << "the schema must not be stored in clear";
}

// Under a umask that lets others read new files, the store, its journals and the folders made for it
// are still its owner's alone.
TEST(SQLiteConnectionTest, TheStoreItsJournalsAndItsFoldersAreTheOwnersAlone) {
    // Set before the folder is created, so it applies to everything made afterwards. With 022, a
    // file created with mode 0666 would end up as 0644, readable by others.
    const testsupport::ScopedUmask umask(022);
    TemporaryFolder folder;
    SQLiteConnection connection({Storage::file(folder.path()),
                                 MIGRATIONS(),
                                 {keyWithSalt(testing::testKey(), testing::testSalt()),
                                  [](SQLiteConnection& c) { c.enableWriteAheadLogging(); }}});
    // The write brings the journals into being, and the connection stays open through the checks
    // because SQLite removes -wal and -shm when the last connection closes.
    connection.query("INSERT INTO dastrel_data (key, data) VALUES ('k', '{}')", {});
    for (const char* suffix : {"", "-wal", "-shm"}) {
        EXPECT_TRUE(std::filesystem::exists(folder.databaseFile().string() + suffix)) << suffix;
    }
    // The scan starts one level above the store's folder so that the folder itself is examined as
    // well as its contents.
    EXPECT_EQ(testsupport::entriesOpenToOthers(folder.path().parent_path()), std::vector<std::filesystem::path>{});
}

TEST(SQLiteConnectionTest, WrongKeyOrSaltFailsAndLeavesTheFileUntouched) {
    TemporaryFolder folder;
    {
        // A temporary, destroyed at the end of the statement: the store is created, migrated and
        // closed before its bytes are read.
        SQLiteConnection(
            {Storage::file(folder.path()), MIGRATIONS(), {keyWithSalt(testing::testKey(), testing::testSalt())}});
    }
    auto before = testing::fileBytes(folder.databaseFile());

    // Each case changes one of the two values and keeps the other right, so each must be enough on
    // its own to make the opening fail.
    struct Case {
        const char* name;
        platform::foundation::Data key;
        platform::foundation::Data salt;
    };
    for (const auto& c : {Case{"wrong salt", testing::testKey(), testing::testSalt('\x22')},
                          Case{"wrong key", std::string(32, '\x01'), testing::testSalt()}}) {
        SCOPED_TRACE(c.name);
        try {
            // The constructor itself must throw, since the migrations need to read the database
            // and a wrong key shows up at the first page read.
            SQLiteConnection connection({Storage::file(folder.path()), MIGRATIONS(), {keyWithSalt(c.key, c.salt)}});
            ADD_FAILURE() << "opened with the wrong material";
        } catch (const SQLiteResult& error) {
            EXPECT_EQ(error.rawValue(), 26);  // SQLITE_NOTADB
            EXPECT_EQ(error.description(), "file is not a database");
        }
        // Byte equality shows that the failed opening neither migrated nor re-keyed anything, so
        // the right key still fits.
        EXPECT_EQ(testing::fileBytes(folder.databaseFile()), before);
    }
}

// Each version is applied as a unit. Version 1 commits; in version 2 the table b is created and
// then the second statement fails, so b must be undone with it. Otherwise the retry would stop at
// CREATE TABLE b because the table already exists.
TEST(SQLiteConnectionTest, MigrationsRunOnceAndAFailingVersionIsRetriedWhole) {
    TemporaryFolder folder;
    SQLiteConnection::Migrations broken{
        {1, {"CREATE TABLE a (x)", "INSERT INTO a VALUES (1)"}},
        {2, {"CREATE TABLE b (x)", "INSERT INTO missing VALUES (1)"}},
    };
    EXPECT_THROW(SQLiteConnection({Storage::file(folder.path()), broken, {}}), SQLiteResult);

    // Only version 2 changes. The single row in a shows that version 1 was not run again, and the
    // single row in b shows that version 2 ran from its first statement.
    SQLiteConnection::Migrations fixed = broken;
    fixed[2] = {"CREATE TABLE b (x)", "INSERT INTO b VALUES (2)"};
    {
        SQLiteConnection connection({Storage::file(folder.path()), fixed, {}});
        EXPECT_EQ(userVersion(connection), 2);
        EXPECT_EQ(connection.query("SELECT count(*) FROM a", {}).rows[0][0], SQLiteValue::number(1));
        EXPECT_EQ(connection.query("SELECT count(*) FROM b", {}).rows[0][0], SQLiteValue::number(1));
    }
    // A third opening runs nothing again: version 1 would fail on its CREATE TABLE.
    SQLiteConnection connection({Storage::file(folder.path()), fixed, {}});
    EXPECT_EQ(connection.query("SELECT count(*) FROM a", {}).rows[0][0], SQLiteValue::number(1));
}

// A file written by a newer schema must be left alone: 300000 is above the 244000 that
// MIGRATIONS() reaches, so no migration runs, the version is not lowered and no table appears.
TEST(SQLiteConnectionTest, StoredVersionAboveTheTableRunsNothing) {
    TemporaryFolder folder;
    {
        // An empty migration table opens the file without creating a schema, leaving the version
        // free to be set by hand.
        SQLiteConnection connection({Storage::file(folder.path()), {}, {}});
        connection.query("PRAGMA user_version = 300000", {});
    }
    SQLiteConnection connection({Storage::file(folder.path()), MIGRATIONS(), {}});
    EXPECT_EQ(userVersion(connection), 300000);
    EXPECT_TRUE(names(connection, "table").empty());
}

TEST(SQLiteConnectionTest, InMemoryDatabaseIsKeyedMigratedAndRefusesWriteAheadLogging) {
    SQLiteConnection connection(
        {Storage::memory(), MIGRATIONS(), {keyWithSalt(testing::testKey(), testing::testSalt())}});
    EXPECT_EQ(userVersion(connection), 244000);
    // SQLite does not raise an error when it cannot change the journal mode; it reports the mode
    // still in force. The connection has to turn that into an error of its own, with its own code
    // and text.
    try {
        connection.enableWriteAheadLogging();
        ADD_FAILURE() << "an in-memory database has no write-ahead log";
    } catch (const SQLiteConnection::ConnectionError& error) {
        EXPECT_EQ(error.code(), SQLiteConnection::ConnectionError::Code::walJournalModeError);
        EXPECT_EQ(error.description(), "Unable to set journal mode to WAL");
    }
}

TEST(SQLiteConnectionTest, QueryReadsValuesByStorageClass) {
    SQLiteConnection connection({Storage::memory(), {}, {}});
    auto result = connection.query("SELECT 1, 'a', NULL, 2.5", {});
    // Without an AS clause, SQLite names a result column after the text of its expression, quotes
    // included.
    EXPECT_EQ(result.columns, (std::vector<std::string>{"1", "'a'", "NULL", "2.5"}));
    ASSERT_EQ(result.rows.size(), 1u);
    // Integers and reals both come back as numbers, so 1 and 2.5 share a kind.
    EXPECT_EQ(result.rows[0], (std::vector<SQLiteValue>{SQLiteValue::number(1), SQLiteValue::string("a"),
                                                        SQLiteValue::null(), SQLiteValue::number(2.5)}));

    // Only the first statement runs; parameters beyond the placeholders are ignored.
    connection.query("CREATE TABLE t (k TEXT, v); CREATE TABLE never (x)", {});
    // Column v has no declared type, so the value is stored as bound. SQLite has no boolean type,
    // and true reads back as the number 1.
    connection.query("INSERT INTO t VALUES (?, ?)",
                     {SQLiteValue::string("a"), SQLiteValue::boolean(true), SQLiteValue::string("extra")});
    EXPECT_EQ(connection.query("SELECT count(*) FROM sqlite_master WHERE name = 'never'", {}).rows[0][0],
              SQLiteValue::number(0));
    EXPECT_EQ(connection.query("SELECT v FROM t", {}).rows[0][0], SQLiteValue::number(1));

    // Text with a NUL character is stored and read whole; a blob reads as its bytes.
    std::string withNul("a\0b", 3);
    // The string is built with an explicit length of 3, since a plain literal would end at the
    // NUL. The lookup below finds the row only if the bound text is passed whole, not cut to "a".
    connection.query("INSERT INTO t VALUES (?, x'00ff')", {SQLiteValue::string(withNul)});
    auto stored = connection.query("SELECT k, length(k), v FROM t WHERE k = ?", {SQLiteValue::string(withNul)});
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0][0], SQLiteValue::string(withNul));
    // The blob x'00ff' has no kind of its own here: its two bytes come back as a string.
    EXPECT_EQ(stored.rows[0][2].kind(), SQLiteValue::Kind::string);

    // Text without a statement yields nothing.
    EXPECT_EQ(connection.query("-- only a comment", {}), SQLiteResultSet{});
}

// A lease lends out a statement and gives it back when it goes out of scope, so the blocks decide
// when a statement is available again. The raw pointers serve only to compare addresses and are
// not dereferenced after the lease ends.
TEST(SQLiteStatementCacheTest, ATextAskedForAgainGetsItsKeptStatementWithinTheBounds) {
    SQLiteConnection connection({Storage::memory(), {}, {}});
    SQLiteStatementCache cache(connection.handle());
    const SQLiteStatement* first = nullptr;
    {
        auto lease = cache.statement("SELECT 1");
        first = &*lease;
    }
    {
        auto again = cache.statement("SELECT 1");
        EXPECT_EQ(&*again, first) << "kept, not compiled again";
        // Asked for while it is lent out: a second statement of its own.
        auto meanwhile = cache.statement("SELECT 1");
        EXPECT_NE(&*meanwhile, &*again);
    }
    // Both statements for "SELECT 1" have been returned by now, and only one of them may be kept.
    EXPECT_EQ(cache.keptCount(), 1u) << "one statement a text";

    const SQLiteStatement* last = nullptr;
    // The bound is inclusive, so one text more than the capacity is used, on top of "SELECT 1"
    // from before. Were the capacity 3, the texts would run from "SELECT 2" to "SELECT 5", and the
    // last would be capacity + 2, the number looked up below.
    for (std::size_t i = 0; i <= SQLiteStatementCache::kCapacity; ++i) {
        auto lease = cache.statement("SELECT " + std::to_string(i + 2));
        last = &*lease;
    }
    EXPECT_EQ(cache.keptCount(), SQLiteStatementCache::kCapacity);
    EXPECT_EQ(&*cache.statement("SELECT " + std::to_string(SQLiteStatementCache::kCapacity + 2)), last)
        << "the most recently used stays";

    { auto longText = cache.statement("SELECT 1 -- " + std::string(SQLiteStatementCache::kLongestText, 'x')); }
    // The text just used is 12 characters longer than kLongestText, the length of "SELECT 1 -- ".
    EXPECT_EQ(cache.keptCount(), SQLiteStatementCache::kCapacity) << "a long text is compiled for its use alone";
    EXPECT_EQ(&*cache.statement("SELECT " + std::to_string(SQLiteStatementCache::kCapacity + 2)), last);
}

TEST(SQLiteStatementCacheTest, AKeptStatementComesBackResetUnboundAndFollowingTheSchema) {
    SQLiteConnection connection({Storage::memory(), {}, {}});
    connection.query("CREATE TABLE t (k TEXT)", {});
    connection.query("CREATE TABLE scratch (x)", {});
    connection.query("INSERT INTO t VALUES (?)", {SQLiteValue::string("a")});
    connection.query("INSERT INTO t VALUES (?)", {SQLiteValue::string("b")});
    {
        // Left after its first row.
        auto lease = connection.cachedStatement("SELECT k FROM t WHERE k >= ?");
        // Both rows satisfy k >= 'a', but only the first is fetched. The lease ends with 'b'
        // unread, which leaves the statement mid-run unless it is reset on return.
        lease->bind({SQLiteValue::string("a")});
        EXPECT_EQ(lease->fetch<std::string>([](const SQLiteStatement& row) { return row.text(0); }), "a");
    }
    // Not left between rows: no table is dropped while a statement of its connection runs.
    EXPECT_NO_THROW(connection.query("DROP TABLE scratch", {}));
    // An unbound placeholder is NULL, and a comparison with NULL matches nothing. Had 'a' stayed
    // bound, this would give two rows.
    EXPECT_EQ(connection.query("SELECT k FROM t WHERE k >= ?", {}).rows.size(), 0u)
        << "no value of the earlier use stays bound";
    EXPECT_EQ(connection.query("SELECT k FROM t WHERE k >= ?", {SQLiteValue::string("b")}).rows,
              (std::vector<std::vector<SQLiteValue>>{{SQLiteValue::string("b")}}));
    connection.query("DELETE FROM t WHERE k = 'a'", {});

    // Uses one text throughout, so the same kept statement meets each schema change below.
    const auto everything = [&] { return connection.query("SELECT * FROM t", {}); };
    EXPECT_EQ(everything().columns, std::vector<std::string>{"k"});
    // SQLite recompiles a stale statement when it is stepped, not before. Column names taken
    // before the first step would still be the old single "k".
    connection.query("ALTER TABLE t ADD COLUMN v", {});
    const auto widened = everything();
    EXPECT_EQ(widened.columns, (std::vector<std::string>{"k", "v"}));
    EXPECT_EQ(widened.rows, (std::vector<std::vector<SQLiteValue>>{{SQLiteValue::string("b"), SQLiteValue::null()}}));
    // With no rows left, the names have to be right even though the first step already ends the
    // result.
    connection.query("DELETE FROM t", {});
    EXPECT_EQ(everything().columns, (std::vector<std::string>{"k", "v"})) << "names without rows too";
    connection.query("DROP TABLE t", {});
    EXPECT_THROW(everything(), SQLiteResult);
}

TEST(SQLiteConnectionTest, FailingTransactionBodyRollsBackAndReportsItsOwnError) {
    SQLiteConnection connection({Storage::memory(), {}, {}});
    connection.query("CREATE TABLE t (x)", {});
    // A type of its own lets EXPECT_THROW tell the body's exception from a SQLiteResult raised by
    // the rollback or by the transaction.
    struct BodyError : std::runtime_error {
        BodyError() : std::runtime_error("body") {}
    };
    EXPECT_THROW(connection.withTransaction([](SQLiteConnection& c) {
        c.query("INSERT INTO t VALUES (1)", {});
        throw BodyError();
    }),
                 BodyError);
    // The table was created outside the transaction, so it survives; only the insert is undone.
    EXPECT_EQ(connection.query("SELECT count(*) FROM t", {}).rows[0][0], SQLiteValue::number(0));
}

TEST(SQLiteConnectionTest, RestrictedConnectionRefusesKeyAndAttachStatements) {
    TemporaryFolder folder;
    SQLiteConnection connection(
        {Storage::file(folder.path()), MIGRATIONS(), {keyWithSalt(testing::testKey(), testing::testSalt())}});
    // Kept from before the restriction, it must not run unchecked after it.
    connection.query("PRAGMA cipher_version", {});
    connection.restrictToDataStatements();
    // Code 23 is SQLITE_AUTH, given when a statement is denied; 1 is the general SQLITE_ERROR.
    struct Refused {
        const char* sql;
        int code;  // functions are refused at prepare time as a plain error
    };
    for (const auto& c :
         {Refused{"ATTACH DATABASE 'other.db' AS other KEY ''", 23}, Refused{"DETACH DATABASE main", 23},
          Refused{"PRAGMA rekey = 'x'", 23}, Refused{"PRAGMA key = 'x'", 23},
          Refused{"PRAGMA cipher_plaintext_header_size = 0", 23}, Refused{"PRAGMA cipher_salt = \"x'00'\"", 23},
          Refused{"PRAGMA cipher_version", 23}, Refused{"SELECT sqlcipher_export('main')", 1}}) {
        SCOPED_TRACE(c.sql);
        try {
            connection.query(c.sql, {});
            ADD_FAILURE() << "allowed";
        } catch (const SQLiteResult& error) {
            EXPECT_EQ(error.rawValue(), c.code);
        }
    }
    EXPECT_NO_THROW(connection.query("SELECT count(*) FROM dastrel_data", {}));
    EXPECT_EQ(userVersion(connection), 244000);
}

TEST(SQLiteConnectionTest, ErrorTextsNameDomainAndCode) {
    // The escapes are the UTF-8 bytes of the typographic apostrophe. The last escape ends only
    // because "t" is not a hexadecimal digit; a letter from a to f there would be read as part of
    // it.
    EXPECT_EQ(storeErrorText(SQLiteResult(1)),
              "The operation couldn\xE2\x80\x99t be completed. (Dastrel.SQLiteResult error 1.)");
    // What the device or the store's file did is said in words, in place of the domain and code.
    const std::vector<std::pair<SQLiteResult, std::string>> worded{
        {SQLiteResult(13), "No space left on this device."},
        {SQLiteResult(10, ENOSPC), "No space left on this device."},
        {SQLiteResult(10, EDQUOT), "No space left on this device."},
        {SQLiteResult(10, EIO), "The device could not read or write the store's file."},
        {SQLiteResult(14), "The store's file could not be opened."},
        {SQLiteResult(8), "The store's file cannot be written."},
        {SQLiteResult(11), "The store's file is damaged."},
        {SQLiteResult(7), "The device ran out of memory."},
        {SQLiteResult(19), "The operation couldn\xE2\x80\x99t be completed. (Dastrel.SQLiteResult error 19.)"},
    };
    // The second argument is the system's errno and refines code 10, a general I/O error: ENOSPC
    // and EDQUOT read like a full database (13), while EIO gets words of its own. A constraint
    // failure (19) has no such wording and falls back to domain and code.
    for (const auto& [result, text] : worded) EXPECT_EQ(storeErrorText(result), text) << result.rawValue();
    // description() gives SQLite's own phrase for the code, separate from the text that
    // storeErrorText builds for the same result.
    EXPECT_EQ(SQLiteResult(19).description(), "constraint failed");
    EXPECT_EQ(
        SQLiteConnection::ConnectionError(SQLiteConnection::ConnectionError::Code::sqlcipherLinkError).description(),
        "Application appears to be linked to SQLite, not SQLCipher");
}

}  // namespace
}  // namespace dastrel
