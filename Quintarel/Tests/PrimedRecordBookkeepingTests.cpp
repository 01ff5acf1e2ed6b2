/*
 * Checks how primed records are turned into notes, merged per type, reduced to a delta and kept in
 * a cache. The first tests cover the value semantics of a type's list and the bookkeeping
 * functions, with short texts such as "a@10:00:00" standing for notes. The store tests then follow
 * a map of notes into a cache and back, with a manual clock deciding when a chunk's save is due
 * and counters on the cache showing whether it was written. The last tests compare the text built
 * up over many changes with a plain encoding of the whole map.
 */
#include "Outside/TessalineImplementation/FileCacheProvider.h"
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ISO8601.h"
#include "Platform/Foundation/JSON.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordBookkeeping.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsSaver.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsStore.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsText.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelError.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quintarel {
namespace {

using platform::foundation::Date;
using platform::foundation::JSON;

// Puts each time on the same day, so notes differ in time of day alone. The result of the parse is
// used unchecked: `time` has to be a valid HH:mm:ss.
Date at(const std::string& time) {
    return *platform::foundation::parseISO8601FractionalInternetDateTime("2024-05-06T" + time + ".000Z");
}

// An empty name falls back to the id, so shown() prints ids unless a test names its copies to tell
// twins apart.
PrimedRecordModel note(const std::string& id, const std::string& time, const std::string& name = "") {
    return {id, name.empty() ? id : name, "", at(time)};
}

// "id@HH:mm:ss" per note, in list order.
template <class Notes>
std::vector<std::string> shown(const Notes& notes) {
    std::vector<std::string> out;
    // In "2024-05-06T10:00:00Z" the time starts at position 11, just after the T, and is eight
    // characters long.
    for (const auto& n : notes) out.push_back(n.name + "@" + platform::foundation::iso8601InternetDateTime(n.lastModifiedDate).substr(11, 8));
    return out;
}

// The stamp stays text, as a lookup answers it, so tests can pass ones that do not parse. The
// first label ends up as the note's name and the second as its subtitle.
DastrelRecordModel answered(const std::string& id, const std::string& stamp) {
    return {"Contact", {{"Name " + id}, {"Sub " + id}}, id, stamp};
}

PrimingRecord entry(const std::string& id, const std::string& time) {
    return std::make_shared<PrimingRecordRepresentation>(id, at(time), "", "", false);
}

// A type's notes in the table are a value: copies and shared lists share one list, and each change, by any
// of the changing members, leaves every other copy and every list taken before it as they were.
TEST(SharedPrimedRecordListTest, AChangeLeavesEveryCopyAndSharedListAsItWas) {
    const std::vector<std::string> before{"a@10:00:00", "b@09:00:00"};
    struct Case {
        const char* what;
        std::function<void(SharedPrimedRecordList&)> change;
    };
    // Besides the named changes, the list can be written through a reference or an iterator. Those
    // have to separate the list from its sharers before they are handed out, since the write
    // itself comes later and goes unseen.
    const Case cases[] = {
        {"edit", [](SharedPrimedRecordList& notes) { notes.edit().clear(); }},
        {"a note's name", [](SharedPrimedRecordList& notes) { notes[0].name = "z"; }},
        {"push_back", [](SharedPrimedRecordList& notes) { notes.push_back(note("c", "08:00:00")); }},
        {"pop_front", [](SharedPrimedRecordList& notes) { notes.pop_front(); }},
        {"insert", [](SharedPrimedRecordList& notes) { notes.insert(notes.begin(), note("c", "11:00:00")); }},
        {"erase", [](SharedPrimedRecordList& notes) { notes.erase(notes.begin()); }},
        {"clear", [](SharedPrimedRecordList& notes) { notes.clear(); }},
        {"sorted through begin and end", [](SharedPrimedRecordList& notes) {
             // Descending ids turn a, b into b, a; an order that left the list as it was would
             // fail the check that the copy changed.
             std::sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.id > b.id; });
         }},
    };
    for (const Case& c : cases) {
        SharedPrimedRecordList original{note("a", "10:00:00"), note("b", "09:00:00")};
        // At the moment of the change the original, the copy, the assigned list and the list taken
        // all share one list.
        const auto taken = original.share();
        SharedPrimedRecordList copy = original;
        SharedPrimedRecordList assigned;
        assigned = copy;
        c.change(copy);
        EXPECT_NE(shown(copy), before) << c.what;
        EXPECT_EQ(shown(original), before) << c.what;
        EXPECT_EQ(shown(assigned), before) << c.what;
        EXPECT_EQ(shown(*taken), before) << c.what;
        // The same change now goes to the original, which still shares with `assigned` and
        // `taken`. It must end equal to the copy without touching the list taken.
        c.change(original);
        EXPECT_EQ(shown(*taken), before) << c.what << ": the list taken stays";
        EXPECT_EQ(original, copy) << c.what;
    }
    // A list no one shares changes in place.
    SharedPrimedRecordList alone{note("a", "10:00:00")};
    // Compares the address of the list object, not of its elements, so growth that moves the notes
    // does not matter.
    const PrimedRecordList* list = &alone.get();
    alone.push_back(note("b", "09:00:00"));
    EXPECT_EQ(&alone.get(), list);
}

