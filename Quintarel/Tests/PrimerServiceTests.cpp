#include "Quintarel/Classes/Presentation/Download/PrimedRecordsStore.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Quintarel/Tests/QuintarelTestSupport.h"
#include "Quintarel/Tests/RecordingDestinationPrimer.h"
#include "Quintarel/Tests/WorkerServicesDouble.h"

#include "Almsbury/AggregatorService/DestinationPrimerAggregatorService.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/FileCacheProvider.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Dispatch/Tests/Signal.h"
#include "Platform/Dispatch/WriterThread.h"
#include "Platform/Foundation/ISO8601.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Security/AESGCM.h"
#include "Platform/Security/AESGCMSealer.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <span>
#include <string_view>
#include <thread>
#include <tuple>

namespace quintarel {
namespace {

// Counts the time notices, which end every sync, and keeps the overall statuses and ends in order
// ("end" for a time notice; a status repeated in a row counts once).
class SyncEndListener : public PrimerListener {
public:
    void statusUpdated(const std::shared_ptr<PrimingProgressStatus>& status) override {
        const auto kind = status->overallStatus.get().kind();
        const char* name = kind == PrimingStatus::Kind::InProgress  ? "InProgress"
                           : kind == PrimingStatus::Kind::Completed ? "Completed"
                           : kind == PrimingStatus::Kind::Error     ? "Error"
                                                                    : "NeverPrimed";
        std::lock_guard lock(mutex_);
        if (events_.empty() || events_.back() != name) events_.push_back(name);
    }
    void primedRecordsUpdated(const std::shared_ptr<PrimedRecords>&) override {}
    void lastUpdatedAt(const std::string& text) override {
        std::lock_guard lock(mutex_);
        texts_.push_back(text);
        events_.push_back("end");
        changed_.notify_all();
    }
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return texts_.size() >= count; });
        return texts_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
    std::vector<std::string> events_;
};

TEST(PrimerServiceTest, SyncsAskedBeforeConfigurationRunAfterItAndAFailedSyncStoresNoTime) {
    auto primer = QuintarelPrimer::make();
    auto listener = std::make_shared<SyncEndListener>();
    primer->addListener(listener);
    primer->performSync();
    primer->performSync();
    auto cache = std::make_shared<testsupport::InMemoryCache>();
    auto logger = std::make_shared<testsupport::RecordingLogger>();
    primer->configure(testing::makePlatformAPI(cache, logger));  // no network: every sync fails
    // Each says that it failed and why, never "Last synced" with an earlier time.
    EXPECT_THAT(listener->waitFor(2),
                ::testing::Each(::testing::AllOf(
                    ::testing::StartsWith("Sync failed "),
                    ::testing::EndsWith(": The operation couldn't be completed. (QuintarelError.unknown)"))));
    EXPECT_EQ(primer->primerStatus(),
              PrimingStatus::error(QuintarelError::other(platform::foundation::makeError(QuintarelError::unknown()))));
    EXPECT_FALSE(cache->load("offline.lastsync"));
    EXPECT_TRUE(logger->contains("No network API available", tessaline::LogLevel::error));
}

// Runs a round of the process's drains while a writer holds a job that waits for a drain registered
// after every other: whether the job saw that drain run. Only a round that waits for the writers after
// all its drains, never inside one, sees it.
bool aRoundWaitsForTheWritersAfterEveryDrain() {
    platform::dispatch::WriterThread writer;
    auto lastDrainRan = std::make_shared<platform::dispatch::test::Signal>();
    auto sawIt = std::make_shared<std::atomic<bool>>(false);
    writer.post([lastDrainRan, sawIt] { *sawIt = lastDrainRan->wait(); });
    const auto last = platform::dispatch::drainAtProcessExit([lastDrainRan] { lastDrainRan->raise(); });
    platform::dispatch::runDrains();
    return *sawIt;
}

