// Offline priming end to end: the runtime service manager boots the worker fixture application from the
// local HTTPS platform server; a sync pages the server's priming list, primes the records in chunks
// through the aggregator and the worker's priming service into the SQLCipher store, and names them
// through the worker's "getRecords"; after the server's set changes, the next sync is a delta; an edit,
// uploaded from the draft queue or made on the server, is primed again by the sync after it.
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Bastrove/Encryption/PlatformEncryption.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueue.h"
#include "Outside/TessalineImplementation/FileCacheProvider.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Security/PrivateFile.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsStore.h"
#include "Quintarel/Classes/Services/PackletDataService.h"
#include "Tessaline/Cache.h"
#include "TestSupport/FileFlushes.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/NestedJSON.h"
#include "TestSupport/Priming/PrimingStack.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace quintarel {
namespace {

constexpr const char* kBatchPrefix = "/services/data/v58.0/ui-api/records/batch/";
constexpr const char* kSearchLayoutPath = "/services/data/v50.0/search/layout";

// Reads the store's file with its key, beside the store.
class RawStore {
public:
    explicit RawStore(const std::filesystem::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        const auto key = testsupport::PrimingStack::storeKey();
        sqlite3_key(db_, key.data(), static_cast<int>(key.size()));
    }
    ~RawStore() { sqlite3_close(db_); }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    // "<id>:<Name>" of every stored record, in key order.
    std::vector<std::string> records() const {
        std::vector<std::string> rows;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_,
                           "SELECT json_extract(data, '$.id') || ':' || json_extract(data, '$.fields.Name.value') "
                           "FROM dastrel_data WHERE key >= 'UiApi::RecordRepresentation:' "
                           "AND key < 'UiApi::RecordRepresentation;' ORDER BY key",
                           -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

// The record ids of the batch requests the worker made, each request "<id>,<id>,...".
std::vector<std::string> batchRequests(const testsupport::PlatformServer& server) {
    std::vector<std::string> batches;
    for (const auto& request : server.requests()) {
        if (request.path.starts_with(kBatchPrefix)) batches.push_back(request.path.substr(std::string(kBatchPrefix).size()));
    }
    return batches;
}

std::vector<std::string> storedIds(const std::vector<std::string>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.substr(0, row.find(':')));
    return ids;
}

// "<type>:<completed>/<total>:<status kind>" per object type.
std::vector<std::string> progressOf(const QuintarelPrimer& primer) {
    std::vector<std::string> lines;
    for (const auto& [type, entry] : primer.progressStatus()->objects.get()) {
        lines.push_back(type + ":" + std::to_string(entry->recordsCompleted.get()) + "/" +
                        std::to_string(entry->totalRecords.get()) + ":" +
                        std::to_string(static_cast<int>(entry->primingStatus.get().kind())));
    }
    return lines;
}

// "<id>:<name>" of the primed records of `type`, as a set.
std::set<std::string> namesOf(const QuintarelPrimer& primer, const std::string& type) {
    std::set<std::string> names;
    const auto records = primer.primedRecords()->records.get();
    if (auto found = records.find(type); found != records.end()) {
        for (const auto& record : found->second) names.insert(record.id + ":" + record.name);
    }
    return names;
}

std::set<std::string> expectedNames(const std::string& type, long last) {
    std::set<std::string> names;
    for (long index = 1; index <= last; ++index)
        names.insert(type + "-" + std::to_string(index) + ":" + type + " " + std::to_string(index));
    return names;
}

TEST(PrimingEndToEndTest, ASyncPrimesTheServersRecordsIntoTheEncryptedStoreAndTheNextSyncIsADelta) {
    testsupport::PrimingStack stack("PrimingEndToEnd.");
    stack.setRecordSet({{"Account", 120}, {"Contact", 30}}, 40);
    stack.boot();
    auto primer = stack.makePrimer();
    const auto completed = std::to_string(static_cast<int>(PrimingStatus::Kind::Completed));

    stack.sync(*primer);
    EXPECT_EQ(primer->primerStatus().kind(), PrimingStatus::Kind::Completed);
    EXPECT_EQ(progressOf(*primer), (std::vector<std::string>{"Account:120/120:" + completed, "Contact:30/30:" + completed}));
    EXPECT_EQ(namesOf(*primer, "Account"), expectedNames("Account", 120));
    EXPECT_EQ(namesOf(*primer, "Contact"), expectedNames("Contact", 30));
    EXPECT_EQ(batchRequests(stack.server()).size(), 4u) << "chunks of 50 in one request each";
    const auto stored = RawStore(stack.storeFile()).records();
    ASSERT_EQ(stored.size(), 150u);
    EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()).count("Account-7:Account 7"), 1u);

