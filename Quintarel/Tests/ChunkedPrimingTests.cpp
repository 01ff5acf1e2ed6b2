/*
 * Runs ChunkedPriming against recording doubles and checks how it cuts records into chunks of 50,
 * overlaps priming with naming, and reports success or failure. The helper prime builds the
 * records, progress entries and services, starts the pass on a serial queue and blocks until it
 * ends, so the tests inspect a finished PrimingRun. Expected ids come from calling
 * generatedRecords again, which works because it gives the same ids for the same type and count.
 */
#include "Quintarel/Classes/Presentation/Download/ChunkedPriming.h"
#include "Quintarel/Tests/QuintarelTestSupport.h"
#include "Quintarel/Tests/RecordingDestinationPrimer.h"

#include "Outside/Observability/SchemaData.h"
#include "Platform/Foundation/JSON.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "Skelmira/QuillomarData.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <future>

namespace quintarel {
namespace {

using platform::foundation::Date;
using testsupport::InMemoryCache;
using testsupport::RecordingInstrumentation;
using testsupport::RecordingLogger;

// Ids count from 1, as in "Account-1", and each record is dated one second after the one before
// it. A count of 0 gives an empty list.
std::vector<PrimingRecord> generatedRecords(const std::string& type, int count) {
    std::vector<PrimingRecord> records;
    for (int i = 1; i <= count; ++i) {
        records.push_back(std::make_shared<PrimingRecordRepresentation>(
            type + "-" + std::to_string(i), Date::fromSecondsSince1970(1'700'000'000.0 + i), "", "", false));
    }
    return records;
}

// Takes the half-open range from `from` to `to`, cut at the end of the list: with 51 records, 50
// to 100 gives the single id of the last one. Callers can therefore ask for a full chunk without
// working out the size of the last.
std::vector<std::string> ids(const std::vector<PrimingRecord>& records, std::size_t from, std::size_t to) {
    std::vector<std::string> result;
    for (std::size_t i = from; i < to && i < records.size(); ++i) result.push_back(records[i]->id());
    return result;
}

// Everything a pass touches, kept alive for the checks after it. The identifiers, records, cache,
// logger, instrumentation and clock start fresh for each run, so cases do not affect one another.
struct PrimingRun {
    std::shared_ptr<testing::RecordingDestinationPrimer> primer;
    std::shared_ptr<testing::RecordingNameLookup> names;
    std::shared_ptr<PrimingProgressStatus> progress;
    std::shared_ptr<PrimedIdentifiers> primedIds = std::make_shared<PrimedIdentifiers>();
    std::shared_ptr<PrimedRecords> primedRecords = std::make_shared<PrimedRecords>(PrimedRecords::Records{});
    std::shared_ptr<InMemoryCache> cache = std::make_shared<InMemoryCache>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingInstrumentation> instrumentation = std::make_shared<RecordingInstrumentation>();
    std::shared_ptr<platform::foundation::ManualClock> clock = std::make_shared<platform::foundation::ManualClock>();
    std::vector<PrimingStatus> statuses;  // the entry's status at every progress notice
};

// Primes `types` (type to record count; a progress entry for each) with the primer failing request
// `failPrimeOn` and the lookup failing call `failNameOn` (0: never), and waits for the pass.
std::unique_ptr<PrimingRun> prime(const std::map<std::string, int>& types, int failPrimeOn, int failNameOn,
                                  std::optional<std::string> transactionID = "tx-1") {
    auto run = std::make_unique<PrimingRun>();
    run->primer = std::make_shared<testing::RecordingDestinationPrimer>(failPrimeOn);
    // The lookup gets the primer too, so that a naming call can note how many priming requests had
    // started by then; the overlap check relies on that number.
    run->names = std::make_shared<testing::RecordingNameLookup>(run->primer, failNameOn);
    PrimingProgressStatus::Objects objects;
    PackletModel::PrimingRecords primingRecords;
    for (const auto& [type, count] : types) {
        objects[type] = std::make_shared<PrimingCategoryProgressStatus>(type, 0, count, std::nullopt, std::nullopt,
                                                                        PrimingStatus::neverPrimed());
        // All records of a type sit in a single group, so the chunks are cut from one list.
        primingRecords[type]["group"] = generatedRecords(type, count);
    }
    run->progress = std::make_shared<PrimingProgressStatus>(objects);
    auto registry = std::make_shared<testsupport::ServiceRegistry>();
    auto api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        nullptr, nullptr, run->cache, run->instrumentation, nullptr, run->logger, registry);
    // The service needs the API and the API needs the registry, so the registration can only come
    // after both exist.
    registry->add(skelmira::O11yCustomSchemaService::serviceIdentifier(),
                  std::make_shared<skelmira::O11yCustomSchemaService>(api));
    auto aggregator = std::make_shared<almsbury::DestinationPrimerAggregatorService>();
    aggregator->add(run->primer);
    auto queue = platform::dispatch::DispatchQueue::makeSerial("ChunkedPrimingTests");
    // The notice callback keeps a plain pointer, since the unique_ptr itself is returned to the
    // test. The object stays at the same heap address when ownership moves.
    auto* raw = run.get();
    auto saver =
        PrimedRecordsSaver::make(std::make_shared<PrimedRecordsStore>(run->cache, run->clock), run->primedRecords);
    ChunkedPriming::Context context{queue,
                                    api,
                                    aggregator,
                                    run->names,
                                    run->progress,
                                    run->primedIds,
                                    run->primedRecords,
                                    saver,
                                    run->clock,
                                    [raw] {
                                        // Each notice appends one status per type, so with several
                                        // types the statuses of one notice stand next to each
                                        // other in map order.
                                        for (const auto& [type, entry] : raw->progress->objects.get())
                                            raw->statuses.push_back(entry->primingStatus.get());
                                    },
                                    [] {}};
    std::promise<void> done;
    // The pass starts on the same serial queue that its context carries. The block captures locals
    // by reference, which holds only because this function waits below before it returns.
    queue->async([&] {
        ChunkedPriming::run(context, primingRecords, transactionID, [&done] { done.set_value(); });
    });
    done.get_future().wait();
    // Drains the queue after the completion has fired: the block that started the pass, and
    // anything else already queued, finishes before the captured locals go away and the test reads
    // the results.
    queue->sync([] {});
    return run;
}

// Each row gives the record count, which request or naming call fails, and what must be seen
// afterwards. With 120 records the chunks are 50, 50 and 20. If priming 3 fails, two chunks are
// named and 100 records count. If naming 1 fails, priming 2 has already been requested beside it,
// so two requests are seen but only 50 records count. If naming 3 fails, all 120 count, yet the
// type still ends in error.
TEST(ChunkedPrimingTest, ChunksOneAfterAnotherWithOnlyThePreviousNamingBeside) {
    struct Case {
        const char* name;
        int records;
        int failPrimeOn;
        int failNameOn;
        std::size_t primed;                    // priming requests made
        std::vector<std::size_t> namedChunks;  // chunk sizes asked of the lookup, in order
        std::int64_t recordsCompleted;
        std::int64_t counted;  // in the log line and the event
        bool success;
    };
    const std::vector<Case> cases = {
        {"empty", 0, 0, 0, 0, {}, 0, 0, true},
        {"one chunk", 50, 0, 0, 1, {50}, 50, 50, true},
        {"fifty-one", 51, 0, 0, 2, {50, 1}, 51, 51, true},
        {"three chunks", 120, 0, 0, 3, {50, 50, 20}, 120, 120, true},
        {"aggregator fails on chunk 3", 120, 3, 0, 3, {50, 50}, 100, 100, false},
        {"aggregator fails on chunk 1", 120, 1, 0, 1, {}, 0, 0, false},
        {"naming of chunk 1 fails", 120, 0, 1, 2, {50}, 50, 50, false},
        {"naming of the last chunk fails", 120, 0, 3, 3, {50, 50, 20}, 120, 120, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = prime({{"Account", c.records}}, c.failPrimeOn, c.failNameOn);
        const auto records = generatedRecords("Account", c.records);
        const auto requests = run->primer->requests();
        // Compares the number of requests first, so a missing or extra chunk stops the case before
        // the contents are looked at.
        ASSERT_EQ(requests.size(), c.primed);
        for (std::size_t k = 0; k < requests.size(); ++k) EXPECT_EQ(requests[k], ids(records, 50 * k, 50 * k + 50));
        // Priming requests must never overlap each other; without records there is no request at
        // all and the maximum stays 0.
        EXPECT_EQ(run->primer->maxInFlight(), c.primed ? 1 : 0);
        const auto calls = run->names->calls();
        // Must be an ASSERT, because the loop below indexes namedChunks by the call number.
        ASSERT_EQ(calls.size(), c.namedChunks.size());
        for (std::size_t k = 0; k < calls.size(); ++k) {
            EXPECT_EQ(calls[k].ids.size(), c.namedChunks[k]);
            EXPECT_EQ(calls[k].ids, ids(records, 50 * k, 50 * k + 50));
            // Chunk k is named after its priming, at the latest beside the priming of chunk k+1.
            EXPECT_GE(calls[k].primesStarted, k + 1);
            // For the first call k is 0, so one or two primings may have started; a third would
            // mean that priming ran ahead of naming by more than one chunk.
            EXPECT_LE(calls[k].primesStarted, k + 2);
        }
        const auto entry = run->progress->objects.get().at("Account");
        EXPECT_EQ(entry->recordsCompleted.get(), c.recordsCompleted);
        EXPECT_EQ(entry->primingStatus.get().kind(),
                  c.success ? PrimingStatus::Kind::Completed : PrimingStatus::Kind::Error);
        EXPECT_EQ(entry->error.get().has_value(), !c.success);
        // The first notice must come before the type's status changes, even for a type without
        // records.
        EXPECT_EQ(run->statuses.front().kind(), PrimingStatus::Kind::NeverPrimed);
        // The pass leaves the overall status in progress, whether its type completed or failed.
        EXPECT_EQ(run->progress->overallStatus.get(), PrimingStatus::inProgress());
        // This must be the last message logged. When priming 3 of 120 records fails, it reads
        // "PackletObjectPriming Account 120 100 transactionID = tx-1".
        EXPECT_EQ(run->logger->messages().back(), "PackletObjectPriming Account " + std::to_string(c.records) + " " +
                                                      std::to_string(c.counted) + " transactionID = tx-1");
        const auto events = run->instrumentation->eventsInTransaction();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first.name, "PackletObjectPriming");
        EXPECT_EQ(events[0].second, "tx-1");
        const auto message = events[0].first.attributes->at(skelmira::QuillomarData);
        EXPECT_EQ(message["totalRecords"], c.records);
        EXPECT_EQ(message["successRecordsCount"], c.counted);
        EXPECT_EQ(message["objectsList"], platform::foundation::JSON::array({"Account"}));
        EXPECT_EQ(message["isSuccess"], c.success);
        // Identifiers of every named chunk, display records of each answered id.
        std::size_t namedRecords = 0;
        // failNameOn counts from 1 and k from 0. A failed naming call adds no identifiers although
        // its chunk may count as completed: when naming 3 of 120 records fails, 100 identifiers
        // are expected beside 120 completed records. A failNameOn of 0 matches no call.
        for (std::size_t k = 0; k < calls.size(); ++k)
            if (static_cast<int>(k + 1) != c.failNameOn) namedRecords += calls[k].ids.size();
        EXPECT_EQ(run->primedIds->records["Account"].size(), namedRecords);
    }
}

// Capitals sort before small letters by code point, which gives "Account", "Contact", "account".
// The failing first request therefore belongs to "Account", and the two types after it must still
// complete.
TEST(ChunkedPrimingTest, TypesInCodePointOrderAndAFailingTypeDoesNotStopTheNext) {
    const auto run = prime({{"account", 2}, {"Contact", 2}, {"Account", 2}}, 1, 0, std::nullopt);
    const auto requests = run->primer->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], (std::vector<std::string>{"Account-1", "Account-2"}));
    EXPECT_EQ(requests[1], (std::vector<std::string>{"Contact-1", "Contact-2"}));
    EXPECT_EQ(requests[2], (std::vector<std::string>{"account-1", "account-2"}));
    const auto objects = run->progress->objects.get();
    EXPECT_EQ(objects.at("Account")->primingStatus.get().kind(), PrimingStatus::Kind::Error);
    EXPECT_EQ(objects.at("Contact")->primingStatus.get().kind(), PrimingStatus::Kind::Completed);
    EXPECT_EQ(objects.at("account")->primingStatus.get().kind(), PrimingStatus::Kind::Completed);
    // A pass without a transaction id writes "nil" in its place.
    EXPECT_TRUE(run->logger->contains("PackletObjectPriming Contact 2 2 transactionID = nil", tessaline::LogLevel::debug));
}

// Reads the cached blob back through PrimedRecords::decode. The 120 records span three chunks, so
// a blob holding only one chunk's records would show 50 or 20 here.
TEST(ChunkedPrimingTest, StoresEveryNamedRecordAfterTheTypesLastChunk) {
    const auto run = prime({{"Account", 120}}, 0, 0);
    const auto stored = run->cache->load("Quintarel.PrimedRecords");
    ASSERT_TRUE(stored);
    const auto decoded = PrimedRecords::decode(platform::foundation::JSON::parse(*stored));
    EXPECT_EQ(decoded->records.get().at("Account").size(), 120u);
}

}  // namespace
}  // namespace quintarel