TEST(PrimedRecordBookkeepingTest, AnswersBecomeNotesAndUnreadableStampsAreLeftOut) {
    // Stamps need fractional seconds: c3 has none and d4 is empty, so both are dropped while the
    // notes around them stay. b2's 09:08:09.123+02:00 is the same instant as a1's 07:08:09.123Z,
    // which is why a1 can be checked against b2's date.
    const auto notes = bookkeeping::dastrelRecordModelsToPrimedRecordModels({
        answered("a1", "2024-05-06T07:08:09.123Z"),
        answered("b2", "2024-05-06T09:08:09.123+02:00"),
        answered("c3", "2024-05-06T07:08:09Z"),
        answered("d4", ""),
        answered("e5", "2024-01-01T00:00:00.5Z"),
    });
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], (PrimedRecordModel{"a1", "Name a1", "Sub a1", notes[1].lastModifiedDate}));
    EXPECT_EQ(notes[1].id, "b2");
    EXPECT_EQ(notes[2].id, "e5");
}

TEST(PrimedRecordBookkeepingTest, MergeReplacesOlderCopiesAndSortsNewestFirst) {
    struct Case {
        const char* name;
        PrimedRecordList existing;
        std::vector<PrimedRecordModel> batch;
        std::vector<std::string> merged;
    };
    // An existing note gives way to a batch note of its id, one copy for one note: a3 removes a1,
    // and a2 stays. Notes of one id within a batch do not replace each other, so x and y both
    // remain. On equal dates batch notes come before existing ones. An empty batch still sorts
    // what is there.
    const std::vector<Case> cases = {
        {"into nothing", {}, {note("a", "10:00:00"), note("b", "12:00:00")}, {"b@12:00:00", "a@10:00:00"}},
        {"empty batch", {note("a", "10:00:00"), note("b", "12:00:00")}, {}, {"b@12:00:00", "a@10:00:00"}},
        {"re-primed id", {note("a", "10:00:00", "old"), note("b", "11:00:00")}, {note("a", "12:00:00", "new")},
         {"new@12:00:00", "b@11:00:00"}},
        {"two of one id in a batch", {}, {note("a", "10:00:00", "x"), note("a", "11:00:00", "y")},
         {"y@11:00:00", "x@10:00:00"}},
        {"equal dates: new first", {note("old", "10:00:00")}, {note("new", "10:00:00")},
         {"new@10:00:00", "old@10:00:00"}},
        {"only the first older copy goes", {note("a", "09:00:00", "a1"), note("a", "08:00:00", "a2")},
         {note("a", "10:00:00", "a3")}, {"a3@10:00:00", "a2@08:00:00"}},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(bookkeeping::mergePrimedRecords(c.existing, c.batch)), c.merged) << c.name;
}

TEST(PrimedRecordBookkeepingTest, FirstChunkKeepsAnswerOrderLaterChunksSortTheList) {
    PrimedRecordMap records;
    // The type has no entry yet, so the chunk is stored in the order given, with a before the
    // newer b. The next chunk goes through the merge, which sorts the earlier notes along with the
    // new one.
    bookkeeping::keepPrimedRecords(records, "Contact", {note("a", "10:00:00"), note("b", "12:00:00")});
    EXPECT_EQ(shown(records["Contact"]), (std::vector<std::string>{"a@10:00:00", "b@12:00:00"}));
    bookkeeping::keepPrimedRecords(records, "Contact", {note("c", "11:00:00")});
    EXPECT_EQ(shown(records["Contact"]), (std::vector<std::string>{"b@12:00:00", "c@11:00:00", "a@10:00:00"}));

    // An entry that exists but is empty counts as already begun: the chunk is merged and sorted,
    // not stored in its given order.
    records["Account"] = {};
    bookkeeping::keepPrimedRecords(records, "Account", {note("x", "10:00:00"), note("y", "12:00:00")});
    EXPECT_EQ(shown(records["Account"]), (std::vector<std::string>{"y@12:00:00", "x@10:00:00"}));
}

// Chunk after chunk, keeping with an index (in place, skipping scans the index rules out) orders like
// keeping without one, and the index stays true to the list.
TEST(PrimedRecordBookkeepingTest, KeepingWithAnIndexOrdersLikeKeepingWithout) {
    using Chunks = std::vector<std::vector<PrimedRecordModel>>;
    // Newer chunks belong wholly before the list, older ones wholly after it, and the others in
    // between. The twins case leaves two notes of id a after its second chunk, so the index has to
    // count the copies of an id and not just mark it as present.
    const std::vector<std::pair<const char*, Chunks>> cases = {
        {"each chunk newer", {{note("a", "01:00:00"), note("b", "02:00:00")}, {note("c", "03:00:00"), note("d", "04:00:00")}, {note("e", "05:00:00")}}},
        {"each chunk older", {{note("e", "05:00:00")}, {note("c", "03:00:00"), note("d", "04:00:00")}, {note("a", "01:00:00")}}},
        {"interleaved", {{note("a", "01:00:00"), note("c", "03:00:00")}, {note("b", "02:00:00"), note("d", "04:00:00")}, {note("x", "02:30:00")}}},
        {"equal dates", {{note("a", "01:00:00")}, {note("b", "01:00:00")}, {note("c", "01:00:00"), note("d", "01:00:00")}}},
        {"re-primed ids", {{note("a", "01:00:00", "a1"), note("b", "02:00:00")}, {note("a", "03:00:00", "a2")}, {note("b", "00:30:00", "b2"), note("a", "04:00:00", "a3")}}},
        {"twins in a chunk", {{note("a", "01:00:00", "a1")}, {note("a", "02:00:00", "a2"), note("a", "03:00:00", "a3")}, {note("a", "04:00:00", "a4")}}},
    };
    for (const auto& [name, chunks] : cases) {
        for (const bool startsUnsorted : {false, true}) {
            PrimedRecordMap plain;
            PrimedRecordMap indexed;
            bookkeeping::NoteIndex index;
            // This start is not newest first, and its a0 is an older copy of an id that several
            // chunks bring again. Without it the index starts empty, which matches a type that has
            // no list yet. With a list in place the index has to be built from it first.
            if (startsUnsorted) {
                plain["Contact"] = indexed["Contact"] = {note("u", "00:10:00"), note("v", "09:00:00"), note("a", "00:20:00", "a0")};
                index = bookkeeping::noteIndex(indexed["Contact"]);
            }
            for (const auto& chunk : chunks) {
                bookkeeping::keepPrimedRecords(plain, "Contact", chunk);
                bookkeeping::keepPrimedRecords(indexed, "Contact", chunk, &index);
                ASSERT_EQ(shown(indexed["Contact"]), shown(plain["Contact"])) << name << (startsUnsorted ? " unsorted" : "");
                // The index updated chunk by chunk must equal one built anew from the list. A
                // count too low would let a later chunk skip the scan that finds the older copy.
                EXPECT_EQ(index.counts, bookkeeping::noteIndex(indexed["Contact"]).counts) << name;
            }
        }
    }
}