    // Five more accounts and one contact fewer: only the new accounts are primed; the dropped contact
    // leaves the primed records but stays in the store.
    stack.server().clearRequests();
    stack.setRecordSet({{"Account", 125}, {"Contact", 29}}, 40);
    stack.sync(*primer);
    EXPECT_EQ(primer->primerStatus().kind(), PrimingStatus::Kind::Completed);
    const auto batches = batchRequests(stack.server());
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], "Account-121,Account-122,Account-123,Account-124,Account-125");
    EXPECT_EQ(namesOf(*primer, "Account"), expectedNames("Account", 125));
    EXPECT_EQ(namesOf(*primer, "Contact"), expectedNames("Contact", 29));
    auto ids = storedIds(RawStore(stack.storeFile()).records());
    EXPECT_EQ(ids.size(), 155u);
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), "Contact-30"));
}

// Counts the time notices, which end every sync.
class SyncEnds : public PrimerListener {
public:
    void statusUpdated(const std::shared_ptr<PrimingProgressStatus>&) override {}
    void primedRecordsUpdated(const std::shared_ptr<PrimedRecords>&) override {}
    void lastUpdatedAt(const std::string&) override { ++count; }

    std::atomic<int> count{0};
};

// On a busy machine the object metadata can answer after the first chunks are primed: their names are
// looked up with the search layout all the same.
TEST(PrimingEndToEndTest, ChunksPrimedBeforeTheSearchLayoutArrivesAreNamedWithIt) {
    testsupport::PrimingStack stack("PrimingLateLayout.");
    stack.setRecordSet({{"Account", 120}}, 40);
    stack.boot();
    auto primer = stack.makePrimer();
    auto ends = std::make_shared<SyncEnds>();
    primer->addListener(ends);
    stack.server().holdRequests(kSearchLayoutPath);

    primer->performSync();
    testsupport::drainMainUntil([&] { return batchRequests(stack.server()).size() >= 2; },
                                testsupport::PrimingStack::kTimeout, "second chunk");
    stack.server().releaseHeldRequests();
    testsupport::drainMainUntil([&] { return ends->count > 0; }, testsupport::PrimingStack::kTimeout, "sync");

    EXPECT_EQ(primer->primerStatus().kind(), PrimingStatus::Kind::Completed);
    EXPECT_EQ(namesOf(*primer, "Account"), expectedNames("Account", 120));
}

// The secondary text (for accounts, the phone) of the primed record `id`, which the offline record lists
// and the offline search show; empty when it is not primed.
std::string subtitleOf(const QuintarelPrimer& primer, const std::string& type, const std::string& id) {
    const auto records = primer.primedRecords()->records.get();
    if (const auto found = records.find(type); found != records.end()) {
        for (const auto& record : found->second)
            if (record.id == id) return record.subtitle;
    }
    return {};
}

// Puts the records into the server's record table as the batch route answers them, so that they take
// edits.
void putEditableRecords(testsupport::PlatformServer& server, const std::vector<std::string>& ids) {
    for (const auto& id : ids) {
        testsupport::RecordedRequest request;
        request.method = "GET";
        request.path = kBatchPrefix + id;
        const auto answer = platform::foundation::parseJSON(server.answerDirectly(std::move(request)).body).value();
        server.putRecord(id, answer["results"][0]["result"].dump());
    }
}

// An edit the platform takes from another client.
void editOnServer(testsupport::PlatformServer& server, const std::string& id, const std::string& phone) {
    testsupport::RecordedRequest request;
    request.method = "PATCH";
    request.path = "/services/data/v58.0/ui-api/records/" + id;
    request.body = R"({"fields":{"Phone":")" + phone + R"("}})";
    ASSERT_EQ(server.answerDirectly(std::move(request)).status, 200);
}

