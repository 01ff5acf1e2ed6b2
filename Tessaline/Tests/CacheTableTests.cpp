/*
 * Exercises CacheTable against an in-memory cache and a hand-set clock, checking both what its
 * methods return and what is left in the cache. Two kinds of blob share that cache: the table's
 * JSON index under the table key, and a row's payload under its data key. The fixture holds the
 * cache and clock, so a test can move time on, open a second CacheTable on the same content, or
 * make chosen saves fail. Several tests compare rows and stored keys before and after a call to
 * see that they change together or not at all.
 */
#include "Tessaline/CacheTable.h"

#include "Platform/Foundation/JSON.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tessaline {
namespace {

using platform::foundation::Date;
using platform::foundation::JSON;
using platform::foundation::ManualClock;
using testsupport::InMemoryCache;

const std::string kTableKey = "OPS_KObjectsCacheTable";

// The JSON stored under `key`. REQUIRES: a blob is stored there.
JSON storedJSON(Cache& cache, const std::string& key) { return JSON::parse(cache.load(key).value()); }

CacheEntry entry(std::string data, std::string type, std::optional<std::string> dataKey = std::nullopt) {
    return CacheEntry(std::move(data), {{"type", std::move(type)}}, std::move(dataKey));
}

Query::Filter ofType(std::string type) {
    // The filter holds its own copy of the text, because it runs after this function has returned.
    // `at` throws for a row without a "type", so the rows under test need one.
    return [type](const Row& row) { return row.meta().at("type") == type; };
}

std::vector<std::string> typesOf(const std::vector<Row>& rows) {
    std::vector<std::string> types;
    for (const Row& row : rows) types.push_back(row.meta().at("type"));
    return types;
}

class CacheTableTest : public ::testing::Test {
protected:
    std::shared_ptr<CacheTable> makeTable(Table::MaxAge maxAge = Table::MaxAge::sevenDays) {
        return std::make_shared<CacheTable>(cache, Table::emptyWithKey(kTableKey, maxAge), clock);
    }

    // A table whose rows, in table order, have the meta types given, each created one second after the last.
    std::shared_ptr<CacheTable> tableWithRows(const std::vector<std::string>& types) {
        auto table = makeTable();
        for (const auto& type : types) {
            EXPECT_TRUE(table->upsert(entry("payload-" + type, type)));
            // The clock moves on after the last row too: two rows are created at 1,700,000,000 s
            // and one second later, and the clock then stands at 1,700,000,002 s.
            clock.advanceSeconds(1);
        }
        return table;
    }