// A configured primer adds its saver's drain to the process's rounds; the drain leaves the wait for the
// writers to the round, and goes with the primer.
TEST(PrimerServiceTest, APrimersDrainWaitsForNoWriterAndGoesWithThePrimer) {
    auto primer = QuintarelPrimer::make();
    auto listener = std::make_shared<SyncEndListener>();
    primer->addListener(listener);
    primer->configure(testing::makePlatformAPI(std::make_shared<testsupport::InMemoryCache>(),
                                               std::make_shared<testsupport::RecordingLogger>()));
    primer->performSync();
    listener->waitFor(1);  // configured: its saver's drain is registered
    EXPECT_TRUE(aRoundWaitsForTheWritersAfterEveryDrain()) << "with the primer";
    const std::weak_ptr<QuintarelPrimer> gone = primer;
    primer.reset();
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!gone.expired() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    ASSERT_TRUE(gone.expired()) << "its queue let it go";
    // A drain left behind by the primer would run on its destroyed saver, or wait for the writers.
    EXPECT_TRUE(aRoundWaitsForTheWritersAfterEveryDrain()) << "once the primer is gone";
}

using platform::foundation::JSON;

constexpr const char* kFirstPage = "/services/data/v56.0/connect/packlet/priming-records";

// A primer over the local platform server: the priming list and the record names ("getRecords" answered
// by the server's batch route) come from it; a recording destination primer primes; the cache outlives
// the primers of one test.
class PrimerSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        testsupport::signInToServer(server, accounts, "priming-token", "005P", "00DP");
        cache->setSaveFailure([this](const std::string& key) {
            if (key == PrimedRecordsStore::kCacheKey) ++recordSaves;
            if (key == "packletItems") ++listSaves;
            return false;
        });
    }
    void TearDown() override {
        server.stop();
        testsupport::clearServerTrust();
    }

    // Sends a test request to the server and returns the answer's JSON.
    JSON send(const std::string& method, const std::string& path, const std::string& body = "") {
        platform::foundation::URLRequest request(platform::foundation::URL::fromString(server.url(path)).value());
        request.setHTTPMethod(method);
        if (!body.empty()) {
            request.setHTTPBody(body);
            request.setValue("application/json", "Content-Type");
        }
        std::promise<std::optional<platform::foundation::Data>> answer;
        network->sendRequest(tessaline::NetRequest(request),
                             [&answer](auto data, auto error, auto) { answer.set_value(error ? std::nullopt : data); });
        const auto data = answer.get_future().get();
        EXPECT_TRUE(data) << method << " " << path;
        return data ? JSON::parse(*data) : JSON();
    }
    void serve(const std::string& types) { send("PUT", "/test/priming/records", R"({"types":)" + types + "}"); }

    // "getRecords" through the server's batch route; the clock moves on by `namingSeconds` first.
    void answerNames(const std::string& config, dastrel::AdapterCallback callback) {
        clock->advanceSeconds(namingSeconds);
        const auto configuration = JSON::parse(config);
        std::string ids;
        for (const auto& id : configuration.at("records").at(0).at("recordIds"))
            ids += (ids.empty() ? "" : ",") + id.get<std::string>();
        platform::foundation::URLRequest request(
            platform::foundation::URL::fromString(server.url("/services/data/v58.0/ui-api/records/batch/" + ids))
                .value());
        network->sendRequest(tessaline::NetRequest(request), [callback](auto data, auto error, auto) {
            if (error || !data) {
                return callback(dastrel::AdapterResult::failure(
                    error ? error : platform::foundation::makeError(platform::foundation::GenericError("no body"))));
            }
            callback(dastrel::AdapterResult::success(JSON::parse(*data)));
        });
    }

    // A configured primer with its end listener; without `aggregator` no destination primer is registered.
    std::pair<std::shared_ptr<QuintarelPrimer>, std::shared_ptr<SyncEndListener>> makePrimer(bool aggregator = true) {
        auto registry = std::make_shared<testsupport::ServiceRegistry>();
        auto api = std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt,
                            std::nullopt),
            nullptr, network, primerCache ? primerCache : cache, instrumentation, nullptr, logger, registry);
        registry->add(skelmira::O11yCustomSchemaService::serviceIdentifier(),
                      std::make_shared<skelmira::O11yCustomSchemaService>(api));
        if (aggregator) {
            auto service = std::make_shared<almsbury::DestinationPrimerAggregatorService>();
            service->add(destinationPrimer);
            registry->add(almsbury::DestinationPrimerAggregatorService::serviceIdentifier(), service);
        }
        auto dataService = std::make_shared<testing::ScriptedRecordsDataService>(
            [this](const std::string& config, dastrel::AdapterCallback callback) {
                answerNames(config, std::move(callback));
            });
        registry->add(tessaline::ServiceIdentifier("GallowinManager", 1),
                      std::make_shared<testsupport::WorkerServicesManager>(dataService, draftManager));
        auto primer = QuintarelPrimer::make(clock, platform::foundation::TimeZone::utc());
        auto listener = std::make_shared<SyncEndListener>();
        primer->addListener(listener);
        primer->configure(api);
        primer->primerStatus();  // answered on the primer's queue once the configuration has run
        return {primer, listener};
    }

    // Runs one more sync and waits for its end (the `count`-th of the listener) and for the rest of its
    // last step on the primer's queue.
    static void syncAndWait(QuintarelPrimer& primer, SyncEndListener& listener, std::size_t count) {
        primer.performSync();
        listener.waitFor(count);
        primer.primerStatus();
    }

    std::vector<std::vector<std::string>> primedSince(std::size_t request) const {
        const auto all = destinationPrimer->requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(request), all.end()};
    }

    static std::set<std::string> recordIds(const PrimedRecords& records, const std::string& type) {
        const auto all = records.records.get();
        std::set<std::string> ids;
        for (const auto& record : all.at(type)) ids.insert(record.id);
        return ids;
    }

    // The stamps the identifiers of `id` carry, in their order.
    static std::vector<std::string> stampsOf(const PrimedIdentifiers& ids, const std::string& type,
                                             const std::string& id) {
        std::vector<std::string> stamps;
        for (const auto& identifier : ids.records.at(type))
            if (identifier.id == id)
                stamps.push_back(platform::foundation::iso8601InternetDateTime(identifier.sysModStamp));
        return stamps;
    }

    // Every type's identifiers as (type, id, stamp), whatever their order.
    static std::set<std::tuple<std::string, std::string, std::string>> identifierSet(const PrimedIdentifiers& ids) {
        std::set<std::tuple<std::string, std::string, std::string>> all;
        for (const auto& [type, list] : ids.records)
            for (const auto& identifier : list)
                all.emplace(type, identifier.id, platform::foundation::iso8601InternetDateTime(identifier.sysModStamp));
        return all;
    }

    // The schema messages of the stopped "PackletSync" transactions, in order.
    std::vector<JSON> syncMessages() const {
        std::vector<JSON> messages;
        for (const auto& [id, event] : instrumentation->stoppedWithEvent())
            if (event && event->name == "PackletSync") messages.push_back(event->attributes->at("schemaData"));
        return messages;
    }

    testsupport::PlatformServer server;
    outside::quorvanesdk::QVUserAccountManager accounts;
    outside::quorvanesdk::QVRestAPI restAPI{accounts};
    std::shared_ptr<tessaline::Network> network =
        std::make_shared<outside::tessalineimplementation::NetworkProvider>(restAPI);
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    std::shared_ptr<tessaline::Cache> primerCache;  // the primers' cache in place of `cache` when set
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<platform::foundation::ManualClock> clock = std::make_shared<platform::foundation::ManualClock>();
    std::shared_ptr<testing::RecordingDestinationPrimer> destinationPrimer =
        std::make_shared<testing::RecordingDestinationPrimer>();
    std::shared_ptr<testing::ReportingDraftManager> draftManager = std::make_shared<testing::ReportingDraftManager>();
    std::atomic<int> recordSaves{0};
    std::atomic<int> listSaves{0};  // of the priming list
    double namingSeconds = 0;
};