// An edit made on the device, kept as a draft by the worker, and its upload by the worker's queue.
void editAndUpload(testsupport::PrimingStack& stack, const std::string& id, const std::string& phone) {
    using namespace std::chrono_literals;
    auto service = testsupport::awaitOnMain(
        testsupport::futureOf<std::shared_ptr<dastrel::DataServiceProtocol>>(
            [&](auto done) { stack.manager()->requestDataService([done](auto service, auto) { done(service); }); }),
        30s, "data service");
    auto updated = testsupport::futureOf<bool>([&](auto done) {
        service->invokeAdapter("updateRecord", R"({"recordId":")" + id + R"(","fields":{"Phone":")" + phone + R"("}})",
                               [done](dastrel::AdapterResult result) { done(result.isSuccess()); });
    });
    ASSERT_TRUE(testsupport::awaitOnMain(std::move(updated), 30s, "updateRecord"));
    auto queue = testsupport::awaitOnMain(testsupport::futureOf<std::shared_ptr<dastrel::DraftQueue>>([&](auto done) {
                                              stack.manager()->requestDraftQueue([done](auto queue, auto) { done(queue); });
                                          }),
                                          30s, "draft queue");
    ASSERT_TRUE(queue);
    auto uploaded = testsupport::futureOf<bool>([&](auto done) { queue->processNextAction([done](auto) { done(true); }); });
    testsupport::awaitOnMain(std::move(uploaded), 30s, "upload");
}

// The edit moves the record's stamp on the server, so the sync that the drained draft queue starts primes
// the record again: the notes that the offline lists and search read carry the new phone, and so does the
// next primer over the same cache, whose delta then primes nothing. A record edited on the server alone is
// primed again by the next delta sync.
TEST(PrimingEndToEndTest, AnEditUploadedOrMadeOnTheServerIsPrimedAgainByTheNextSync) {
    testsupport::PrimingStack stack("PrimingEdits.");
    stack.setRecordSet({{"Account", 3}}, 50);
    putEditableRecords(stack.server(), {"Account-2", "Account-3"});
    stack.boot();
    auto primer = stack.makePrimer();
    auto ends = std::make_shared<SyncEnds>();
    primer->addListener(ends);
    stack.sync(*primer);
    ASSERT_EQ(subtitleOf(*primer, "Account", "Account-2"), "(415) 555-0002");
    const int syncs = ends->count;

    stack.server().clearRequests();
    editAndUpload(stack, "Account-2", "(628) 555-0102");
    testsupport::drainMainUntil([&] { return ends->count > syncs; }, testsupport::PrimingStack::kTimeout,
                                "the sync after the upload");
    primer->primerStatus();
    EXPECT_EQ(batchRequests(stack.server()), (std::vector<std::string>{"Account-2"}));
    EXPECT_EQ(subtitleOf(*primer, "Account", "Account-2"), "(628) 555-0102");

    auto restarted = stack.makePrimer();
    restarted->primerStatus();  // answered once its configuration has restored the notes
    EXPECT_EQ(subtitleOf(*restarted, "Account", "Account-2"), "(628) 555-0102");
    stack.server().clearRequests();
    stack.sync(*restarted);
    EXPECT_TRUE(batchRequests(stack.server()).empty());

    editOnServer(stack.server(), "Account-3", "(628) 555-0103");
    stack.sync(*restarted);
    EXPECT_EQ(batchRequests(stack.server()), (std::vector<std::string>{"Account-3"}));
    EXPECT_EQ(subtitleOf(*restarted, "Account", "Account-3"), "(628) 555-0103");
    EXPECT_EQ(subtitleOf(*restarted, "Account", "Account-2"), "(628) 555-0102");
}