// Offers nothing but > for ordering, so keepIdentifiers has to sort with that alone. Equal stamps
// are greater in neither direction, and a stable sort then keeps them as they arrived.
struct Identifier {
    std::string id;
    Date stamp;
    bool operator>(const Identifier& other) const { return stamp > other.stamp; }
};

TEST(PrimedRecordBookkeepingTest, IdentifiersAreAppendedAndSortedLatestFirst) {
    std::map<std::string, std::vector<Identifier>> identifiers;
    const auto make = [](const std::string& id, Date stamp) { return Identifier{id, stamp}; };
    // `make` turns an id and a stamp into the caller's own type. Unlike notes, identifiers of one
    // id do not replace each other: a is listed at 13:00 and again at 10:00.
    bookkeeping::keepIdentifiers(identifiers, "Contact", {entry("a", "10:00:00"), entry("b", "12:00:00")}, make);
    bookkeeping::keepIdentifiers(identifiers, "Contact", {entry("c", "11:00:00"), entry("a", "13:00:00")}, make);
    std::vector<std::string> listed;
    for (const auto& identifier : identifiers["Contact"]) {
        listed.push_back(identifier.id + "@" + platform::foundation::iso8601InternetDateTime(identifier.stamp).substr(11, 5));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"a@13:00", "b@12:00", "c@11:00", "a@10:00"}));

    // Chunks merged into a list vouched sorted order like a stable sort of the whole.
    std::map<std::string, std::deque<Identifier>> vouched;
    // Passed in and out: it starts false, as nothing is known about the list's order, and the
    // calls set it once the list is sorted. The caller has to keep one flag per list and hand it
    // in with each chunk.
    bool sorted = false;
    for (const auto& chunk : std::vector<std::vector<PrimingRecord>>{
             {entry("a", "10:00:00"), entry("b", "12:00:00")}, {entry("c", "11:00:00"), entry("a", "13:00:00")}}) {
        bookkeeping::keepIdentifiers(vouched, "Contact", chunk, make, &sorted);
    }
    EXPECT_TRUE(sorted);
    listed.clear();
    for (const auto& identifier : vouched["Contact"]) listed.push_back(identifier.id);
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "b", "c", "a"}));
}