TEST_F(PrimerSyncTest, DeltaSyncPrimesOnlyNewAndChangedRecordsAndForgetsRemovedOnes) {
    serve(R"({"Account":60,"Contact":2})");
    auto [primer, listener] = makePrimer();
    syncAndWait(*primer, *listener, 1);
    ASSERT_EQ(destinationPrimer->requests().size(), 3u);  // Account 50 + 10, Contact 2
    const auto touched = send("POST", "/test/priming/records/Account-2/touch");
    send("DELETE", "/test/priming/records/Account-5");
    const auto added = send("POST", "/test/priming/types/Account/records");
    EXPECT_EQ(added, (JSON{{"id", "Account-61"}}));
    const auto oldStamps = stampsOf(*primer->primedIds(), "Account", "Account-2");

    syncAndWait(*primer, *listener, 2);
    EXPECT_EQ(primedSince(3), (std::vector<std::vector<std::string>>{{"Account-61", "Account-2"}}));
    const auto ids = recordIds(*primer->primedRecords(), "Account");
    EXPECT_EQ(ids.size(), 60u);
    EXPECT_TRUE(ids.contains("Account-61"));
    EXPECT_FALSE(ids.contains("Account-5"));
    EXPECT_EQ(recordIds(*primer->primedRecords(), "Contact"), (std::set<std::string>{"Contact-1", "Contact-2"}));
    const auto stored = PrimedRecordsStore(cache, clock).restore();
    ASSERT_TRUE(stored);
    EXPECT_EQ(PrimedRecords(*stored), *primer->primedRecords());
    const auto newStamps = stampsOf(*primer->primedIds(), "Account", "Account-2");
    ASSERT_EQ(newStamps.size(), 2u);  // the new stamp first, then the old one it replaced
    EXPECT_EQ(newStamps[1], oldStamps.at(0));
    EXPECT_EQ(newStamps[0], "2024-03-06T10:15:32.000Z");
    EXPECT_TRUE(stampsOf(*primer->primedIds(), "Account", "Account-5").empty());
    EXPECT_EQ(primer->progressStatus()->objects.get().at("Account")->totalRecords.get(), 60);
    const auto messages = syncMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].dump().find("\"isFullSync\":true"), std::string::npos) << messages[0].dump();
    EXPECT_NE(messages[1].dump().find("\"isFullSync\":false"), std::string::npos) << messages[1].dump();
}

