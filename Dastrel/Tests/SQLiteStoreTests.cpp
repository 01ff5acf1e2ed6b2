/*
 * Tests the store directly, without the bridge: writing and querying, change listeners, closing,
 * opening and the making of key material. The tests on batches send them through runBatch, then
 * compare the error it gives back, the rows a query finds and the change lists a ChangeLog has
 * collected, so a failed batch is seen to leave neither rows nor notices. The opening tests build
 * stores of their own, since they need several openings or other keys. The key tests swap in an
 * in-memory key store, which they inspect and switch off.
 */
#include "Dastrel/Sources/SqliteStore/KeyHandler.h"
#include "Dastrel/Sources/SqliteStore/SQLiteResult.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Dastrel/Tests/StoreTestSupport.h"
#include "Platform/Security/SecurityError.h"
#include "TestSupport/FileFlushes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace dastrel {
namespace {

using testing::runBatch;
using testing::runQuery;
using testing::TemporaryFolder;

SQLiteValue text(const char* value) { return SQLiteValue::string(value); }

// The fields go in the order table, key column, conflict columns, columns, rows, context. Rows are
// not checked against the three columns here, which lets a test pass one that is too short.
SQLiteUpsert dataUpsert(std::vector<std::vector<SQLiteValue>> rows) {
    return SQLiteUpsert{
        "dastrel_data", "key", {"key"}, {"key", "data", "metadata"}, std::move(rows), {{"origin", text("test")}}};
}

// Collects the change lists that reach a listener.
struct ChangeLog {
    std::mutex mutex;
    std::vector<std::vector<SQLiteStoreChange>> lists;

    // The function returned keeps a pointer to this log, so it has to be unregistered, or its
    // store let go, before the log is destroyed.
    SQLiteStoreChangeListener listener() {
        return [this](const std::vector<SQLiteStoreChange>& changes) {
            std::lock_guard lock(mutex);
            lists.push_back(changes);
        };
    }
    std::vector<std::vector<SQLiteStoreChange>> snapshot() {
        std::lock_guard lock(mutex);
        return lists;
    }
};

class SQLiteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = SQLiteStore::open({folder.path(), testing::keyAndSalt(testing::testKey(), testing::testSalt())});
    }
    // A test may have let go of the store already, hence the check. Members are destroyed in
    // reverse order, so changes would go before store; unregistering here ends the listener while
    // its log still exists.
    void TearDown() override {
        if (store) store->unregisterOnChangedListener(listenerID);
    }

    TemporaryFolder folder;
    std::shared_ptr<SQLiteStore> store;
    ChangeLog changes;
    std::string listenerID;
};

TEST_F(SQLiteStoreTest, UpsertWritesThenUpdatesInPlaceAndAnnouncesKeysInRowOrder) {
    listenerID = store->registerOnChangedListener(changes.listener());
    auto first = dataUpsert({{text("a"), text("1"), text("m1")}, {text("b"), text("2"), text("m2")}});
    EXPECT_EQ(runBatch(*store, {first}), std::nullopt);
    auto second = dataUpsert({{text("a"), text("3"), text("m3")}, {text("b"), text("4"), text("m4")}});
    EXPECT_EQ(runBatch(*store, {second}), std::nullopt);

    auto rows = runQuery(*store, "SELECT key, data, metadata FROM dastrel_data ORDER BY key").result->rows;
    EXPECT_EQ(rows, (std::vector<std::vector<SQLiteValue>>{{text("a"), text("3"), text("m3")},
                                                           {text("b"), text("4"), text("m4")}}));
    auto lists = changes.snapshot();
    ASSERT_EQ(lists.size(), 2u);
    // Each batch gives one list, and this is the second's. It names the keys in row order and
    // hands the context back, without the data written.
    EXPECT_EQ(lists[1],
              (std::vector<SQLiteStoreChange>{
                  {SQLiteOperationType::upsert, "dastrel_data", {text("a"), text("b")}, {{"origin", text("test")}}}}));
}