// The second case spells É as E followed by a combining accent. As bytes that sorts before F, but
// its composed form U+00C9 comes after F, so it goes last, and it is returned in its original
// spelling. The literal is split before "clair" because c is a hex digit and would be read as part
// of the \x81 escape.
TEST(PrimedRecordBookkeepingTest, ObjectTypesArePrimedInCodePointOrderOfTheirComposedForms) {
    struct Case {
        std::vector<std::string> types;
        std::vector<std::string> ordered;
    } cases[] = {
        {{"contact", "Account", "Contact"}, {"Account", "Contact", "contact"}},
        {{"E\xCC\x81" "clair", "F", "Ea"}, {"Ea", "F", "E\xCC\x81" "clair"}},
        {{"b", "\xC3\x89", "a"}, {"a", "b", "\xC3\x89"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(bookkeeping::primingOrder(c.types), c.ordered);
}

TEST(PrimedRecordBookkeepingTest, DeltaKeepsOnlyListedNotes) {
    PrimedRecordMap records{
        {"Contact", {note("a", "10:00:00"), note("b", "11:00:00"), note("a", "09:00:00", "a-twin"), note("gone", "08:00:00")}},
        {"Account", {note("x", "10:00:00")}},
        {"Lead", {note("l", "10:00:00")}},
    };
    // A note stays if its id stands in one of the three lists of its type's delta, twins included.
    // For Contact that keeps a, b and a-twin and drops gone; b keeps its own 11:00 though the
    // delta says 12:00, and no note is made for new. Account lists just y, so x goes but the
    // emptied type stays.
    const std::vector<ObjectDelta> deltas = {
        {"Contact", {entry("a", "10:00:00")}, {entry("new", "12:00:00")}, {entry("b", "12:00:00")}},
        {"Account", {}, {entry("y", "10:00:00")}, {}},
        {"Task", {entry("t", "10:00:00")}, {}, {}},
    };
    bookkeeping::retainDelta(records, deltas);
    EXPECT_EQ(shown(records["Contact"]), (std::vector<std::string>{"a@10:00:00", "b@11:00:00", "a-twin@09:00:00"}));
    EXPECT_TRUE(records.at("Account").empty());
    // Lead has no delta and is left alone, while a delta for Task, which has no notes, must not
    // create an entry.
    EXPECT_EQ(records.at("Lead").size(), 1u);
    EXPECT_FALSE(records.contains("Task"));
}

// A name lookup that answers what it is given, and keeps the records it was asked for.
class AnsweringLookup : public RecordNameDastrelExecuting {
public:
    explicit AnsweringLookup(std::optional<std::vector<DastrelRecordModel>> answer) : answer_(std::move(answer)) {}
    void getRecordNames(const std::string& entityType, const std::vector<tessaline::Record>& records,
                        NamesCompletion completion) const override {
        // Keeps the entity type of the call next to the record's own type, so a test sees that
        // both were filled in. The completion runs before the call returns.
        for (const auto& record : records) asked.push_back(entityType + "/" + record.id() + "/" + record.type().value_or(""));
        completion(answer_);
    }
    // Mutable because the interface's getRecordNames is const.
    mutable std::vector<std::string> asked;

private:
    std::optional<std::vector<DastrelRecordModel>> answer_;
};

TEST(PrimedRecordBookkeepingTest, ChunkLookupFailsWithNoDataWithoutAnAnswer) {
    const std::vector<PrimingRecord> chunk = {entry("a1", "10:00:00"), entry("b2", "11:00:00")};
    struct Case {
        const char* name;
        std::shared_ptr<AnsweringLookup> lookup;
        // The ids expected on success; nothing means that the lookup is expected to fail.
        std::optional<std::vector<std::string>> ids;
    } cases[] = {
        {"no lookup", nullptr, std::nullopt},
        {"no answer", std::make_shared<AnsweringLookup>(std::nullopt), std::nullopt},
        {"answer", std::make_shared<AnsweringLookup>(std::vector{answered("b2", "2024-05-06T07:08:09.123Z"),
                                                                 answered("a1", "bad")}),
         std::vector<std::string>{"b2"}},
    };
    for (const auto& c : cases) {
        auto logger = std::make_shared<testsupport::RecordingLogger>();
        int calls = 0;
        // An assertion in here ends the callback, not the test. The counter is checked outside, so
        // a completion that never ran or ran twice is still noticed.
        bookkeeping::lookUpPrimedRecordModels(c.lookup, logger, "Contact", chunk, [&](auto result) {
            ++calls;
            if (!c.ids) {
                ASSERT_TRUE(result.isFailure()) << c.name;
                const auto* error = dynamic_cast<const QuintarelError*>(result.error().get());
                ASSERT_TRUE(error);
                EXPECT_EQ(*error, QuintarelError::noDastrelData());
                return;
            }
            ASSERT_TRUE(result.isSuccess()) << c.name;
            std::vector<std::string> ids;
            for (const auto& n : result.value()) ids.push_back(n.id);
            // An answer with some unreadable stamps is still a success: a1 is dropped for its
            // stamp and b2 is returned alone.
            EXPECT_EQ(ids, *c.ids);
        });
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(logger->count("No primed data from Dastrel", tessaline::LogLevel::warning), c.ids ? 0u : 1u) << c.name;
        if (c.lookup) {
            EXPECT_EQ(c.lookup->asked, (std::vector<std::string>{"Contact/a1/Contact", "Contact/b2/Contact"}));
        }
    }
}

// A cache whose loads wait forever once a load has begun, so that a call of the store stays in it.
class BlockingLoadCache : public testsupport::InMemoryCache {
public:
    std::optional<platform::foundation::Data> load(const std::string&) override {
        std::unique_lock lock(mutex_);
        // Set under the lock and before the notification, so waitUntilLoading sees it whether it
        // starts waiting before or after the load begins.
        loading_ = true;
        changed_.notify_all();
        // The condition is never true, so no wake-up ends the wait. Waiting releases the mutex,
        // without which waitUntilLoading could not take it.
        changed_.wait(lock, [] { return false; });
        return std::nullopt;
    }
    // Whether a load began within a minute (a bound for a broken build, not a measure).
    bool waitUntilLoading() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return loading_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool loading_ = false;  // guarded by mutex_
};

TEST(PrimedRecordsStoreTest, RestoresWhatWasSavedInTheEncryptedFileCache) {
    testsupport::TemporaryDataRoot root("quintarel-primed-");
    const auto clock = std::make_shared<platform::foundation::ManualClock>();
    const auto folder = root.path() / "cache";
    const PrimedRecordMap records{{"Contact", {note("a", "10:00:00"), note("b", "09:00:00")}}, {"Account", {}}};
    {
        // The block ends this store and its cache object, so what is restored below comes from the
        // folder and not from memory.
        PrimedRecordsStore store(std::make_shared<outside::tessalineimplementation::FileCacheProvider>(folder), clock);
        EXPECT_EQ(store.restore(), std::nullopt);
        EXPECT_TRUE(store.save(records));
    }
    const auto cache = std::make_shared<outside::tessalineimplementation::FileCacheProvider>(folder);
    EXPECT_EQ(PrimedRecordsStore(cache, clock).restore(), records);
    const auto stored = JSON::parse(*cache->load(PrimedRecordsStore::kCacheKey));
    // The entry's text is fixed to the byte: one "records" key holding the types, with each date
    // written as a number.
    EXPECT_EQ(*cache->load(PrimedRecordsStore::kCacheKey), JSON({{"records", records}}).dump());
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored.at("records").at("Contact").at(0).at("lastModifiedDate").is_number());

    // One note without its other fields makes the whole entry unreadable; the rest is not restored
    // in part.
    const char* undecodable[] = {"not json", "{}", R"({"records":{"Contact":[{"id":"a"}]}})", R"({"records":[]})"};
    for (const char* blob : undecodable) {
        cache->save(blob, PrimedRecordsStore::kCacheKey);
        EXPECT_EQ(PrimedRecordsStore(cache, clock).restore(), std::nullopt) << blob;
    }
    // An unknown key is ignored. An entry with no types restores as an empty map, which is not the
    // same answer as nothing stored.
    cache->save(R"({"records":{},"other":1})", PrimedRecordsStore::kCacheKey);
    EXPECT_EQ(PrimedRecordsStore(cache, clock).restore(), PrimedRecordMap{});
}

TEST(PrimedRecordsStoreTest, ChunkSavesWaitASecondSinceTheLastWrite) {
    const auto clock = std::make_shared<platform::foundation::ManualClock>();
    const auto cache = std::make_shared<testsupport::InMemoryCache>();
    PrimedRecordsStore store(cache, clock);
    PrimedRecordMap records{{"Contact", {note("a", "10:00:00")}}};
    // On the clock the steps fall at 0, 0.5, 0.99, 1.0, 1.2, 2.1 and 2.2 seconds. The chunk at 1.0
    // is a full second after the first write and is written. The plain save at 1.2 does not wait
    // and starts a new second, so the chunk at 2.1 comes 0.9 seconds later and is held back, and
    // the one at 2.2 is written.
    struct Step {
        double advance;
        bool chunk;
        bool wrote;
    } steps[] = {
        {0, true, true}, {0.5, true, false}, {0.49, true, false}, {0.01, true, true},
        {0.2, false, true}, {0.9, true, false}, {0.1, true, true},
    };
    int writes = 0;
    for (const auto& step : steps) {
        clock->advanceSeconds(step.advance);
        records["Contact"][0].name += "+";  // every chunk changes a note
        // A plain save is taken to have written, whatever it answers; the cache's own count below
        // confirms it.
        const bool wrote = step.chunk ? store.saveAfterChunk(records) : (store.save(records), true);
        writes += wrote;
        EXPECT_EQ(wrote, step.wrote);
        EXPECT_EQ(cache->saves(), writes);
    }
}

// What a chunk left unwritten (its second had not passed) is written by the next round of the process's
// drains: a host entering the background runs one, the exit two.
TEST(PrimedRecordsSaverTest, ARoundOfTheProcesssDrainsWritesWhatAChunkLeftUnwritten) {
    const auto clock = std::make_shared<platform::foundation::ManualClock>();
    const auto cache = std::make_shared<testsupport::InMemoryCache>();
    const PrimedRecordMap first{{"Contact", {note("a", "10:00:00")}}};
    const PrimedRecordMap second{{"Contact", {note("b", "11:00:00"), note("a", "10:00:00")}}};
    auto records = std::make_shared<PrimedRecords>(first);
    const auto saver = PrimedRecordsSaver::make(std::make_shared<PrimedRecordsStore>(cache, clock), records);
    saver->saveAfterChunk();
    // The saver shares this object, so replacing the map inside it is how new notes reach the
    // saver. A different PrimedRecords object would go unnoticed.
    records->records = second;
    saver->saveAfterChunk();
    // Read through a separate store, so the check sees what the cache holds and does not disturb
    // the state of the saver's own store.
    ASSERT_EQ(PrimedRecordsStore(cache, clock).restore(), first) << "the chunk's second had not passed";
    platform::dispatch::runDrains();
    EXPECT_EQ(PrimedRecordsStore(cache, clock).restore(), second);
}

// A chunk's save that was due but failed is answered false, as one that was not due: the saver keeps the
// records unsaved, so the exit's drain (saveUnsaved) writes them, and so does the next due chunk.
TEST(PrimedRecordsStoreTest, AFailedDueChunkSaveIsAnsweredFalseAndWrittenAgain) {
    const auto clock = std::make_shared<platform::foundation::ManualClock>();
    const auto cache = std::make_shared<testsupport::InMemoryCache>();
    bool failing = true;
    // `failing` is captured by reference, so the test turns failures on and off without setting
    // the hook again.
    cache->setSaveFailure([&](const std::string&) { return failing; });
    const PrimedRecordMap records{{"Contact", {note("a", "10:00:00")}}};
    PrimedRecordsStore store(cache, clock);
    EXPECT_FALSE(store.saveAfterChunk(records)) << "due, but failed";
    // The cache counts attempts, failed ones included.
    EXPECT_EQ(cache->saves(), 1);
    failing = false;
    // A failed attempt starts the second anew just as a successful one does, so the retry waits
    // until the clock has moved on.
    EXPECT_FALSE(store.saveAfterChunk(records)) << "not due within the second";
    clock->advanceSeconds(1);
    EXPECT_TRUE(store.saveAfterChunk(records)) << "the next due chunk writes them";
    EXPECT_EQ(PrimedRecordsStore(cache, clock).restore(), records);

    const auto exitCache = std::make_shared<testsupport::InMemoryCache>();
    exitCache->setSaveFailure([&](const std::string&) { return failing; });
    const auto primed = std::make_shared<PrimedRecords>(records);
    const auto saver = PrimedRecordsSaver::make(std::make_shared<PrimedRecordsStore>(exitCache, clock), primed);
    failing = true;
    saver->saveAfterChunk();
    failing = false;
    saver->saveUnsaved();
    // One attempt is the chunk's failed one and the other is saveUnsaved, which does not wait for
    // the second to pass.
    EXPECT_EQ(exitCache->saves(), 2) << "written again by the exit's drain";
    EXPECT_EQ(PrimedRecordsStore(exitCache, clock).restore(), records);
}

// The store's calls come one at a time: one that overlaps another (here a save while a restore waits for
// the cache) aborts, naming itself.
TEST(PrimedRecordsStoreDeathTest, ACallThatOverlapsAnotherAborts) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled out";
#endif
    // The threadsafe style runs the test binary again for the death statement instead of forking
    // in the middle of the test, which matters as the statement starts a thread. The thread in it
    // never finishes, and leaving the block with it still joinable would also end the process. It
    // is therefore the expected message that shows the store's check was the cause.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const auto cache = std::make_shared<BlockingLoadCache>();
            PrimedRecordsStore store(cache, std::make_shared<platform::foundation::ManualClock>());
            std::thread restoring([&] { store.restore(); });
            cache->waitUntilLoading();
            store.save(PrimedRecordMap{});
        },
        "PrimedRecordsStore::save.*was called while another call of the primed-records store was running");
}