TEST_F(PrimerSyncTest, OnlyASuccessfulSyncStoresItsTime) {
    struct Case {
        const char* name;
        const char* mode;
        bool aggregator;
        bool fails;
        std::optional<QuintarelError::Kind> wrapped;  // the kind of the wrapped error when it is ours
    };
    const std::vector<Case> cases = {
        {"success", "normal", true, false, std::nullopt},
        {"a later page fails", "failingPage", true, true, std::nullopt},
        {"no destination primer registered", "normal", false, true, QuintarelError::Kind::noPrimer},
    };
    for (const auto& c : cases) {
        cache->clear();
        instrumentation = std::make_shared<testsupport::RecordingInstrumentation>();
        send("PUT", std::string("/test/priming/mode/") + c.mode);
        send("PUT", "/test/priming/records", R"({"types":{"Account":3,"Lead":2},"pageSize":2})");
        auto [primer, listener] = makePrimer(c.aggregator);
        syncAndWait(*primer, *listener, 1);
        const auto status = primer->primerStatus();
        ASSERT_EQ(status.kind(), c.fails ? PrimingStatus::Kind::Error : PrimingStatus::Kind::Completed) << c.name;
        if (c.fails) {
            EXPECT_EQ(status.errorValue()->kind(), QuintarelError::Kind::other) << c.name;
            const auto* wrapped = dynamic_cast<const QuintarelError*>(status.errorValue()->wrapped().get());
            EXPECT_EQ(wrapped ? std::optional(wrapped->kind()) : std::nullopt, c.wrapped) << c.name;
        }
        EXPECT_EQ(cache->entries().contains("offline.lastsync"), !c.fails) << c.name;
        const auto messages = syncMessages();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].dump().find("\"isSuccess\":true") != std::string::npos, !c.fails)
            << c.name << messages[0].dump();
    }
}