// The edges of the fixture worker's list query of every Account, which holds each field value six levels
// deeper than the record does; -1 when the answer does not read.
int listedAccounts(testsupport::PrimingStack& stack) {
    using namespace std::chrono_literals;
    auto service = testsupport::awaitOnMain(
        testsupport::futureOf<std::shared_ptr<dastrel::DataServiceProtocol>>(
            [&](auto done) { stack.manager()->requestDataService([done](auto service, auto) { done(service); }); }),
        30s, "data service");
    const std::string query = R"(query { uiapi { query { Account(first: 200, where: {IsDeleted: {eq: false}}) )"
                              R"(@category(name: "recordQuery") { edges { node { Id Name { value, displayValue } }}}}}})";
    auto listed = testsupport::futureOf<int>([&](auto done) {
        service->invokeAdapter("graphql", platform::foundation::JSON{{"query", query}}.dump(),
                               [done](dastrel::AdapterResult result) {
                                   if (result.isFailure()) return done(-1);
                                   done(static_cast<int>(result.value()["uiapi"]["query"]["Account"]["edges"].size()));
                               });
    });
    return testsupport::awaitOnMain(std::move(listed), 30s, "list query");
}

// The server takes an edit only when every answer that carries the record reads: after the deepest edit
// it takes, the sync primes every record of the type, the edited one with its new phone, and the worker's
// list of the type reads; a deeper edit is refused with a clear answer, and the sync primes the record as
// it was.
TEST(PrimingEndToEndTest, AnEditTheServerTakesIsReadBackByTheNextSync) {
    const struct {
        std::size_t depth;  // of the edited Name's value, in arrays
        int status;
        const char* phone;  // primed for the edited record
    } cases[] = {
        {247, 200, "(628) 555-0102"},
        {250, 400, "(415) 555-0002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        testsupport::PrimingStack stack("PrimingDeepEdit.");
        stack.setRecordSet({{"Account", 3}}, 50);
        putEditableRecords(stack.server(), {"Account-2"});
        testsupport::RecordedRequest request;
        request.method = "PATCH";
        request.path = "/services/data/v58.0/ui-api/records/Account-2";
        request.body = R"({"fields":{"Phone":"(628) 555-0102","Name":)" + testsupport::nestedJSON(c.depth, "[", "]", "1") + "}}";
        const auto answer = stack.server().answerDirectly(std::move(request));
        ASSERT_EQ(answer.status, c.status) << answer.body;
        if (c.status == 400) {
            EXPECT_EQ(platform::foundation::parseJSON(answer.body).value()[0]["errorCode"], "JSON_PARSER_ERROR");
        }
        stack.boot();
        auto primer = stack.makePrimer();
        stack.sync(*primer);
        EXPECT_EQ(primer->primerStatus().kind(), PrimingStatus::Kind::Completed);
        const auto completed = std::to_string(static_cast<int>(PrimingStatus::Kind::Completed));
        EXPECT_EQ(progressOf(*primer), (std::vector<std::string>{"Account:3/3:" + completed}));
        EXPECT_EQ(namesOf(*primer, "Account").size(), 3u);
        EXPECT_EQ(subtitleOf(*primer, "Account", "Account-2"), c.phone);
        EXPECT_EQ(listedAccounts(stack), 3);
    }
}

// The shared cache emptied by the host's reset (after the primer forgot what it primed, so that the next
// sync is a full one) or by the developer tools' "Clear caches" alone (the next sync is a delta that finds
// nothing changed): the sync after it stores the priming list and the notes again, and a primer made
// afterwards (the next start) restores the records from them.
TEST(PrimingEndToEndTest, TheSyncAfterTheCacheIsClearedStoresTheListAndTheNotesAgain) {
    testsupport::PrimingStack stack("PrimingCleared.");
    stack.setRecordSet({{"Account", 3}}, 50);
    stack.boot();
    const auto& cache = stack.platformAPI()->cache();
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "the host's reset" : "the cache cleared alone");
        auto primer = stack.makePrimer();
        stack.sync(*primer);
        ASSERT_TRUE(cache->load(PrimedRecordsStore::kCacheKey));

        if (reset) primer->clearInMemoryCaches();
        cache->clear();
        stack.sync(*primer);
        EXPECT_TRUE(cache->load(PackletDataService::cacheKey));
        EXPECT_TRUE(cache->load(PrimedRecordsStore::kCacheKey));
        auto restarted = stack.makePrimer();
        restarted->primerStatus();  // answered once its configuration has restored the notes
        EXPECT_EQ(namesOf(*restarted, "Account"), expectedNames("Account", 3));
    }
}