    std::shared_ptr<InMemoryCache> cache = std::make_shared<InMemoryCache>();
    ManualClock clock{Date::fromSecondsSince1970(1'700'000'000.0)};
};

TEST_F(CacheTableTest, CreationSavesTheTableAtOnce) {
    makeTable(Table::MaxAge::oneDay);
    EXPECT_EQ(storedJSON(*cache, kTableKey), (JSON{{"key", kTableKey}, {"rows", JSON::array()}, {"maxAge", 1}}));
}

// A cache over another that notes, for each save, whether it was written or handed over.
class SaveKindsCache : public Cache {
public:
    explicit SaveKindsCache(std::shared_ptr<Cache> cache) : cache_(std::move(cache)) {}
    bool save(const platform::foundation::Data& data, const std::string& key) override {
        kinds.push_back("written " + key);
        return cache_->save(data, key);
    }
    void saveHandedOver(platform::foundation::Data data, const std::string& key,
                        std::function<void(bool)> stored = {}) override {
        kinds.push_back("handed over " + key);
        cache_->saveHandedOver(std::move(data), key, std::move(stored));
    }
    std::optional<platform::foundation::Data> load(const std::string& key) override { return cache_->load(key); }
    bool remove(const std::string& key) override { return cache_->remove(key); }
    void clear() override { cache_->clear(); }

    std::vector<std::string> kinds;

private:
    const std::shared_ptr<Cache> cache_;
};

// A creation whose age purge finds nothing to purge hands its save of the unchanged table over (nothing
// waits for its answer: a creation on the main thread does not wait for the disk); one that purges rows
// writes the table before it removes their blobs, as any purge does.
TEST_F(CacheTableTest, ACreationThatPurgesNothingHandsItsSaveOver) {
    auto table = tableWithRows({"Account"});
    const auto kinds = std::make_shared<SaveKindsCache>(cache);
    // Built from the stored index directly, so that its saves pass through the recording cache.
    // The row is one second old and stays.
    CacheTable unchanged(kinds, Table::decode(*cache->load(kTableKey)).value(), clock);
    EXPECT_EQ(kinds->kinds, std::vector<std::string>{"handed over " + kTableKey});
    EXPECT_EQ(storedJSON(*cache, kTableKey)["rows"].size(), 1u);

    kinds->kinds.clear();
    // The row was already one second old, so it is now 604801 s old and past the cut-off.
    clock.advanceSeconds(Table::cutoffSeconds(Table::MaxAge::sevenDays));
    CacheTable purged(kinds, Table::decode(*cache->load(kTableKey)).value(), clock);
    EXPECT_EQ(kinds->kinds, std::vector<std::string>{"written " + kTableKey});
    EXPECT_EQ(storedJSON(*cache, kTableKey)["rows"].size(), 0u);
    EXPECT_EQ(cache->keys(), std::set<std::string>{kTableKey}) << "the purged row's blob is removed";
}

TEST_F(CacheTableTest, StoredRowsKeepMillisecondFractionsAndReopen) {
    // 2^-11 s: exactly representable, so the stored milliseconds carry a fraction.
    clock.setNow(Date::fromSecondsSince1970(1'700'000'000.0 + 1.0 / 2048));
    auto table = makeTable();
    ASSERT_TRUE(table->upsert(CacheEntry("blob", {{"type", "Account"}, {"theme", "theme4"}}, std::nullopt)));

    JSON stored = storedJSON(*cache, kTableKey);
    ASSERT_EQ(stored["rows"].size(), 1u);
    const JSON& row = stored["rows"][0];
    // 1/2048 s is 0.48828125 ms. Both the seconds and the milliseconds fit a double exactly, which
    // is why plain equality can be used here.
    EXPECT_EQ(row["createdAt"].get<double>(), 1'700'000'000'000.48828125);
    EXPECT_EQ(row["lastModified"].get<double>(), 1'700'000'000'000.48828125);
    EXPECT_EQ(row["meta"], (JSON{{"type", "Account"}, {"theme", "theme4"}}));
    const std::string dataKey = row["dataKey"].get<std::string>();
    EXPECT_EQ(dataKey.size(), 36u);
    EXPECT_EQ(dataKey.find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(cache->load(dataKey), "blob");

    auto reopened = CacheTable::open(cache, kTableKey, clock);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->fetch(Query::newest()), table->fetch(Query::newest()));
}

TEST_F(CacheTableTest, AgePurgeAtCreationIncludesTheBoundary) {
    auto table = makeTable(Table::MaxAge::sevenDays);
    ASSERT_TRUE(table->upsert(entry("old", "old")));
    clock.advanceSeconds(1);
    ASSERT_TRUE(table->upsert(entry("young", "young")));
    const auto rows = table->fetch(Query::oldest());
    ASSERT_EQ(rows.size(), 2u);

    clock.advanceSeconds(604800 - 1);  // the first row is now exactly seven days old
    // "young" is 604799 s old at this point, one second inside the limit, so the pair of rows pins
    // the comparison to "at least the cut-off".
    auto reopened = CacheTable::open(cache, kTableKey, clock);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(typesOf(reopened->fetch(Query::oldest())), std::vector<std::string>{"young"});
    EXPECT_FALSE(cache->load(rows[0].dataKey()));
    EXPECT_EQ(cache->load(rows[1].dataKey()), "young");
    EXPECT_EQ(storedJSON(*cache, kTableKey)["rows"].size(), 1u);
}

TEST_F(CacheTableTest, OpenYieldsNothingForMissingOrUndecodableTables) {
    // Its dates lie 1.5 and 2 ms after the start of 1970, far past the age limits at the fixture's
    // time; that does not matter to the refusals, which happen while decoding.
    const JSON validRow{{"dataKey", "K"}, {"meta", JSON::object()}, {"createdAt", 1.5}, {"lastModified", 2}};
    auto tableWith = [&](JSON row, JSON maxAge) {
        return JSON{{"key", kTableKey}, {"rows", JSON::array({std::move(row)})}, {"maxAge", std::move(maxAge)}}.dump();
    };
    JSON withoutLastModified = validRow;
    withoutLastModified.erase("lastModified");
    JSON dateAsText = validRow;
    dateAsText["createdAt"] = "1.5";
    JSON dateAsBoolean = validRow;
    dateAsBoolean["createdAt"] = true;
    JSON numericMeta = validRow;
    numericMeta["meta"] = JSON{{"type", 1}};

    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"nothing stored", std::nullopt},
        {"not JSON", "{\"key\":"},
        {"maxAge 14", tableWith(validRow, 14)},
        {"maxAge as text", tableWith(validRow, "7")},
        {"row without lastModified", tableWith(withoutLastModified, 7)},
        {"date as text", tableWith(dateAsText, 7)},
        {"date as Boolean", tableWith(dateAsBoolean, 7)},
        {"meta value not a string", tableWith(numericMeta, 7)},
        {"no rows member", JSON{{"key", kTableKey}, {"maxAge", 7}}.dump()},
    };
    for (const auto& [name, stored] : cases) {
        SCOPED_TRACE(name);
        auto store = std::make_shared<InMemoryCache>();
        if (stored) store->save(*stored, kTableKey);
        EXPECT_EQ(CacheTable::open(store, kTableKey, clock), nullptr);
    }

    // The counterpart to the refusals: the unaltered row with a permitted age opens. That row is
    // decades old and due for purging, yet the table itself is still returned.
    auto store = std::make_shared<InMemoryCache>();
    store->save(tableWith(validRow, 30), kTableKey);
    EXPECT_NE(CacheTable::open(store, kTableKey, clock), nullptr);
}

// Lookup key and own key differ here. The table is read from "lookup", but the save made at
// creation goes to the key inside the JSON, "own".
TEST_F(CacheTableTest, OpenSavesUnderTheStoredTablesOwnKey) {
    cache->save(JSON{{"key", "own"}, {"rows", JSON::array()}, {"maxAge", 1}}.dump(), "lookup");
    ASSERT_NE(CacheTable::open(cache, "lookup", clock), nullptr);
    EXPECT_EQ(storedJSON(*cache, "own")["key"], "own");
}

TEST_F(CacheTableTest, FetchOrdersAndSlices) {
    auto table = tableWithRows({"a", "b", "c"});
    struct Case {
        const char* name;
        Query query;
        std::vector<std::string> expected;
    };
    // Ranges are half-open positions in the sorted result, cut to its size: {1, 100} over three
    // rows acts as {1, 3} and gives "b" and "c", and {-2, 1} acts as {0, 1}. A lower bound at or
    // past the count gives an empty result, not an error.
    const std::vector<Case> cases = {
        {"newest", Query::newest(), {"c", "b", "a"}},
        {"oldest", Query::oldest(), {"a", "b", "c"}},
        {"lower bound beyond count", Query::oldest({5, 10}, nullptr), {}},
        {"lower bound at count", Query::oldest({3, 4}, nullptr), {}},
        {"upper bound beyond count", Query::oldest({1, 100}, nullptr), {"b", "c"}},
        {"empty range", Query::oldest({1, 1}, nullptr), {}},
        {"negative lower bound counts as zero", Query::newest({-2, 1}, nullptr), {"c"}},
        {"filter", Query::newest(Query::kAllRows, ofType("b")), {"b"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(typesOf(table->fetch(testCase.query)), testCase.expected);
    }
}

TEST_F(CacheTableTest, EqualCreationTimesKeepTableOrder) {
    auto table = makeTable();
    // Entries of one upsert call share a creation time here, as the clock stands still.
    // Newest-first therefore cannot be a plain reversal of oldest-first: ties stay in table order
    // both ways.
    ASSERT_TRUE(table->upsert({entry("1", "first"), entry("2", "second"), entry("3", "third")}));
    EXPECT_EQ(typesOf(table->fetch(Query::newest())), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(typesOf(table->fetch(Query::oldest())), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(CacheTableTest, ExactYieldsTheLastSelectedRowInTableOrder) {
    auto table = makeTable();
    // Equal creation times: only table order tells the rows apart.
    ASSERT_TRUE(table->upsert({CacheEntry("1", {{"type", "x"}, {"n", "1"}}, std::nullopt),
                               CacheEntry("2", {{"type", "x"}, {"n", "2"}}, std::nullopt),
                               CacheEntry("y", {{"type", "y"}, {"n", "y"}}, std::nullopt),
                               CacheEntry("3", {{"type", "x"}, {"n", "3"}}, std::nullopt)}));
    auto exactX = Query::exact(ofType("x"));
    ASSERT_EQ(table->fetch(exactX).size(), 1u);
    EXPECT_EQ(table->fetch(exactX)[0].meta().at("n"), "3");
    EXPECT_EQ(table->load(exactX), std::vector<std::string>{"3"});
    EXPECT_TRUE(table->fetch(Query::exact(ofType("z"))).empty());
}

TEST_F(CacheTableTest, UpsertReplacesTheNamedRowInPlace) {
    auto table = tableWithRows({"a", "b"});
    const Row before = table->fetch(Query::exact(ofType("a")))[0];

    ASSERT_TRUE(table->upsert(CacheEntry("new", {{"type", "a2"}}, before.dataKey())));
    const auto rows = table->fetch(Query::oldest());
    EXPECT_EQ(typesOf(rows), (std::vector<std::string>{"a2", "b"}));
    // The new payload gets a new data key, so it can be written while the old blob still exists;
    // FailedSavesRollUpsertBack relies on that old blob. The creation time stays 1,700,000,000 s
    // and the modification time becomes 1,700,000,002 s.
    EXPECT_NE(rows[0].dataKey(), before.dataKey());
    EXPECT_EQ(rows[0].createdAt(), before.createdAt());
    EXPECT_EQ(rows[0].lastModified(), clock.now());
    EXPECT_EQ(cache->load(rows[0].dataKey()), "new");
    EXPECT_FALSE(cache->load(before.dataKey()));
}

TEST_F(CacheTableTest, UpsertWithAnUnknownDataKeyAppendsAndRemovesNothing) {
    auto table = tableWithRows({"a"});
    // The key exists in the cache but belongs to no row of this table. Upsert must go by its own
    // rows, so nothing is replaced and the foreign blob survives.
    cache->save("another service's entry", "foreign");
    ASSERT_TRUE(table->upsert(entry("new", "b", "foreign")));
    EXPECT_EQ(typesOf(table->fetch(Query::oldest())), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cache->load("foreign"), "another service's entry");
}

TEST_F(CacheTableTest, UpsertOfTwoEntriesWithTheSameDataKey) {
    auto table = tableWithRows({"a"});
    const std::string oldKey = table->fetch(Query::newest())[0].dataKey();
    // One entry takes the old row's place and the other becomes a further row, so the cache ends
    // with two payloads and the index, and the old payload is gone.
    ASSERT_TRUE(table->upsert({entry("first", "a1", oldKey), entry("second", "a2", oldKey)}));
    const auto rows = table->fetch(Query::oldest());
    EXPECT_EQ(typesOf(rows), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_FALSE(cache->load(oldKey));
    EXPECT_EQ(cache->keys(), (std::set<std::string>{kTableKey, rows[0].dataKey(), rows[1].dataKey()}));
}

TEST_F(CacheTableTest, FailedSavesRollUpsertBack) {
    struct Case {
        const char* name;
        int failingSave;  // 1-based index among this call's saves; the table save comes last
    };
    for (const Case testCase : {Case{"second blob save fails", 2}, Case{"table save fails", 3}}) {
        SCOPED_TRACE(testCase.name);
        // A new cache per case; it has to be in place before the table is made, which takes the
        // fixture's current cache.
        cache = std::make_shared<InMemoryCache>();
        auto table = tableWithRows({"a"});
        const auto rowsBefore = table->fetch(Query::oldest());
        const auto keysBefore = cache->keys();
        const JSON storedBefore = storedJSON(*cache, kTableKey);

        int saves = 0;
        // Counting starts here, after the set-up saves. The call makes up to three: blob
        // "replacement", blob "new", table. Failing the second leaves one written blob to undo,
        // failing the third leaves two. The hook refers to the local `saves`, so it is removed
        // before that goes out of scope.
        cache->setSaveFailure([&](const std::string&) { return ++saves == testCase.failingSave; });
        EXPECT_FALSE(table->upsert({entry("replacement", "a2", rowsBefore[0].dataKey()), entry("new", "b")}));
        cache->setSaveFailure(nullptr);

        EXPECT_EQ(table->fetch(Query::oldest()), rowsBefore);
        EXPECT_EQ(cache->keys(), keysBefore);  // new blobs gone, the old blob kept
        EXPECT_EQ(storedJSON(*cache, kTableKey), storedBefore);

        ASSERT_TRUE(table->upsert(entry("later", "c")));
        EXPECT_EQ(typesOf(table->fetch(Query::oldest())), (std::vector<std::string>{"a", "c"}));
    }
}

TEST_F(CacheTableTest, MetaThatCannotBeEncodedFailsTheUpsert) {
    auto table = tableWithRows({"a"});
    const auto keysBefore = cache->keys();
    // These two bytes are not valid UTF-8, so Table::encode yields nothing and the index cannot be
    // saved. The payload itself is fine, but its blob must not be left behind.
    EXPECT_FALSE(table->upsert(CacheEntry("blob", {{"type", "\xff\xfe"}}, std::nullopt)));
    EXPECT_EQ(typesOf(table->fetch(Query::oldest())), std::vector<std::string>{"a"});
    EXPECT_EQ(cache->keys(), keysBefore);
}

TEST_F(CacheTableTest, PurgeByFilterAndByDate) {
    auto table = tableWithRows({"a", "b", "c"});
    const auto rows = table->fetch(Query::oldest());

    // With the index taken away first, finding it again can be due to the purge alone.
    cache->remove(kTableKey);
    EXPECT_TRUE(table->purge([](const Row&) { return false; }));
    EXPECT_TRUE(cache->load(kTableKey).has_value()) << "a purge that drops nothing still saves";

    EXPECT_TRUE(table->purge(ofType("b")));
    EXPECT_EQ(typesOf(table->fetch(Query::oldest())), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(cache->load(rows[1].dataKey()));

    // "a" was created at 1,700,000,000 s, the date given, and goes; "c" was created two seconds
    // later and stays.
    EXPECT_TRUE(table->purge(rows[0].createdAt()));  // created exactly at the date: purged
    EXPECT_EQ(typesOf(table->fetch(Query::oldest())), std::vector<std::string>{"c"});
    EXPECT_FALSE(cache->load(rows[0].dataKey()));
    EXPECT_EQ(cache->load(rows[2].dataKey()), "payload-c");
}

TEST_F(CacheTableTest, FailedPurgeRestoresRowsAndKeepsBlobs) {
    auto table = tableWithRows({"a", "b"});
    const auto rows = table->fetch(Query::oldest());
    // The failure hits the index save alone. The blobs are removed after that save, so "a" can
    // still be loaded when it fails.
    cache->setSaveFailure([](const std::string& key) { return key == kTableKey; });
    EXPECT_FALSE(table->purge(ofType("a")));
    EXPECT_EQ(table->fetch(Query::oldest()), rows);
    EXPECT_EQ(cache->load(rows[0].dataKey()), "payload-a");
}

TEST_F(CacheTableTest, LoadLeavesOutRowsWhoseBlobIsMissing) {
    auto table = tableWithRows({"a", "b", "c"});
    // The row stays in the index though its blob is gone, so fetch gives three rows and load two
    // payloads; positions in the two results need not match.
    cache->remove(table->fetch(Query::oldest())[1].dataKey());
    EXPECT_EQ(table->fetch(Query::newest()).size(), 3u);
    EXPECT_EQ(table->load(Query::newest()), (std::vector<std::string>{"payload-c", "payload-a"}));
}

TEST_F(CacheTableTest, ConcurrentWritersAndReadersLoseNothing) {
    auto table = makeTable();
    constexpr int kThreads = 4;
    constexpr int kWritesPerThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is copied because the loop goes on changing it; the rest is used by reference, which
        // holds as the threads are joined before the test ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWritesPerThread; ++i) {
                EXPECT_TRUE(table->upsert(entry(std::to_string(i), "t" + std::to_string(t))));
                table->load(Query::exact(ofType("t" + std::to_string(t))));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads with 25 writes make 100 rows. Two overlapping upserts that both built on the same
    // old rows would lose one and lower the count.
    EXPECT_EQ(table->fetch(Query::newest()).size(), static_cast<std::size_t>(kThreads * kWritesPerThread));
    // The same count read back from the cache shows that the last index saved was not an older
    // state overtaking a newer one.
    EXPECT_EQ(CacheTable::open(cache, kTableKey, clock)->fetch(Query::newest()).size(),
              static_cast<std::size_t>(kThreads * kWritesPerThread));
}

}  // namespace
}  // namespace tessaline