TEST_F(PrimerSyncTest, ANewPrimerOverTheSameCacheRestoresItsStateAndSyncsADelta) {
    serve(R"({"Account":3,"Contact":2})");
    auto [first, firstEnds] = makePrimer();
    syncAndWait(*first, *firstEnds, 1);
    const auto primed = destinationPrimer->requests().size();

    auto [second, secondEnds] = makePrimer();
    EXPECT_EQ(second->primerStatus(), first->primerStatus());
    EXPECT_EQ(*second->primedRecords(), *first->primedRecords());
    EXPECT_EQ(*second->progressStatus(), *first->progressStatus());
    EXPECT_EQ(identifierSet(*second->primedIds()), identifierSet(*first->primedIds()));

    syncAndWait(*second, *secondEnds, 1);
    EXPECT_EQ(destinationPrimer->requests().size(), primed);  // nothing changed: nothing primed again
    EXPECT_NE(syncMessages().back().dump().find("\"isFullSync\":false"), std::string::npos);
}

// The second sync of a start-up runs right after the first (the draft queue reports itself stopped and
// empty): a delta that finds nothing new or changed primes nothing, asks for no record and writes the
// primed records and the priming list no more, since the cache holds both; nor does a new primer over the
// same cache.
TEST_F(PrimerSyncTest, ADeltaSyncThatFindsNothingChangedDoesNoStoreWork) {
    serve(R"({"Account":60,"Contact":2})");
    auto [primer, ends] = makePrimer();
    syncAndWait(*primer, *ends, 1);
    ASSERT_GT(recordSaves, 0);
    const auto primed = destinationPrimer->requests().size();

    struct Case {
        const char* what;
        bool newPrimer;
        std::pair<int, int> saves;  // of the primed records, of the list
    };
    const Case cases[] = {{"the delta right after", false, {0, 0}}, {"a new primer's first sync", true, {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newPrimer) std::tie(primer, ends) = makePrimer();
        recordSaves = 0;
        listSaves = 0;
        server.clearRequests();
        const auto before = ends->waitFor(0).size();
        syncAndWait(*primer, *ends, before + 1);
        EXPECT_EQ(primer->primerStatus().kind(), PrimingStatus::Kind::Completed);
        EXPECT_NE(syncMessages().back().dump().find("\"isFullSync\":false"), std::string::npos);
        EXPECT_EQ(std::make_pair(recordSaves.load(), listSaves.load()), c.saves);
        EXPECT_EQ(destinationPrimer->requests().size(), primed);
        EXPECT_EQ(server.requests().size(), server.requests(kFirstPage).size()) << "only the list's pages";
    }
}

TEST_F(PrimerSyncTest, ADrainedDraftQueueStartsASync) {
    using State = dastrel::DraftQueueState;
    using Operation = dastrel::DraftQueueItemOperationType;
    struct Case {
        State state;
        bool itemsLeft;
        Operation operation;
        bool syncs;
    };
    const std::vector<Case> cases = {
        {State::stopped, false, Operation::QueueStopped, true},
        {State::started, false, Operation::ItemCompleted, true},
        {State::started, false, Operation::ItemDeleted, false},
        {State::stopped, true, Operation::QueueStopped, false},
        {State::started, true, Operation::ItemCompleted, false},
    };
    serve(R"({"Account":1})");
    auto [primer, ends] = makePrimer();
    std::size_t syncs = 0;
    for (const auto& c : cases) {
        dastrel::DraftManagerState state{c.state, {}};
        if (c.itemsLeft) state.items.push_back(dastrel::DraftQueueItem{});
        draftManager->report(state, c.operation);
        // A started sync has begun its transaction by the time the primer's queue answers.
        primer->primerStatus();
        EXPECT_EQ(instrumentation->started().size(), syncs + (c.syncs ? 1 : 0))
            << static_cast<int>(c.state) << " " << static_cast<int>(c.operation);
        if (c.syncs) ends->waitFor(++syncs);
    }
}

TEST_F(PrimerSyncTest, SyncsAskedDuringASyncRunAfterItOneAtATime) {
    serve(R"({"Account":120})");
    auto [primer, ends] = makePrimer();
    primer->performSync();
    ASSERT_EQ(primer->primerStatus().kind(), PrimingStatus::Kind::InProgress);
    for (int i = 0; i < 3; ++i) primer->performSync();
    ends->waitFor(4);
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {"InProgress", "Completed", "end"});
    // Object info loads beside a sync and may report once more after its end; only the syncs' own order counts.
    auto events = ends->events();
    events.erase(std::find(events.rbegin(), events.rend(), "end").base(), events.end());
    EXPECT_EQ(events, expected);
    const auto pages = server.requests(kFirstPage);
    EXPECT_EQ(
        std::count_if(pages.begin(), pages.end(), [](const auto& page) { return !page.queryValue("relayToken"); }), 4);
}