// The stack's cache is the host's: the primer's notes are kept as the program keeps them, the cryptor's
// marker and then the SDK encryptor's box of the entry's file name and text.
TEST(PrimingEndToEndTest, TheNotesAreKeptAsTheHostsCacheKeepsThem) {
    testsupport::PrimingStack stack("PrimingHostCache.");
    stack.setRecordSet({{"Account", 3}}, 50);
    stack.boot();
    auto primer = stack.makePrimer();
    stack.sync(*primer);
    const auto cache =
        std::dynamic_pointer_cast<outside::tessalineimplementation::FileCacheProvider>(stack.platformAPI()->cache());
    ASSERT_TRUE(cache);
    cache->flush();
    const auto notes = cache->load(PrimedRecordsStore::kCacheKey);
    ASSERT_TRUE(notes);
    const auto file = cache->fileFor(PrimedRecordsStore::kCacheKey);
    const auto contents = platform::security::readPrivateFile(file);
    ASSERT_TRUE(contents);
    constexpr std::string_view marker = "FCPC1:";
    ASSERT_TRUE(contents->starts_with(marker));
    EXPECT_EQ(bastrove::PlatformEncryption().decrypt(std::string_view(*contents).substr(marker.size())),
              file.filename().string() + *notes);
}

// A cache over another that notes, at each save of the primer's notes, how many notes the text holds and
// how often the record store's write-ahead log had been flushed to the disk by then.
class NotesSaves : public tessaline::Cache {
public:
    struct Save {
        std::size_t notes = 0;
        std::size_t logFlushes = 0;
    };

    NotesSaves(std::shared_ptr<tessaline::Cache> cache, std::filesystem::path writeAheadLog)
        : cache_(std::move(cache)), writeAheadLog_(std::move(writeAheadLog)) {}

    bool save(const platform::foundation::Data& data, const std::string& key) override {
        if (key == PrimedRecordsStore::kCacheKey) {
            Save save{0, testsupport::fileflushes::count(writeAheadLog_)};
            const auto text = platform::foundation::JSON::parse(data);
            for (const auto& notes : text.at("records")) save.notes += notes.size();
            std::lock_guard lock(mutex_);
            saves_.push_back(save);
        }
        return cache_->save(data, key);
    }
    std::optional<platform::foundation::Data> load(const std::string& key) override { return cache_->load(key); }
    bool remove(const std::string& key) override { return cache_->remove(key); }
    void clear() override { cache_->clear(); }

    std::vector<Save> saves() const {
        std::lock_guard lock(mutex_);
        return saves_;
    }

private:
    const std::shared_ptr<tessaline::Cache> cache_;
    const std::filesystem::path writeAheadLog_;
    mutable std::mutex mutex_;
    std::vector<Save> saves_;
};

// The notes never reach the cache before the records they name are on the disk: each chunk of 50 is one
// transaction of the record store, and every save of the notes comes after at least as many flushes of
// the store's write-ahead log as the chunks it names. A power loss then cannot leave notes (the offline
// list, the basis of the next delta) of records the store lost.
TEST(PrimingEndToEndTest, TheNotesAreSavedOnlyAfterTheRecordsTheyNameAreOnTheDisk) {
    testsupport::PrimingStack stack("PrimingDurability.");
    stack.setRecordSet({{"Account", 120}, {"Contact", 30}}, 40);
    stack.boot();
    const auto& api = *stack.platformAPI();
    auto cache = std::make_shared<NotesSaves>(api.cache(), stack.storeFile().string() + "-wal");
    auto primer = QuintarelPrimer::make();
    primer->configure(std::make_shared<tessaline::PlatformAPI>(api.user(), api.navigation(), api.network(), cache,
                                                               api.instrumentation(), api.eventing(), api.logger(),
                                                               api.serviceProvider()));
    testsupport::fileflushes::reset();
    stack.sync(*primer);

    const auto saves = cache->saves();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back().notes, 150u);
    for (const auto& save : saves) {
        const auto chunks = (save.notes + 49) / 50;
        EXPECT_GE(save.logFlushes, chunks) << "a save of " << save.notes << " notes";
    }
}

}  // namespace
}  // namespace quintarel