// A save of the notes whose text the cache holds already (written by this store, or read back by a new
// one) writes nothing; one whose write failed is written by the next save, and so is one whose entry a
// clear of the shared cache (the host's reset) took away.
TEST(PrimedRecordsStoreTest, ASaveOfNotesTheCacheHoldsAlreadyWritesNothing) {
    const auto clock = std::make_shared<platform::foundation::ManualClock>();
    const auto cache = std::make_shared<testsupport::InMemoryCache>();
    const PrimedRecordMap first{{"Contact", {note("a", "10:00:00"), note("b", "09:00:00")}}};
    auto second = first;
    second["Contact"][1].name = "b2";
    PrimedRecordsStore store(cache, clock);
    // Has written nothing itself, so what it knows of the cache's text comes from its restore() in
    // the fourth step.
    PrimedRecordsStore restarted(cache, clock);
    bool failing = false;
    cache->setSaveFailure([&](const std::string&) { return failing; });
    enum class Before { nothing, restore, clearCache };
    struct Step {
        const char* what;
        PrimedRecordsStore* store;
        Before before;
        const PrimedRecordMap* records;
        bool fails;
        bool writes;
    };
    // The steps build on one another and must stay in this order. `writes` means that the cache
    // was asked to write, so the failed step counts as one. After it the cache still holds the
    // earlier text, and the same notes must be written again, not taken as saved. Clearing the
    // cache from outside has the same effect.
    const Step steps[] = {
        {"the first save", &store, Before::nothing, &first, false, true},
        {"the same notes", &store, Before::nothing, &first, false, false},
        {"a changed note", &store, Before::nothing, &second, false, true},
        {"a new store, the text read back", &restarted, Before::restore, &second, false, false},
        {"a failed write", &restarted, Before::nothing, &first, true, true},
        {"the same notes again", &restarted, Before::nothing, &first, false, true},
        {"then nothing to write", &restarted, Before::nothing, &first, false, false},
        {"the same notes after the cache was cleared", &restarted, Before::clearCache, &first, false, true},
        {"then nothing to write again", &restarted, Before::nothing, &first, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        switch (step.before) {
            case Before::nothing: break;
            case Before::restore: ASSERT_TRUE(step.store->restore()); break;
            case Before::clearCache: cache->clear(); break;
        }
        failing = step.fails;
        const int before = cache->saves();
        // A save with nothing to write answers true like one that wrote, so false stands for a
        // failed write.
        EXPECT_EQ(step.store->save(*step.records), !step.fails);
        EXPECT_EQ(cache->saves() - before, step.writes ? 1 : 0);
    }
    EXPECT_EQ(PrimedRecordsStore(cache, clock).restore(), first);
}

// A cache over another that counts the loads and saves asked of it (and of those, the saves of a joined
// text), and passes revisions on.
class CountingCache : public tessaline::Cache {
public:
    explicit CountingCache(std::shared_ptr<tessaline::Cache> cache) : cache_(std::move(cache)) {}

    bool save(const platform::foundation::Data& data, const std::string& key) override {
        // Both kinds of save add to `saves`, and joinedSaves counts this kind as well, so a test
        // can demand that the text came in pieces.
        ++saves;
        ++joinedSaves;
        return cache_->save(data, key);
    }
    bool savePieces(std::span<const std::string_view> pieces, const std::string& key) override {
        ++saves;
        return cache_->savePieces(pieces, key);
    }
    std::optional<platform::foundation::Data> load(const std::string& key) override {
        ++loads;
        return cache_->load(key);
    }
    bool remove(const std::string& key) override { return cache_->remove(key); }
    void clear() override { cache_->clear(); }
    // Hands out the file cache's own revision, which lets the store notice a write made past this
    // wrapper by another provider.
    std::optional<std::uint64_t> revision(const std::string& key) override { return cache_->revision(key); }

    int saves = 0;
    int joinedSaves = 0;
    int loads = 0;

private:
    const std::shared_ptr<tessaline::Cache> cache_;
};

// Over the encrypted file cache, which keeps revisions, a save of notes the entry holds already (written or
// read back by this store) neither writes nor reads the entry; after a clear, or a write by another
// provider over the folder, the store reads the entry back once and writes it again unless it holds the text.
TEST(PrimedRecordsStoreTest, ASaveOfNotesTheFileCacheHoldsReadsNothingBack) {
    testsupport::TemporaryDataRoot root("quintarel-revision-");
    const auto clock = std::make_shared<platform::foundation::ManualClock>();
    const auto folder = root.path() / "cache";
    const auto provider = std::make_shared<outside::tessalineimplementation::FileCacheProvider>(folder);
    const auto cache = std::make_shared<CountingCache>(provider);
    const PrimedRecordMap notes{{"Contact", {note("a", "10:00:00"), note("b", "09:00:00")}}};
    PrimedRecordsStore store(cache, clock);
    PrimedRecordsStore restarted(cache, clock);
    enum class Before { nothing, restore, clearCache, anotherWriter };
    struct Step {
        const char* what;
        PrimedRecordsStore* store;
        Before before;
        int loads;
        int saves;
    };
    // After the clear the store looks once, finds no entry and writes. After the other provider's
    // write the entry has a new revision, so the store reads it once, finds its own text and
    // writes nothing. In both cases the following save costs neither a load nor a save, so the
    // store must have taken note of the new revision.
    const Step steps[] = {
        {"the first save", &store, Before::nothing, 0, 1},
        {"the same notes", &store, Before::nothing, 0, 0},
        {"a new store, the text read back", &restarted, Before::restore, 0, 0},
        {"the same notes after the cache was cleared", &restarted, Before::clearCache, 1, 1},
        {"then nothing to do", &restarted, Before::nothing, 0, 0},
        {"the same text written by another provider", &restarted, Before::anotherWriter, 1, 0},
        {"then nothing to do again", &restarted, Before::nothing, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        switch (step.before) {
            case Before::nothing: break;
            case Before::restore: ASSERT_EQ(step.store->restore(), notes); break;
            case Before::clearCache: cache->clear(); break;
            case Before::anotherWriter:
                ASSERT_TRUE(outside::tessalineimplementation::FileCacheProvider(folder).save(
                    JSON({{"records", notes}}).dump(), PrimedRecordsStore::kCacheKey));
                break;
        }
        // Taken after the preparation, so the load of a restore is not counted against the save.
        const int loads = cache->loads;
        const int saves = cache->saves;
        EXPECT_TRUE(step.store->save(notes));
        EXPECT_EQ(cache->loads - loads, step.loads);
        EXPECT_EQ(cache->saves - saves, step.saves);
    }
    EXPECT_EQ(cache->joinedSaves, 0) << "the store hands the cache its text in pieces";
    EXPECT_EQ(PrimedRecordsStore(cache, clock).restore(), notes);
}

// Saves after random changes write what a whole save of the same map writes, byte for byte, and read back
// alike: inserts anywhere, removals, a changed field, twins, new and dropped types, texts that need
// escaping or hold invalid UTF-8, and dates that differ in their last bit or only in their sign.
TEST(PrimedRecordsStoreTest, SavesAfterRandomChangesWriteWhatAWholeSaveWrites) {
    const auto clock = std::make_shared<platform::foundation::ManualClock>();
    const auto cache = std::make_shared<testsupport::InMemoryCache>();
    PrimedRecordsStore store(cache, clock);
    // In "\xC3\x28" the first byte announces a two-byte character and the second cannot continue
    // one, so the text is not valid UTF-8.
    const std::vector<std::string> texts{"", "plain", "quote \" back\\slash", "\xC3\x28 bad", "caf\u00E9", "\n\t"};
    // 0.0 and -0.0 are equal under ==, so a store that looked for changed dates by value would not
    // see one replaced by the other. nextafter gives the neighbouring double, which a shortened
    // number format would merge with the first.
    const std::vector<double> seconds{0.0, -0.0, 736'000'000.5, std::nextafter(736'000'000.5, 1e12), -1.25e-7};
    std::mt19937 random(29);
    auto pick = [&random](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    auto anyNote = [&] {
        return PrimedRecordModel{"id" + std::to_string(pick(40)), texts[pick(texts.size())], texts[pick(texts.size())],
                                 Date::fromSecondsSinceReferenceDate(seconds[pick(seconds.size())])};
    };
    PrimedRecordMap records;
    for (int round = 0; round < 300; ++round) {
        const std::string type = std::vector<std::string>{"Account", "Contact", "Caf\u00E9\"s"}[pick(3)];
        // Creates the type if it is missing, so rounds that then change nothing still add an empty
        // type. The reference is dead once case 0 has erased the entry, and it is not used after
        // that.
        auto& notes = records[type];
        switch (pick(6)) {
            case 0: records.erase(type); break;
            case 1:
                if (!notes.empty()) notes.erase(notes.begin() + static_cast<long>(pick(notes.size())));
                break;
            case 2:
                // The drawn name may be the one already there, which gives rounds that change
                // nothing; the save must answer true in those as well.
                if (!notes.empty()) notes[pick(notes.size())].name = texts[pick(texts.size())];
                break;
            case 3:
                if (!notes.empty()) notes.push_back(notes[pick(notes.size())]);
                break;
            default:
                for (std::size_t count = pick(5) + 1; count > 0; --count)
                    notes.insert(notes.begin() + static_cast<long>(pick(notes.size() + 1)), anyNote());
        }
        ASSERT_TRUE(store.save(records));
        const auto incremental = *cache->load(PrimedRecordsStore::kCacheKey);
        // A new store with an empty cache has nothing to build on and encodes the whole map, while
        // `store` carries its text from round to round. The plain JSON encoding below is a third
        // opinion, in case both stores err alike.
        const auto whole = std::make_shared<testsupport::InMemoryCache>();
        PrimedRecordsStore(whole, clock).save(records);
        ASSERT_EQ(incremental, *whole->load(PrimedRecordsStore::kCacheKey)) << "round " << round;
        ASSERT_EQ(incremental, platform::foundation::toJSONString(JSON{{"records", records}})) << "round " << round;
        ASSERT_EQ(store.restore(), PrimedRecordsStore(whole, clock).restore()) << "round " << round;
    }
}

// Copies the pieces in their order into one string that stays valid when the text is next updated.
std::string joined(const PrimedRecordsText& text) {
    std::string whole;
    for (const auto piece : text.pieces()) whole += piece;
    return whole;
}

// The text reports a change exactly when its bytes differ from the last text it gave or took, whichever
// type changed and however; after each step its text is the whole map's encoding, and that text, and no
// text a byte longer, shorter or different, is the one it matches.
TEST(PrimedRecordsTextTest, ReportsAChangeExactlyWhenTheTextDiffers) {
    PrimedRecordMap records{{"Account", {note("a", "10:00:00")}}, {"Contact", {note("c", "09:00:00")}}};
    PrimedRecordsText text;
    struct Step {
        const char* what;
        std::function<void()> change;
        bool changed;
    };
    std::string stored;
    // Each step starts from the records and text the one before left behind, so the order matters.
    // Adopting a text makes it the last one known: if it equals the encoding, the next update
    // reports no change, and if it is `{"records":{}}`, the unchanged records count as a change.
    const Step steps[] = {
        {"the first text", [] {}, true},
        {"the same notes", [] {}, false},
        {"a note added to the second type", [&] { records["Contact"].push_back(note("d", "08:00:00")); }, true},
        {"two notes swapped", [&] { std::swap(records["Contact"][0], records["Contact"][1]); }, true},
        {"a name changed in the first type", [&] { records["Account"][0].name = "A"; }, true},
        {"an empty type added", [&] { records["Lead"]; }, true},
        {"a type dropped", [&] { records.erase("Account"); }, true},
        {"a stored text taken that equals it", [&] { text.adopt(stored); }, false},
        {"a stored text taken that differs", [&] { text.adopt("{\"records\":{}}"); }, true},
        {"every type dropped", [&] { records.clear(); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(text.update(records), step.changed);
        stored = joined(text);
        EXPECT_EQ(stored, platform::foundation::toJSONString(JSON{{"records", records}}));
        auto altered = stored;
        // Flips one bit in the middle, so this variant has the right length and a comparison of
        // lengths, or of the ends alone, would let it through.
        altered[altered.size() / 2] ^= 1;
        EXPECT_TRUE(text.matches(stored));
        for (const auto& other : {stored + "}", stored.substr(0, stored.size() - 1), altered}) {
            EXPECT_FALSE(text.matches(other)) << other;
        }
    }
}

// Made again in blocks of any size after random changes, the text is the whole map's encoding and reports
// a change exactly when its bytes differ: notes inserted anywhere (new ones between kept ones, as a primed
// chunk goes in), removed, changed, twinned, swapped for notes whose texts are the same bytes (invalid
// UTF-8 is written as the same replacement), types added and dropped.
TEST(PrimedRecordsTextTest, MadeAgainInBlocksItIsTheWholeEncodingAndReportsExactlyItsChanges) {
    const std::vector<std::string> texts{"", "plain", "quote \" back\\slash", "\xFF", "\xFE", "caf\u00E9"};
    // Size 1 puts each note in a block of its own, the middle sizes make blocks split and join
    // often, and the last is the size used by default.
    for (const std::size_t blockSize : {std::size_t{1}, std::size_t{40}, std::size_t{300}, PrimedRecordsText::kBlockSize}) {
        SCOPED_TRACE(blockSize);
        // Seeded by the block size, so each size gets its own sequence and a failing round can be
        // repeated.
        std::mt19937 random(static_cast<unsigned>(blockSize));
        auto pick = [&random](std::size_t count) {
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
        };
        auto anyNote = [&] {
            return PrimedRecordModel{"id" + std::to_string(pick(60)), texts[pick(texts.size())],
                                     texts[pick(texts.size())],
                                     Date::fromSecondsSinceReferenceDate(static_cast<double>(pick(4)))};
        };
        PrimedRecordsText text(blockSize);
        PrimedRecordMap records;
        // Starts as nothing, which differs from any text, so the first update has to report a
        // change.
        std::optional<std::string> last;
        for (int round = 0; round < 400; ++round) {
            // Three rounds in four go to Account, and a type is dropped in one round of 28 on
            // average, so its list grows long enough to spread over several blocks.
            const std::string type = pick(4) == 0 ? "Contact" : "Account";
            auto& notes = records[type];
            switch (pick(7)) {
                case 0:
                    if (pick(4) == 0) records.erase(type);
                    break;
                case 1:
                    if (!notes.empty()) notes.erase(notes.begin() + static_cast<long>(pick(notes.size())));
                    break;
                case 2:
                    if (!notes.empty()) notes[pick(notes.size())].name = texts[pick(texts.size())];
                    break;
                case 3:
                    if (!notes.empty()) notes.push_back(notes[pick(notes.size())]);
                    break;
                case 4:
                    // The same bytes written: a note whose invalid byte is another one.
                    for (auto& note : notes) {
                        // The notes differ from before but their encoding does not, so in a round
                        // that changes nothing else the update must answer false. Comparing notes
                        // instead of bytes would report a change here.
                        if (note.name == "\xFF" || note.name == "\xFE") note.name = note.name == "\xFF" ? "\xFE" : "\xFF";
                    }
                    break;
                default:
                    for (std::size_t count = pick(6) + 1; count > 0; --count)
                        notes.insert(notes.begin() + static_cast<long>(pick(notes.size() + 1)), anyNote());
            }
            const bool changed = text.update(records);
            const auto whole = joined(text);
            ASSERT_EQ(whole, platform::foundation::toJSONString(JSON{{"records", records}})) << "round " << round;
            // The expected answer comes from the bytes of the two rounds, not from which case was
            // drawn, as a case may pick an empty list or the same name again.
            ASSERT_EQ(changed, whole != last) << "round " << round;
            ASSERT_TRUE(text.matches(whole)) << "round " << round;
            last = whole;
        }
        if (blockSize == 1) {
            std::size_t notes = 0;
            for (const auto& [type, list] : records) notes += list.size();
            // Counts the notes left after the last round. Text around the notes may add pieces, so
            // the number of notes is a lower bound.
            EXPECT_GE(text.pieces().size(), notes) << "a note to a block";
        }
    }
}

}  // namespace
}  // namespace quintarel