TEST_F(PrimerSyncTest, ARecordWhoseChunkFailedIsPrimedAgainByTheNextSync) {
    destinationPrimer = std::make_shared<testing::RecordingDestinationPrimer>(2);  // the second request fails
    serve(R"({"Account":3})");
    auto [primer, ends] = makePrimer();
    syncAndWait(*primer, *ends, 1);
    const auto before = stampsOf(*primer->primedIds(), "Account", "Account-2");
    send("POST", "/test/priming/records/Account-2/touch");

    syncAndWait(*primer, *ends, 2);
    EXPECT_EQ(primer->progressStatus()->objects.get().at("Account")->primingStatus.get().kind(),
              PrimingStatus::Kind::Error);
    EXPECT_EQ(stampsOf(*primer->primedIds(), "Account", "Account-2"), before);

    syncAndWait(*primer, *ends, 3);
    syncAndWait(*primer, *ends, 4);
    EXPECT_EQ(primedSince(1), (std::vector<std::vector<std::string>>{{"Account-2"}, {"Account-2"}}));
    EXPECT_EQ(primer->progressStatus()->objects.get().at("Account")->primingStatus.get().kind(),
              PrimingStatus::Kind::Completed);
}

// The last sync's sentence tells that sync: one whose types could not all be primed says which and why;
// one whose time the cache refused to store still tells its own time, never an earlier sync's; a failed
// one says that it failed and why.
TEST_F(PrimerSyncTest, TheLastSyncsSentenceTellsThatSyncAndWhyItFellShort) {
    destinationPrimer = std::make_shared<testing::RecordingDestinationPrimer>(2);  // Lead's request fails
    serve(R"({"Account":3,"Lead":2})");
    auto [primer, ends] = makePrimer();
    syncAndWait(*primer, *ends, 1);
    EXPECT_EQ(ends->waitFor(1).back(), "Synced today at 10:13 PM except Lead: primer failed");
    EXPECT_EQ(primer->formattedLastSyncTime(), ends->waitFor(1).back());
    const auto firstTime = cache->entries().at("offline.lastsync");

    clock->advanceSeconds(60);
    cache->refuse("offline.lastsync");
    syncAndWait(*primer, *ends, 2);
    EXPECT_EQ(ends->waitFor(2).back(), "Last synced today at 10:14 PM");
    EXPECT_EQ(cache->entries().at("offline.lastsync"), firstTime);
    EXPECT_TRUE(logger->contains("Unable to store the time of the last sync", tessaline::LogLevel::error));

    clock->advanceSeconds(60);
    server.setFailureMode(testsupport::PlatformServer::FailureMode::internalServerError);
    syncAndWait(*primer, *ends, 3);
    EXPECT_THAT(ends->waitFor(3).back(), ::testing::StartsWith("Sync failed today at 10:15 PM: "));
    EXPECT_EQ(primer->primerStatus().kind(), PrimingStatus::Kind::Error);
}

TEST_F(PrimerSyncTest, PrimedRecordsAreSavedAfterAChunkOnlyWhenASecondHasPassed) {
    struct Case {
        const char* types;
        double namingSeconds;  // the clock moves on this much at every naming
        int saves;             // of the primed records during one full sync
    };
    // The sync's end writes what the last type wrote already: nothing more.
    const std::vector<Case> cases = {
        {R"({"Account":200})", 0, 2},                // first chunk, the type's last chunk
        {R"({"Account":200})", 0.5, 3},              // and the third chunk, a second after the first
        {R"({"Account":200})", 1, 4},                // after every chunk
        {R"({"Account":100,"Contact":100})", 0, 3},  // each type's last chunk
    };
    for (const auto& c : cases) {
        cache->clear();
        serve(c.types);
        namingSeconds = c.namingSeconds;
        auto [primer, ends] = makePrimer();
        recordSaves = 0;
        syncAndWait(*primer, *ends, 1);
        EXPECT_EQ(recordSaves, c.saves) << c.types << " " << c.namingSeconds;
    }
}