TEST_F(SQLiteStoreTest, FailingOperationRollsBackTheWholeBatchAndNotifiesNobody) {
    listenerID = store->registerOnChangedListener(changes.listener());
    auto missing = dataUpsert({{text("c"), text("1"), SQLiteValue::null()}});
    missing.table = "missing_table";
    // The sound operation comes first, so it has run by the time the second meets the missing
    // table; finding no row a afterwards shows the rollback.
    auto error = runBatch(*store, {dataUpsert({{text("a"), text("1"), SQLiteValue::null()}}), missing});
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("Dastrel.SQLiteResult error 1"), std::string::npos) << *error;
    EXPECT_TRUE(runQuery(*store, "SELECT key FROM dastrel_data").result->rows.empty());
    EXPECT_TRUE(changes.snapshot().empty());
}

TEST_F(SQLiteStoreTest, BatchEdgeCases) {
    struct Case {
        const char* name;
        std::vector<SQLiteOperation> operations;
        bool succeeds;
        std::vector<SQLiteStoreChange> announced;
    };
    // The key column id is not among the columns written, so there are no key values to announce:
    // the row is stored, as the count at the end confirms, but the list of changes stays empty.
    SQLiteUpsert withoutKeyColumn{"dastrel_env_drafts", "id", {"key"}, {"key", "data"}, {{text("d"), text("x")}}, {}};
    SQLiteUpsert shortRow = dataUpsert({{text("e"), text("1")}});
    SQLiteDelete badKeyColumn{"dastrel_data", "nope", {}, {}};
    // With key as both the conflict column and the sole column written, no other column is left to
    // update on a conflict; the case expects an error.
    SQLiteUpsert onlyKey{"dastrel_data", "key", {"key"}, {"key"}, {{text("f")}}, {}};
    // The delete of zz is announced although no row matches: a change names the ids asked for, not
    // the rows removed.
    std::vector<Case> cases{
        {"empty batch", {}, true, {}},
        {"upsert whose key column is not written", {withoutKeyColumn}, true, {}},
        {"delete of ids that match nothing",
         {SQLiteDelete{"dastrel_data", "key", {text("zz")}, {}}},
         true,
         {{SQLiteOperationType::delete_, "dastrel_data", {text("zz")}, {}}}},
        {"row shorter than its columns", {shortRow}, false, {}},
        {"delete on a missing key column", {badKeyColumn}, false, {}},
        {"upsert of the key column alone", {onlyKey}, false, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeLog log;
        auto id = store->registerOnChangedListener(log.listener());
        auto error = runBatch(*store, c.operations);
        // Unregistered within the loop, as the log its listener points to ends with this round.
        store->unregisterOnChangedListener(id);
        EXPECT_EQ(!error.has_value(), c.succeeds) << error.value_or("");
        auto lists = log.snapshot();
        if (c.succeeds) {
            // A successful batch notifies once even when it has nothing to announce, so the empty
            // batch gives one empty list rather than no list.
            ASSERT_EQ(lists.size(), 1u);
            EXPECT_EQ(lists[0], c.announced);
        } else {
            EXPECT_TRUE(lists.empty());
        }
    }
    EXPECT_EQ(runQuery(*store, "SELECT key FROM dastrel_env_drafts").result->rows.size(), 1u);
    EXPECT_TRUE(runQuery(*store, "SELECT key FROM dastrel_data").result->rows.empty());
}

TEST_F(SQLiteStoreTest, DeleteRemovesRowsAndQuotedNamesStayIdentifiers) {
    // Inside a quoted SQL identifier a quote is written twice, so this table is named we"ird and
    // its key column k"ey. The operations below take the names undoubled, and the quoting is up to
    // the store.
    ASSERT_FALSE(runQuery(*store, "CREATE TABLE \"we\"\"ird\" (\"k\"\"ey\" TEXT PRIMARY KEY, v TEXT)").error);
    SQLiteUpsert upsert{"we\"ird",
                        "k\"ey",
                        {"k\"ey"},
                        {"k\"ey", "v"},
                        {{text("a"), text("1")}, {text("b"), text("2")}, {text("c"), text("3")}},
                        {}};
    EXPECT_EQ(runBatch(*store, {upsert, SQLiteDelete{"we\"ird", "k\"ey", {text("a"), text("b")}, {}}}), std::nullopt);
    EXPECT_EQ(runQuery(*store, "SELECT * FROM \"we\"\"ird\"").result->rows,
              (std::vector<std::vector<SQLiteValue>>{{text("c"), text("3")}}));
}

TEST_F(SQLiteStoreTest, QueryErrorsAndParameterKinds) {
    // The four bare marks take numbers 1 to 4, so ?3 reads the third parameter again and four
    // values fill five columns. The boolean is bound as an integer and comes back as the number 1.
    auto answer = runQuery(*store, "SELECT ?, ?, ?, ?, typeof(?3)",
                           {text("a"), SQLiteValue::number(1.5), SQLiteValue::boolean(true), SQLiteValue::null()});
    ASSERT_TRUE(answer.result);
    EXPECT_EQ(answer.result->rows[0],
              (std::vector<SQLiteValue>{text("a"), SQLiteValue::number(1.5), SQLiteValue::number(1),
                                        SQLiteValue::null(), text("integer")}));
    auto failed = runQuery(*store, "SELECT * FROM nowhere");
    ASSERT_TRUE(failed.error);
    EXPECT_NE(failed.error->find("(Dastrel.SQLiteResult error 1.)"), std::string::npos);
    // 23 is SQLITE_AUTH, SQLite's code for a statement that was not authorized: a query cannot
    // attach another database.
    auto attach = runQuery(*store, "ATTACH DATABASE ':memory:' AS other");
    ASSERT_TRUE(attach.error);
    EXPECT_NE(attach.error->find("(Dastrel.SQLiteResult error 23.)"), std::string::npos);
}

TEST_F(SQLiteStoreTest, ListenersAreIndependentAndDroppedWithTheirStore) {
    ChangeLog other;
    auto first = store->registerOnChangedListener(changes.listener());
    auto second = store->registerOnChangedListener(other.listener());
    EXPECT_EQ(first.size(), 36u);
    EXPECT_NE(first, second);
    store->unregisterOnChangedListener(second);
    store->unregisterOnChangedListener("never issued");
    runBatch(*store, {dataUpsert({{text("a"), text("1"), SQLiteValue::null()}})});
    EXPECT_EQ(changes.snapshot().size(), 1u);
    EXPECT_TRUE(other.snapshot().empty());

    // The notifier is shared, so the test compares counts instead of expecting zero. Of the two
    // listeners, first is still registered, and letting the store go must drop it: one less.
    auto before = SQLiteStoreNotifier::shared().listenerCount();
    store.reset();
    EXPECT_EQ(SQLiteStoreNotifier::shared().listenerCount(), before - 1);
}

TEST_F(SQLiteStoreTest, LettingGoOfAnAnsweredStoreClosesItsDatabaseAtOnce) {
    EXPECT_EQ(runBatch(*store, {dataUpsert({{text("a"), text("1"), SQLiteValue::null()}})}), std::nullopt);
    ASSERT_FALSE(runQuery(*store, "SELECT key FROM dastrel_data").error);
    // SQLite keeps the log beside the database under the same name with -wal added, and removes it
    // when the last connection closes. It must exist first, or its absence later would prove
    // nothing.
    auto writeAheadLog = folder.databaseFile().string() + "-wal";
    ASSERT_TRUE(std::filesystem::exists(writeAheadLog));
    // The work that answered holds the store no more: the last connection closes and folds its log in.
    store.reset();
    EXPECT_FALSE(std::filesystem::exists(writeAheadLog));
}

// A committed batch is on the disk before its completion runs: its write-ahead log has been flushed since
// the batch was asked for, so what a caller saves once it hears of the batch (the primer's notes of the
// records it holds) cannot outlive the batch in a power loss. So it is for each batch, not only the first
// after the opening.
TEST_F(SQLiteStoreTest, ABatchIsOnTheDiskBeforeItsCompletionRuns) {
    const auto writeAheadLog = folder.databaseFile().string() + "-wal";
    for (const char* key : {"a", "b", "c"}) {
        SCOPED_TRACE(key);
        // Starts the count anew, so flushes from the opening or from an earlier key do not pass
        // for this batch's.
        testsupport::fileflushes::reset();
        auto flushes = std::make_shared<std::promise<std::size_t>>();
        auto future = flushes->get_future();
        store->batchOperations({dataUpsert({{text(key), text("1"), SQLiteValue::null()}})},
                               [flushes, writeAheadLog](const std::optional<std::string>& error) {
                                   EXPECT_EQ(error, std::nullopt);
                                   // Counted inside the completion: a count taken after the wait
                                   // could include a flush that came too late.
                                   flushes->set_value(testsupport::fileflushes::count(writeAheadLog));
                               });
        EXPECT_GE(testing::await(future), 1u);
    }
}

TEST_F(SQLiteStoreTest, EveryCallbackRunsOnceEvenWhenTheStoreGoesFirst) {
    constexpr int kCalls = 50;
    std::atomic<int> answered{0};
    std::mutex mutex;
    std::map<int, int> answersPerCall;
    std::promise<void> allAnswered;
    for (int i = 0; i < kCalls; ++i) {
        store->batchOperations({dataUpsert({{text("k"), text("v"), SQLiteValue::null()}})},
                               [&, i](const std::optional<std::string>& error) {
                                   if (error) {
                                       EXPECT_EQ(*error, SQLiteStore::kStoreClosedText);
                                   }
                                   std::lock_guard lock(mutex);
                                   // Just the first answer of a call raises answered, so 50 means
                                   // fifty different calls and the promise is set once. A second
                                   // answer to call 0 would leave answered as it is and show up as
                                   // a count of 2 below.
                                   if (++answersPerCall[i] == 1 && ++answered == kCalls) allAnswered.set_value();
                               });
    }
    store.reset();
    auto future = allAnswered.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The last callback sets the promise while it holds the mutex; taking it here waits until that
    // callback has let go of it.
    std::lock_guard lock(mutex);
    for (const auto& [call, count] : answersPerCall) EXPECT_EQ(count, 1) << "call " << call;
}

TEST(SQLiteStoreOpeningTest, ReopeningWithTheSameMaterialKeepsTheData) {
    TemporaryFolder folder;
    auto options = [&] {
        return SQLiteStore::Options{folder.path(), testing::keyAndSalt(testing::testKey(), testing::testSalt())};
    };
    {
        auto store = SQLiteStore::open(options());
        runBatch(*store, {dataUpsert({{text("a"), text("1"), SQLiteValue::null()}})});
    }
    auto store = SQLiteStore::open(options());
    EXPECT_EQ(runQuery(*store, "SELECT data FROM dastrel_data").result->rows.size(), 1u);
    // Material of another store does not open it: a keys failure, and the file is left as it was.
    store.reset();
    // Measured after the store is let go, as closing may still fold the log into the file and
    // change its size.
    const auto bytes = std::filesystem::file_size(folder.databaseFile());
    try {
        SQLiteStore::open({folder.path(), testing::keyAndSalt(testing::testKey(), testing::testSalt('\x33'))});
        ADD_FAILURE() << "opened";
    } catch (const platform::security::SecurityError& error) {
        EXPECT_EQ(error.code(), platform::security::SecurityError::Code::keyMismatch);
    }
    EXPECT_EQ(std::filesystem::file_size(folder.databaseFile()), bytes);
}

TEST(SQLiteStoreOpeningTest, ASaltOfAnotherSizeIsRefusedBeforeAnythingIsWritten) {
    for (std::size_t size : {std::size_t{0}, std::size_t{15}, std::size_t{17}, std::size_t{32}}) {
        SCOPED_TRACE(size);
        TemporaryFolder folder;
        try {
            SQLiteStore::open({folder.path(), testing::keyAndSalt(testing::testKey(), std::string(size, '\x11'))});
            ADD_FAILURE() << "opened";
        } catch (const SQLiteConnection::ConnectionError& error) {
            EXPECT_EQ(error.code(), SQLiteConnection::ConnectionError::Code::invalidSaltSize);
        }
    }
}

TEST(SQLiteStoreOpeningTest, MemoryStoreWithKeyOnly) {
    auto store = SQLiteStore::open({SQLiteConnection::Storage::memory(),
                                    SQLiteStore::EncryptionOption::key([](auto) { return testing::testKey(); })});
    // A new SQLite database has user_version 0, so 244000 shows that the opening has set it, in
    // memory and without a salt as well.
    EXPECT_EQ(runQuery(*store, "PRAGMA user_version").result->rows[0][0], SQLiteValue::number(244000));
}

TEST(SQLiteStoreOpeningTest, FailingProviderFailsTheOpening) {
    TemporaryFolder folder;
    struct ProviderError : std::runtime_error {
        ProviderError() : std::runtime_error("no salt") {}
    };
    // The salt lambda names its return type because its body just throws and would otherwise be
    // taken to return void. ProviderError is local to this test, so catching it shows that the
    // provider's own error gets through.
    EXPECT_THROW(
        SQLiteStore::open({folder.path(), SQLiteStore::EncryptionOption::keyAndSalt(
                                              [](auto) { return testing::testKey(); },
                                              [](auto) -> platform::foundation::Data { throw ProviderError(); })}),
        ProviderError);
}

// An in-memory key store whose acceptance a test can switch off.
class MemoryKeyStore : public KeyStoring {
public:
    std::optional<platform::foundation::Data> storedItem(const std::string& label) override {
        std::lock_guard lock(mutex_);
        auto it = items_.find(label);
        if (it == items_.end()) return std::nullopt;
        return it->second;
    }
    // Refuses a label that is already taken, so the first item stays; false tells the caller that
    // the item was not kept.
    bool store(const platform::foundation::Data& item, const std::string& label) override {
        std::lock_guard lock(mutex_);
        if (!accepts || items_.count(label)) return false;
        items_[label] = item;
        return true;
    }
    void removeItem(const std::string& label) override {
        std::lock_guard lock(mutex_);
        items_.erase(label);
    }
    bool accepts = true;

private:
    std::mutex mutex_;
    std::map<std::string, platform::foundation::Data> items_;
};

class InternalKeyTest : public ::testing::Test {
protected:
    // The key store is set on the class, not on one handler, so it holds for handlers made
    // anywhere until TearDown takes it back.
    void SetUp() override { KeyHandler::setKeyStore(keyStore); }
    void TearDown() override { KeyHandler::setKeyStore(nullptr); }
    std::shared_ptr<MemoryKeyStore> keyStore = std::make_shared<MemoryKeyStore>();
};

TEST_F(InternalKeyTest, MaterialIsMadeOnceAndReused) {
    KeyHandler handler;
    auto key = handler.key();
    auto salt = handler.salt();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(salt.size(), 16u);
    EXPECT_EQ(keyStore->storedItem(handler.keyLabel), key);
    EXPECT_EQ(KeyHandler().key(), key);
    EXPECT_EQ(KeyHandler().salt(), salt);

    TemporaryFolder folder;
    { SQLiteStore::open({folder.path(), SQLiteStore::EncryptionOption::internalKeyAndSalt()}); }
    EXPECT_NO_THROW(SQLiteStore::open({folder.path(), SQLiteStore::EncryptionOption::internalKeyAndSalt()}));
}

// Material is made only together with the store it seals: once the store holds data, material lost from
// the key store is reported, never made again (new material could never open the store).
TEST_F(InternalKeyTest, MaterialLostWhileItsStoreRemainsIsNotMadeAgain) {
    TemporaryFolder folder;
    {
        auto store = SQLiteStore::open({folder.path(), SQLiteStore::EncryptionOption::internalKeyAndSalt()});
        runBatch(*store, {dataUpsert({{text("a"), text("1"), SQLiteValue::null()}})});
    }
    KeyHandler handler;
    keyStore->removeItem(handler.keyLabel);
    try {
        SQLiteStore::open({folder.path(), SQLiteStore::EncryptionOption::internalKeyAndSalt()});
        ADD_FAILURE() << "opened";
    } catch (const platform::security::SecurityError& error) {
        EXPECT_EQ(error.code(), platform::security::SecurityError::Code::keyStoreMissing);
    }
    EXPECT_EQ(keyStore->storedItem(handler.keyLabel), std::nullopt) << "no new key";
}

TEST_F(InternalKeyTest, StoredItemIsReturnedUnchangedWhateverItsLength) {
    // Five bytes where a made key has 32: it must come back neither padded, cut nor replaced.
    keyStore->store("short", KeyHandler().keyLabel);
    EXPECT_EQ(KeyHandler().key(), "short");
}

TEST_F(InternalKeyTest, MaterialTheKeyStoreRefusesIsNeverUsed) {
    // From here store() returns false, so material can be made but not kept, and the opening must
    // fail.
    keyStore->accepts = false;
    TemporaryFolder folder;
    EXPECT_THROW(SQLiteStore::open({folder.path(), SQLiteStore::EncryptionOption::internalKeyAndSalt()}),
                 KeyHandler::KeyStoreRefusedError);
    // Nothing was encrypted under material that would be lost.
    EXPECT_TRUE(!std::filesystem::exists(folder.databaseFile()) ||
                std::filesystem::file_size(folder.databaseFile()) == 0);
}

}  // namespace
}  // namespace dastrel