// A cryptor over a fixed key, so that a cache over the same folder in another process reads its entries
// back.
outside::tessalineimplementation::FileCacheProvider::Cryptor fixedKeyCryptor() {
    const platform::foundation::Data key(32, 'k');
    return {[key] { return platform::security::AESGCMSealer(platform::foundation::Data(key)); },
            [key](std::string_view sealed) -> std::optional<platform::foundation::Data> {
                try {
                    return platform::security::AESGCM::open(sealed, key);
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            }};
}

// Waits until the primed records hold a type.
class PrimedTypeListener : public PrimerListener {
public:
    explicit PrimedTypeListener(std::string type) : type_(std::move(type)) {}
    void statusUpdated(const std::shared_ptr<PrimingProgressStatus>&) override {}
    void primedRecordsUpdated(const std::shared_ptr<PrimedRecords>& primed) override {
        if (!primed->records.get().contains(type_)) return;
        std::lock_guard lock(mutex_);
        primed_ = true;
        changed_.notify_all();
    }
    void lastUpdatedAt(const std::string&) override {}
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return primed_; });
    }

private:
    const std::string type_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool primed_ = false;
};

// Tells stderr what the file cache in `folder` holds of the primed records ("stored after the exit:"
// and each type with its count) when it is destroyed: as a static object, once the process's exit has run
// its sequence.
struct StoredRecordsWitness {
    std::filesystem::path folder;
    ~StoredRecordsWitness() {
        auto cache = std::make_shared<outside::tessalineimplementation::FileCacheProvider>(folder, fixedKeyCryptor());
        const auto stored = PrimedRecordsStore(cache, std::make_shared<platform::foundation::ManualClock>()).restore();
        std::string line = "stored after the exit:";
        for (const auto& [type, records] : stored.value_or(PrimedRecordMap{}))
            line += " " + type + " " + std::to_string(records.size());
        std::fprintf(stderr, "%s\n", line.c_str());
    }
};

// What was primed and named before the process ended is what the next start finds stored, whether or
// not a write after a chunk was due; records the primer forgot in memory are not written over the stored
// ones then.
TEST_F(PrimerSyncTest, RecordsNamedBeforeTheProcessEndsAreStoredByItsExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A sync of 100 accounts and 100 contacts is cut short by the end of the process once the first chunk
    // of contacts has been named (the second is never primed); the clock stands still, so no second
    // passes after the accounts' last write. With `clear`, the primer forgets its records in memory first.
    const auto exitWhileContactsArePrimed = [this](bool clear) {
        static testsupport::TemporaryDataRoot root("PrimerExit.");
        static StoredRecordsWitness witness{root.path() / "cache"};
        primerCache =
            std::make_shared<outside::tessalineimplementation::FileCacheProvider>(witness.folder, fixedKeyCryptor());
        destinationPrimer = std::make_shared<testing::RecordingDestinationPrimer>(0, 4);
        serve(R"({"Account":100,"Contact":100})");
        auto [primer, ends] = makePrimer();
        auto contacts = std::make_shared<PrimedTypeListener>("Contact");
        primer->addListener(contacts);
        primer->performSync();
        contacts->wait();
        if (clear) primer->clearInMemoryCaches();
        primer->primerStatus();  // the primer's queue has done what it was given
        std::exit(0);
    };
    struct Case {
        const char* name;
        bool clear;
        const char* stored;
    };
    const Case cases[] = {
        {"a sync cut short", false, "stored after the exit: Account 100 Contact 50\n"},
        {"the records forgotten in memory first", true, "stored after the exit: Account 100\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(exitWhileContactsArePrimed(c.clear), ::testing::ExitedWithCode(0), ::testing::HasSubstr(c.stored));
    }
}

}  // namespace
}  // namespace quintarel
