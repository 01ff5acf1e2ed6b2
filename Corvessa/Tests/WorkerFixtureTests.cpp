// The worker environment booted from the JavaScript fixture application of TestSupport/Worker, its
// modules served by the fixture's module plugin: the ready binding's outcome in each fixture mode, and
// the worker end to end over a real store and the local HTTPS platform server.
#include "Corvessa/Console/JSLoggerPlugin.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Dastrel/Sources/Core/DataService.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapterPlugin.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Net/NetError.h"
#include "Platform/Net/URLSession.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/Worker/FixtureModulePlugin.h"
#include "TestSupport/Worker/HTTPSNetworkAdapter.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace corvessa {
namespace {

// Waits until `recorder` saw `line` (the binding runs in a block posted to the worker's queue).
bool fixtureLogged(testing::LogRecorder& recorder, const std::string& line) {
    // Polls for about ten seconds, a thousand rounds of ten milliseconds, and looks through all
    // lines recorded so far. The recorder therefore has to exist before the worker is booted, and
    // a line left by an earlier worker in the same test would be found at once.
    for (int i = 0; i < 1000; ++i) {
        auto lines = recorder.lines();
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits until `environment`'s worker has reported ready (the page's calls are refused before).
void awaitReady(WorkerEnvironment& environment) {
    // Uses the ready notice and not the log. A test that boots a second worker needs this, because
    // its recorder already holds the first worker's "ready" line and waiting for that text would
    // return too early.
    std::promise<void> ready;
    auto future = ready.get_future();
    environment.whenReady(platform::dispatch::OnceCallback<void()>([&ready] { ready.set_value(); }));
    testing::await(future);
}

std::string workerLine(const std::string& message, LogLevel level = LogLevel::info) {
    return Logger::formatLine(message, level, Logger::Subsystem::worker, Logger::Category::unspecified);
}

using Plugins = std::vector<std::shared_ptr<outside::cumulex::Plugin>>;

// A worker environment, not yet booted, with the fixture's module plugin, the script logger and `plugins`.
std::shared_ptr<WorkerEnvironment> fixtureEnvironment(const testsupport::WorkerFixture& fixture, Plugins plugins = {},
                                                      ImageDownloader images = {}) {
    // Both standard plugins go in front of the caller's, so the order is module plugin, script
    // logger, then for example a store and a network adapter. The list is taken by value and can
    // be changed here.
    plugins.insert(plugins.begin(), {std::make_shared<testsupport::FixtureModulePlugin>(fixture.app()),
                                     std::make_shared<JSLoggerPlugin>()});
    return WorkerEnvironment::make(*platform::foundation::URL::fromString("https://example.test/"), plugins,
                                   std::move(images), {}, WorkerEnvironmentState::startingState(), nullptr, nullptr,
                                   false);
}

// A worker environment with the fixture's module plugin and the script logger, booted from `fixture`
// with `modules` as its module provider.
std::shared_ptr<WorkerEnvironment> bootFixtureWorker(const testsupport::WorkerFixture& fixture,
                                                     const ModuleProvider& modules,
                                                     std::shared_ptr<outside::cumulex::Plugin> store = nullptr) {
    // Without a store the environment gets just the two standard plugins. The call returns when
    // the bootstrap is done, but the ready binding runs later on the worker's queue, so callers
    // wait for the log line before they use the services.
    auto environment = fixtureEnvironment(fixture, store ? Plugins{store} : Plugins{});
    environment->bootstrap("worker", fixture.manifest(), fixture.resourceProvider(), modules);
    return environment;
}

// (specifier, code) of each definition, in a stable order.
std::set<std::pair<std::string, std::string>> specifiersAndCode(const std::vector<ModuleDefinition>& definitions) {
    // A set makes the comparison independent of the order in which a provider lists its
    // definitions, and equal pairs collapse into one.
    std::set<std::pair<std::string, std::string>> pieces;
    for (const auto& definition : definitions) pieces.emplace(definition.specifier, definition.code);
    return pieces;
}

// Runs the ready binding once per fixture mode. The rows differ in whether the worker becomes
// ready, whether it has a draft queue, and which line tells the outcome. In "throwOnLoad" a worker
// module fails to load, and the binding then meets a missing environment, just as in
// "readyWithNull".
TEST(WorkerFixtureTest, ReadyBindingOverTheFixtureModes) {
    struct Case {
        std::string mode;
        bool ready;
        bool draftQueue;
        std::string line;  // logged by the binding or its refusal
    };
    const Case cases[] = {
        {"normal", true, true, workerLine("Draft queue initialized")},
        {"noPrefetch", true, true, workerLine("Draft queue initialized")},
        {"noDraftQueue", true, false,
         workerLine("Draft queue initialization error: missingJSObject(\"draftQueue\")", LogLevel::error)},
        {"readyWithNull", false, false,
         workerLine("Worker environment failed to become ready: environmentIsNullOrUndefined", LogLevel::error)},
        {"noDastrelApi", false, false,
         workerLine("Worker environment failed to become ready: missingJSObject(\"dastrelWorkerApi\")",
                    LogLevel::error)},
        {"throwOnLoad", false, false,
         workerLine("Worker environment failed to become ready: environmentIsNullOrUndefined", LogLevel::error)},
    };
    // This line is written by the script side, hence the js category and the unspecified
    // subsystem. It reaches the log because `fixtureEnvironment` installs the script logger
    // plugin.
    const auto loaderLine = Logger::formatLine(
        "vwr/bootstrap could not load c/recordWorker: Error: fixture mode throwOnLoad", LogLevel::error,
        Logger::Subsystem::unspecified, Logger::Category::js);
    for (const auto& c : cases) {
        // A new recorder for each case, made before the boot, keeps lines of the case before from
        // satisfying the waits and misses none of this one.
        testing::LogRecorder log;
        const auto fixture = testsupport::WorkerFixture::load(c.mode);
        auto environment = bootFixtureWorker(fixture, fixture.moduleProvider());
        auto substitute = environment->dataService();
        // Waiting for the outcome line first matters for the refused modes: the checks that
        // nothing was bound then run after the refusal and not before the binding had its turn.
        ASSERT_TRUE(fixtureLogged(log, c.line)) << c.mode;
        if (c.ready) {
            ASSERT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready."))) << c.mode;
            EXPECT_TRUE(std::dynamic_pointer_cast<dastrel::DataService>(environment->dataService())) << c.mode;
            EXPECT_TRUE(environment->boundContext()) << c.mode;
            EXPECT_TRUE(environment->draftQueueProxy()->cumulexDraftQueue()) << c.mode;
        } else {
            EXPECT_EQ(environment->dataService(), substitute) << c.mode;
            EXPECT_FALSE(environment->boundContext()) << c.mode;
            EXPECT_FALSE(environment->draftQueueProxy()->cumulexDraftQueue()) << c.mode;
        }
        // Kept outside the branches because "noDraftQueue" is ready and still has no draft queue.
        EXPECT_EQ(environment->draftQueue() != nullptr, c.draftQueue) << c.mode;
        if (c.mode == "throwOnLoad") {
            EXPECT_TRUE(fixtureLogged(log, loaderLine)) << "the loader reports the failure";
        }
    }
}

// Calls the adapters one after another against a store that holds a single record. The environment
// has no network adapter, so record data can come from that row alone, and the remaining calls
// show that metadata and draft ids pass through to the script and back.
TEST(WorkerFixtureTest, TheWorkerApiAnswersFromTheStoreAndEchoes) {
    testing::LogRecorder log;
    const auto fixture = testsupport::WorkerFixture::load();
    auto store = dastrel::SQLiteStore::open(
        {dastrel::SQLiteConnection::Storage::memory(),
         dastrel::SQLiteStore::EncryptionOption::key([](auto) { return platform::foundation::Data(32, '\x5A'); })});
    // The query reports on a callback, so the promise turns its completion into something the test
    // can wait for.
    std::promise<void> stored;
    // The row is written under the key that the worker's record lookup uses, the prefix followed
    // by the record id. Record 001B gets no row, which makes it the "not cached" case below.
    store->query("INSERT INTO dastrel_data (key, data) VALUES (?, ?)",
                 {dastrel::SQLiteValue::string("UiApi::RecordRepresentation:001A"),
                  dastrel::SQLiteValue::string(R"({"id":"001A","fields":{"Name":{"value":"Acme"}}})")},
                 [&stored](const auto&) { stored.set_value(); }, [](const auto& error) { FAIL() << error; });
    auto storedFuture = stored.get_future();
    // The row has to be in the store before the worker boots and reads from it.
    ASSERT_EQ(storedFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto environment = bootFixtureWorker(fixture, fixture.moduleProvider(), store);
    ASSERT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready.")));
    auto dataService = environment->dataService();
    // Each entry pairs a call, which takes the completion as its argument, with the JSON expected
    // from it. Failures are written as an object with an "error" text, so both outcomes can be
    // compared in the same way.
    std::vector<std::pair<std::function<void(dastrel::AdapterCallback)>, platform::foundation::JSON>> cases;
    cases.emplace_back([&](auto done) { dataService->invokeAdapter("noSuchAdapter", "{}", std::nullopt, done); },
                       platform::foundation::JSON{{"error", "executeAdapter error - Unknown adapter: noSuchAdapter"}});
    // With this policy a record missing from the store is answered with an error.
    const dastrel::AdapterRequestContext onlyIfCached{dastrel::CachePolicy::onlyIfCached(), std::nullopt,
                                                      std::nullopt};
    cases.emplace_back(
        [&](auto done) {
            dataService->invokeAdapter("getRecord", R"({"recordId":"001A","fields":["Name"]})", onlyIfCached, done);
        },
        platform::foundation::JSON{{"id", "001A"}, {"fields", {{"Name", {{"value", "Acme"}}}}}});
    cases.emplace_back(
        [&](auto done) { dataService->invokeAdapter("getRecord", R"({"recordId":"001B"})", onlyIfCached, done); },
        platform::foundation::JSON{{"error", "executeAdapter error - Record not cached"}});
    cases.emplace_back(
        [&](auto done) {
            // One missing record does not fail the whole call. The answer is a success whose list
            // holds the result for 001A and an error entry for 001B.
            dataService->invokeAdapter("getRecords", R"({"recordIds":["001A","001B"]})", onlyIfCached, done);
        },
        platform::foundation::JSON::parse(
            R"({"results":[{"result":{"id":"001A","fields":{"Name":{"value":"Acme"}}}},{"error":"Record not cached"}]})"));
    cases.emplace_back(
        [&](auto done) { dataService->invokeAdapterWithMetadata("getRecord", "{}", {{"key", "value"}}, done); },
        platform::foundation::JSON{{"metadata", {{"key", "value"}}}});
    cases.emplace_back([&](auto done) { dataService->invokeAdapterWithDraftToReplace("getRecord", "{}", "d1", done); },
                       platform::foundation::JSON{{"draftId", "d1"}});
    // Each answer is awaited before the next call starts, so the promise the completion refers to
    // is still alive when it is set.
    for (const auto& [call, expected] : cases) {
        std::promise<platform::foundation::JSON> answered;
        auto future = answered.get_future();
        call([&answered](dastrel::AdapterResult result) {
            answered.set_value(result.isSuccess() ? result.value()
                                                  : platform::foundation::JSON{{"error", result.error()->description()}});
        });
        EXPECT_EQ(testing::await(future, std::chrono::seconds(10)), expected);
    }
}

// Looks at what the fixture itself serves, with no worker running: the module names in its
// manifest, the mode resource at the end of the resource list, and the definitions that its
// provider gives for a module.
TEST(WorkerFixtureTest, ServesTheDesignedApplication) {
    const auto fixture = testsupport::WorkerFixture::load("noPrefetch");
    EXPECT_EQ(fixture.manifest().workers.at("worker").specifier, "c/recordWorker");
    EXPECT_EQ(fixture.manifest().bootstrapModule.specifier, "vwr/bootstrap");
    EXPECT_EQ(fixture.manifest().resources.back().source, testsupport::WorkerFixture::kModeResource);
    auto recordView = fixture.moduleProvider()(ModuleReference{ModuleReference::ImportType::staticImport,
                                                               "c/recordView", "1"});
    // The size is asserted first because the next lines index into the list. The logo module comes
    // at index 0, ahead of the definition that asked for it.
    ASSERT_EQ(recordView.size(), 2u);
    EXPECT_EQ(recordView[0].specifier, "@quorvane/resourceUrl/logo");
    EXPECT_NE(recordView[0].code.find("return '/resource/1234567890123/logo.png';"), std::string::npos);
    // A resource that the fixture does not have gives an empty result and no exception.
    EXPECT_FALSE(fixture.resourceProvider()({ResourceMetadata::ResourceType::js, "/vwr/res/none.js"}));
}

// Takes the long way round: the application is served over HTTPS, downloaded by a module manager,
// compared with what the fixture would have supplied directly, and then used to boot a worker.
TEST(WorkerFixtureTest, TheServedApplicationDownloadsAndBootsTheWorker) {
    testing::LogRecorder log;
    const auto fixture = testsupport::WorkerFixture::load();
    testsupport::PlatformServer server;
    server.start();
    testsupport::serveWebRuntimeApp(server, fixture.app());
    const auto baseURL = *platform::foundation::URL::fromString(server.baseURL());
    // The host application is given the certificate authority of the local server, which the
    // manager needs in order to accept its HTTPS connection.
    auto manager =
        ModuleManager::make(std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM()),
                            {baseURL, true, nullptr, false}, nullptr, ModuleLoadingTaskCenter::make(), 800.0);
    std::promise<std::optional<ModuleManagerError>> downloaded;
    auto future = downloaded.get_future();
    manager->downloadAppModules(*fixture.manifest().mappingEndpoint(baseURL, true),
                                fixture.manifest().requiredBootstrapModules(), CacheType::production, nullptr,
                                [&downloaded](auto error) { downloaded.set_value(error); });
    // The completion delivers an optional error, so an empty value means that the download
    // succeeded.
    ASSERT_FALSE(testing::await(future, std::chrono::seconds(30)));

    // Reads the modules back from the manager's cache. A reference without a complete graph gives
    // an empty list, which the comparison below would show as a difference. The function holds the
    // manager by shared pointer and so keeps its cache alive.
    const ModuleProvider downloadedModules = [manager](const ModuleReference& reference) {
        auto graph = manager->cachedModulesAndDependencies(reference.specifier);
        return graph ? std::vector<ModuleDefinition>(graph->begin(), graph->end()) : std::vector<ModuleDefinition>{};
    };
    // Comparing every required module before booting shows which reference went wrong, where a
    // failed boot would only tell that something had.
    for (const auto& reference : fixture.manifest().requiredBootstrapModules()) {
        EXPECT_EQ(specifiersAndCode(downloadedModules(reference)),
                  specifiersAndCode(fixture.moduleProvider()(reference)))
            << reference.specifier;
    }
    auto environment = bootFixtureWorker(fixture, downloadedModules);
    EXPECT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready.")));
}

// Texts in arrival order, from any thread.
class Events {
public:
    void add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    // The events once there are at least `count` (what there is after ten seconds otherwise).
    std::vector<std::string> waitFor(std::size_t count) const {
        // On a timeout the caller still gets what has arrived, so a failed comparison prints the
        // real events. More than `count` events are returned as well, which lets an equality check
        // catch extras. With a count of 0 it returns at once and serves as a snapshot; a literal 0
        // selects this overload because converting it to an integer type ranks above building a
        // string.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
        return events_;
    }
    // Whether `event` arrived within ten seconds.
    bool waitFor(const std::string& event) const {
        // Searches everything received so far, not just what comes after the call. A test that
        // needs a second occurrence therefore has to use a different text or wait by count.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::find(events_.begin(), events_.end(), event) != events_.end();
        });
    }

private:
    // Mutable because both waits are const and still have to lock and sleep.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> events_;
};

// "<type>" or "<type>:<field value>" of an adapter answer: the record's Name, or the error's text.
std::function<void(dastrel::AdapterResult)> recordInto(Events& events, const std::string& label) {
    // The label is copied, but `events` is held by reference and must live until the answer has
    // arrived. With the label "getRecord", a record named Acme becomes "getRecord:Acme", a record
    // without that field gives "getRecord:no Name", and a failure puts its description after the
    // colon.
    return [&events, label](dastrel::AdapterResult result) {
        if (result.isFailure()) return events.add(label + ":" + result.error()->description());
        const auto& fields = result.value()["fields"];
        events.add(label + ":" + (fields.contains("Name") ? fields["Name"]["value"].get<std::string>() : "no Name"));
    };
}

PrefetchConfig prefetchConfig(Events& events, unsigned maxConcurrent) {
    // Both handlers write to one list, so the order between run states and page results can be
    // checked. The list is held by reference and has to outlive the run.
    return PrefetchConfig([&events](const PrefetchStatus& status) { events.add("state:" + status.description()); },
                          [&events](const AddressStatus& status) { events.add("address:" + status.description()); },
                          maxConcurrent, std::nullopt, false);
}

std::shared_ptr<dastrel::SQLiteStore> encryptedStore() {
    // Each call opens a new database in memory. Tests that want two workers to see the same data
    // must pass on the returned pointer and not call this again.
    return dastrel::SQLiteStore::open(
        {dastrel::SQLiteConnection::Storage::memory(),
         dastrel::SQLiteStore::EncryptionOption::key([](auto) { return platform::foundation::Data(32, '\x5A'); })});
}

class RecordingPrimingHandler : public dastrel::PrimingEventHandler {
public:
    explicit RecordingPrimingHandler(Events& events) : events_(events) {}
    // A priming session reports ids in groups. They are joined with commas into one text, so the
    // ids 001B and 001D would be recorded as "primed:001B,001D".
    void onPrimed(const std::vector<std::string>& ids) override { events_.add("primed:" + join(ids)); }
    void onError(const dastrel::PrimingError& error) override {
        // The parts are code, message and ids in that order, as in "error:service-unavailable:HTTP
        // 404:001C".
        events_.add("error:" + dastrel::rawValue(error.code) + ":" + error.message + ":" + join(error.ids));
    }

private:
    static std::string join(const std::vector<std::string>& ids) {
        std::string text;
        // The comma is put in front of each id but the first, so an empty list gives an empty text
        // and there is no trailing comma.
        for (const auto& id : ids) text += (text.empty() ? "" : ",") + id;
        return text;
    }
    Events& events_;
};

constexpr const char* kRecordPath = "/services/data/v58.0/ui-api/records/001A";

std::size_t requestCount(const testsupport::PlatformServer& server, const std::string& path,
                         const std::string& method) {
    // Reads and uploads of a record use the same path, so the method has to be told apart when
    // counting.
    const auto requests = server.requests(path);
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(),
                                                  [&](const auto& request) { return request.method == method; }));
}

// The fixture worker in a real JavaScriptCore context over a real SQLCipher store and the local HTTPS
// platform server, reached through the HTTPS network adapter: records, drafts, priming and prefetch.
TEST(WorkerEndToEndTest, TheFixtureWorkerServesRecordsDraftsPrimingAndPrefetchOverHTTPS) {
    testing::LogRecorder log;
    testsupport::PlatformServer server;
    server.start();
    // The record carries the full address of the photo on the local server. The same text is
    // compared with what the image downloader is asked for at the end of the test.
    const auto photo = server.url("/images/photo.png");
    server.putRecord("001A", R"({"id":"001A","apiName":"Account","fields":{"Name":{"value":"Acme","displayValue":null},
                                  "PhotoUrl":{"value":")" + photo + R"(","displayValue":null}}})");
    server.putRecord("001B",
                     R"({"id":"001B","apiName":"Account","fields":{"Name":{"value":"Bolt","displayValue":null}}})");
    const auto fixture = testsupport::WorkerFixture::load();
    auto network = testsupport::HTTPSNetworkAdapter::make(*platform::foundation::URL::fromString(server.baseURL()),
                                                          server.certificateAuthorityPEM());
    Events images;
    // The store and the network adapter are handed over as plugins, which gives this worker what
    // the smaller tests do without. The image downloader notes the address and then fails, so no
    // image is loaded, yet the request can still be seen.
    auto environment = fixtureEnvironment(
        fixture, {encryptedStore(), dastrel::NetworkAdapterPlugin::make(network, nullptr)},
        [&images](const platform::foundation::URL& url, auto completion) {
            images.add(url.absoluteString());
            completion(platform::foundation::Result<BinaryData>::failure(
                platform::foundation::makeError(platform::foundation::GenericError("not cached in this test"))));
        });

    // Before the worker runs: the substitutes record the calls, and the ready binding replays them in the
    // Parts' order (time to live first, then invokes; queue start first, then queue reads, then metadata).
    Events dataEvents, draftEvents, listened;
    auto dataService = environment->dataService();
    auto draftManager = environment->draftManager();
    dataService->invokeAdapter("getRecord", R"({"recordId":"001A","fields":["Account.Name"]})",
                               recordInto(dataEvents, "getRecord"));
    // Issued after the record call on purpose. The expected list below starts with "ttl", which
    // shows that the replay follows its own order and not the order of the calls.
    dataService->setUiApiRecordTTL(30, [&dataEvents] { dataEvents.add("ttl"); });
    const auto queueInto = [&draftEvents](platform::foundation::Result<dastrel::DraftManagerState> result) {
        draftEvents.add(result.isSuccess() ? "queue:" + dastrel::toRawValue(result.value().queueState)
                                           : "queue:" + result.error()->description());
    };
    // There is no draft with the id "none", so after the replay this call has to come back with
    // the worker's rejection. It is issued before the queue calls and answered behind them.
    draftManager->setMetadata("none", {{"k", "v"}}, [&draftEvents](auto result) {
        draftEvents.add(result.isSuccess() ? "metadata:set" : "metadata:" + result.error()->description());
    });
    draftManager->getQueue(queueInto);
    draftManager->startQueue();
    // Each change is written as change type, the item's operation, target id, target type and the
    // length of the queue. Adding an update of account 001A to an empty queue gives
    // "added:update:001A:Account:1".
    auto listener = draftManager->registerOnChangedListener(
        [&listened](const dastrel::DraftManagerState& state, dastrel::DraftQueueItemOperationType type,
                    const std::optional<dastrel::DraftQueueItem>& item) {
            listened.add(dastrel::toRawValue(type) + ":" + (item ? dastrel::toRawValue(item->operationType) + ":" +
                                                                       item->targetId.value_or("") + ":" +
                                                                       item->targetApiName().value_or("")
                                                                 : "") +
                         ":" + std::to_string(state.items.size()));
        });
    // A count of 0 takes a snapshot without waiting: until the bootstrap, nothing has been
    // answered.
    EXPECT_TRUE(dataEvents.waitFor(0).empty());
    EXPECT_TRUE(draftEvents.waitFor(0).empty());
    environment->bootstrap("worker", fixture.manifest(), fixture.resourceProvider(), fixture.moduleProvider());
    ASSERT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready.")));
    EXPECT_EQ(dataEvents.waitFor(2), (std::vector<std::string>{"ttl", "getRecord:Acme"}));
    // "started" shows that `startQueue` was replayed before `getQueue`, although it was called
    // after it.
    EXPECT_EQ(draftEvents.waitFor(2),
              (std::vector<std::string>{"queue:started", "metadata:promiseRejection: Error: No draft action none"}));

    // A record comes once over HTTPS, then from the store while the server fails.
    dataService = environment->dataService();
    EXPECT_EQ(requestCount(server, kRecordPath, "GET"), 1u);
    EXPECT_EQ(server.requests(kRecordPath).at(0).queryValue("fields"), "Account.Name");
    // From here on the server drops its connections, so an answer with data must come from the
    // store.
    server.setFailureMode(testsupport::PlatformServer::FailureMode::dropConnection);
    dataService->invokeAdapter("getRecord", R"({"recordId":"001A"})", recordInto(dataEvents, "cached"));
    const dastrel::AdapterRequestContext noCache{dastrel::CachePolicy::noCache(), std::nullopt, std::nullopt};
    dataService->invokeAdapter("getRecord", R"({"recordId":"001A"})", noCache, recordInto(dataEvents, "network"));
    // The count includes the two replayed answers. The last two belong to calls that run side by
    // side, one on the store and one on the network, so they are compared as a set.
    const auto answers = dataEvents.waitFor(4);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(std::set<std::string>(answers.begin() + 2, answers.end()),
              (std::set<std::string>{"cached:Acme", "network:executeAdapter error - Network error: " +
                                                        platform::net::NetError(platform::net::NetError::Kind::other)
                                                            .description()}));
    // The server counts the dropped request too: one fetch from the replay and the no-cache call
    // make two, and the cached read adds none.
    EXPECT_EQ(requestCount(server, kRecordPath, "GET"), 2u) << "only the no-cache call went out";

    // An offline edit: a subscription sees the local change, the listener hears the draft, the upload
    // fails while the server is down, then succeeds.
    Events subscribed;
    auto unsubscribe =
        dataService->subscribeToAdapter("getRecord", R"({"recordId":"001A"})", recordInto(subscribed, "subscribed"));
    // The subscription first delivers the stored record. Waiting for it before the edit makes the
    // later "Acme 2" recognisable as an update.
    EXPECT_TRUE(subscribed.waitFor("subscribed:Acme"));
    server.setFailureMode(testsupport::PlatformServer::FailureMode::none);
    dataService->invokeAdapter("updateRecord", R"({"recordId":"001A","fields":{"Name":"Acme 2"}})",
                               recordInto(dataEvents, "updated"));
    // The edit is answered with the changed record straight away, although no upload has been made
    // yet: the draft waits in the queue until `process` is called.
    EXPECT_TRUE(dataEvents.waitFor("updated:Acme 2"));
    EXPECT_TRUE(subscribed.waitFor("subscribed:Acme 2"));
    unsubscribe();
    EXPECT_TRUE(listened.waitFor("added:update:001A:Account:1"));
    auto draftQueue = environment->draftQueue();
    ASSERT_TRUE(draftQueue);
    // Runs one step of the queue and gives its outcome as text, blocking for up to twenty seconds.
    // The upload therefore happens exactly where the test asks for it, between two changes of the
    // server's failure mode.
    const auto process = [&draftQueue] {
        std::promise<std::string> processed;
        auto future = processed.get_future();
        draftQueue->processNextAction([&processed](auto result) {
            processed.set_value(result.isSuccess() ? dastrel::rawValue(result.value()) : result.error()->description());
        });
        return testing::await(future, std::chrono::seconds(20));
    };
    server.setFailureMode(testsupport::PlatformServer::FailureMode::dropConnection);
    // A network failure leaves the draft at the head of the queue, so the next step sends the same
    // edit again and can succeed.
    EXPECT_EQ(process(), "NETWORK_ERROR");
    server.setFailureMode(testsupport::PlatformServer::FailureMode::none);
    EXPECT_EQ(process(), "SUCCESS");
    // The queue length in the event is 0: the finished draft has already been taken out when the
    // listener hears of it.
    EXPECT_TRUE(listened.waitFor("completed:update:001A:Account:0"));
    const auto patches = server.requests(kRecordPath);
    // Two uploads reached the server, the dropped one and the one that succeeded. The list fetched
    // above also contains the reads, but its last entry is the latest upload.
    ASSERT_EQ(requestCount(server, kRecordPath, "PATCH"), 2u);
    EXPECT_EQ(patches.back().body, R"({"fields":{"Name":"Acme 2"}})");
    EXPECT_EQ(platform::foundation::parseJSON(*server.storedRecord("001A")).value()["fields"]["Name"]["value"],
              "Acme 2");
    EXPECT_EQ(process(), "NO_ACTION_TO_PROCESS");
    dataService->invokeAdapter("updateRecord", R"({"recordId":"001A","fields":{"Name":"Acme 3"}})",
                               recordInto(dataEvents, "updated"));
    EXPECT_TRUE(dataEvents.waitFor("updated:Acme 3"));
    server.setFailureMode(testsupport::PlatformServer::FailureMode::internalServerError);
    // An answer from the server with an error status is treated differently from a lost
    // connection. The draft stays, keeps the error, and the next step reports "BLOCKED_ON_ERROR"
    // without a further attempt. It remains in the queue for the rest of the test.
    EXPECT_EQ(process(), "ERROR");
    std::promise<dastrel::DraftManagerState> queued;
    auto queuedFuture = queued.get_future();
    environment->draftManager()->getQueue([&queued](auto result) { queued.set_value(result.value()); });
    const auto queue = testing::await(queuedFuture);
    ASSERT_EQ(queue.items.size(), 1u);
    ASSERT_TRUE(queue.items[0].error);
    EXPECT_EQ(queue.items[0].error->status, 500);
    EXPECT_EQ(queue.items[0].error->statusText, "Internal Server Error");
    EXPECT_EQ(queue.items[0].error->body().at(0)["errorCode"], "SERVER_FAILURE");
    EXPECT_EQ(process(), "BLOCKED_ON_ERROR");
    server.setFailureMode(testsupport::PlatformServer::FailureMode::none);

    // A priming session fetches and stores what the server has and reports what it has not.
    auto primingService = environment->primingService();
    // This environment has a store and a network adapter, and here the priming service must exist.
    ASSERT_TRUE(primingService);
    Events primed;
    std::promise<std::shared_ptr<dastrel::PrimingSession>> created;
    auto createdFuture = created.get_future();
    primingService->createPrimingSession(
        dastrel::PrimingSessionConfig(std::make_shared<RecordingPrimingHandler>(primed)),
        [&created](auto result) { created.set_value(result.value()); });
    auto session = testing::await(createdFuture);
    // Asks for two accounts of which the server knows only 001B, so the session has to report one
    // id as primed and the other as an error.
    session->enqueue({{"Account", {{"001B", "001C"}, {"Account.Name"}}}}, [](auto) {});
    const auto primingEvents = primed.waitFor(2);
    // Success and error may arrive in either order, so the two events are compared as a set.
    EXPECT_EQ(std::set<std::string>(primingEvents.begin(), primingEvents.end()),
              (std::set<std::string>{"primed:001B", "error:service-unavailable:HTTP 404:001C"}));
    server.setFailureMode(testsupport::PlatformServer::FailureMode::dropConnection);
    const dastrel::AdapterRequestContext onlyIfCached{dastrel::CachePolicy::onlyIfCached(), std::nullopt, std::nullopt};
    // The connection is being dropped and the policy forbids the network, so the name Bolt can
    // come only from what the priming session stored.
    dataService->invokeAdapter("getRecord", R"({"recordId":"001B"})", onlyIfCached, recordInto(dataEvents, "primed"));
    EXPECT_TRUE(dataEvents.waitFor("primed:Bolt"));
    server.setFailureMode(testsupport::PlatformServer::FailureMode::none);

    // A prefetch of two quick-action pages of one record and an unsupported page, one page at a time:
    // the record's pages share one fetch.
    Events prefetched;
    const PageRef quickAction{"standard__quickAction", {{"actionName", "Account.Edit"}}, {{"recordId", "001A"}}};
    const PageRef viewAction{"standard__quickAction", {{"actionName", "Account.View"}}, {{"recordId", "001A"}}};
    const PageRef unsupported{"standard__recordPage", {}, {{"recordId", "001A"}}};
    // Limiting the run to one page at a time makes the page results arrive in the order of the
    // request, so the whole list can be compared.
    ASSERT_TRUE(environment->prefetchService()->prefetch({quickAction, viewAction, unsupported},
                                                         prefetchConfig(prefetched, 1)));
    // Five events are due: the start, one for each of the three pages, and the end. The rejected
    // page does not turn the run into a failure, which still ends with "done".
    EXPECT_EQ(prefetched.waitFor(5),
              (std::vector<std::string>{"state:running-[]", "address:completed-standard__quickAction",
                                        "address:completed-standard__quickAction",
                                        "address:rejected-standard__recordPage-[Unsupported page type]",
                                        "state:done-[]"}));
    // Two pages show the same record, yet its photo is asked for once.
    EXPECT_EQ(images.waitFor(1), std::vector<std::string>{photo});
    EXPECT_EQ(requestCount(server, "/services/data/v58.0/ui-api/records/batch/001A", "GET"), 1u)
        << "the prefetch fetched the record once";
    // Still two, as before the prefetch: the record came through the batch path and was not
    // fetched on its own.
    EXPECT_EQ(requestCount(server, kRecordPath, "GET"), 2u);
    listener->unsubscribe();
}

// The keys of the record rows that each committed store batch wrote, batch by batch.
class RecordWrites {
public:
    dastrel::SQLiteStoreChangeListener listener() {
        // The listener refers to this object, so it has to be unregistered from the store before
        // the object goes away, as the test does at its end.
        return [this](const std::vector<dastrel::SQLiteStoreChange>& changes) {
            std::size_t keys = 0;
            for (const auto& change : changes) {
                // The prefix test gives true or false, which adds 1 or 0, so `keys` ends up as the
                // number of record keys over all changes in the batch.
                for (const auto& key : change.keys) keys += key.stringValue().starts_with("UiApi::RecordRepresentation:");
            }
            std::lock_guard lock(mutex_);
            // A batch without record rows leaves no entry. Writes of other data, such as layouts,
            // therefore do not disturb the sizes that the test compares.
            if (keys) sizes_.push_back(keys);
        };
    }
    std::vector<std::size_t> sizes() const {
        std::lock_guard lock(mutex_);
        return sizes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::size_t> sizes_;
};

// A run's pages in the record primer's order (each quick action over every record) share their records'
// fetches: each distinct record is fetched once, 50 to a batch request, and stored once, 50 to a store
// batch; a record the server lacks rejects only its own pages, a failing server every page. The record
// type's layout is had once for the runs: a run that could not have it leaves it to the next run.
TEST(WorkerEndToEndTest, APrefetchFetchesAndStoresItsDistinctRecordsFiftyAtATime) {
    testing::LogRecorder log;
    testsupport::PlatformServer server;
    server.start();
    std::vector<std::string> ids;
    // The server gets 120 records. Together with the missing one added after the loop that makes
    // 121 ids, and two actions over each of them make 242 pages.
    for (int i = 1; i <= 120; ++i) {
        ids.push_back("001R" + std::to_string(i));
        server.putRecord(ids.back(), R"({"id":")" + ids.back() + R"(","apiName":"Account","fields":{}})");
    }
    ids.push_back("001Missing");
    std::vector<PageRef> pageRefs;
    for (const std::string action : {"Account.view", "Account.edit"}) {
        for (const auto& id : ids) pageRefs.push_back({"standard__quickAction", {{"actionName", action}}, {{"recordId", id}}});
    }
    const auto fixture = testsupport::WorkerFixture::load();
    auto store = encryptedStore();
    RecordWrites writes;
    // The id is kept for unregistering at the end. Registering before the bootstrap means that no
    // write by the worker goes unseen.
    const auto listenerID = store->registerOnChangedListener(writes.listener());
    auto environment = fixtureEnvironment(
        fixture, {store, dastrel::NetworkAdapterPlugin::make(testsupport::HTTPSNetworkAdapter::make(
                                                                 *platform::foundation::URL::fromString(server.baseURL()),
                                                                 server.certificateAuthorityPEM()),
                                                             nullptr)});
    environment->bootstrap("worker", fixture.manifest(), fixture.resourceProvider(), fixture.moduleProvider());
    ASSERT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready.")));
    // Looks at all requests since the server started, so the list grows from run to run and each
    // check below repeats the earlier entries.
    const auto batchRequests = [&] {
        std::vector<std::size_t> sizes;
        for (const auto& request : server.requests()) {
            const std::string prefix = "/services/data/v58.0/ui-api/records/batch/";
            if (!request.path.starts_with(prefix)) continue;
            // The ids are separated by commas in the path, so their number is one more than the
            // commas: "a,b,c" has two commas and three ids.
            sizes.push_back(static_cast<std::size_t>(std::count(request.path.begin(), request.path.end(), ',')) + 1);
        }
        return sizes;
    };
    // The address events of a run, counted by their description.
    const auto prefetch = [&] {
        Events events;
        environment->prefetchService()->prefetch(pageRefs, prefetchConfig(events, 10));
        // A run gives one event per page plus its start and its end: 242 + 2 = 244. Waiting for
        // all of them also keeps `events` alive for as long as the run writes to it.
        const auto all = events.waitFor(pageRefs.size() + 2);
        std::map<std::string, std::size_t> counted;
        // The order of pages is free with ten at a time, so the events are compared by how often
        // each text occurs. That "done" comes last is checked separately.
        for (const auto& event : all) ++counted[event];
        EXPECT_EQ(all.back(), "state:done-[]");
        return counted;
    };

    // With the server failing, all 242 pages are rejected, but the run itself still ends as done.
    server.setFailureMode(testsupport::PlatformServer::FailureMode::internalServerError);
    EXPECT_EQ(prefetch(), (std::map<std::string, std::size_t>{
                              {"address:rejected-standard__quickAction-[HTTP 500]", 242},
                              {"state:done-[]", 1},
                              {"state:running-[]", 1}}));
    // 121 distinct ids split into batches of at most 50 give 50, 50 and 21. The second page of
    // each record adds no request of its own.
    EXPECT_EQ(batchRequests(), (std::vector<std::size_t>{50, 50, 21}));
    EXPECT_TRUE(writes.sizes().empty());

    server.setFailureMode(testsupport::PlatformServer::FailureMode::none);
    const std::string layoutPath = "/services/data/v58.0/ui-api/layout/Account";
    // The layout alone fails now while the records are served. The pages are still expected to
    // complete, so a missing layout does not reject them.
    server.on("GET", layoutPath, [](const testsupport::RecordedRequest&) {
        return testsupport::ServerResponse::json(R"({"message":"unavailable"})", 503);
    });
    // 120 records times two actions give 240 completed pages, and the missing record accounts for
    // the 2 rejected ones.
    const std::map<std::string, std::size_t> completed{
        {"address:completed-standard__quickAction", 240},
        {"address:rejected-standard__quickAction-[HTTP 404]", 2},
        {"state:done-[]", 1},
        {"state:running-[]", 1}};
    EXPECT_EQ(prefetch(), completed);
    // The records are requested again because the failed first run stored none of them.
    EXPECT_EQ(batchRequests(), (std::vector<std::size_t>{50, 50, 21, 50, 50, 21}));
    // The last batch asked for 21 records and stores 20, as the missing one has nothing to store.
    EXPECT_EQ(writes.sizes(), (std::vector<std::size_t>{50, 50, 20}));
    EXPECT_TRUE(server.requests("/services/data/v58.0/ui-api/records/001R1").empty()) << "no record fetched alone";
    EXPECT_EQ(requestCount(server, layoutPath, "GET"), 1u);

    // Drops the handler that made the layout fail, so the server answers that path itself again.
    server.removeHandlers();
    for (int run = 0; run < 2; ++run) EXPECT_EQ(prefetch(), completed);
    // One request from the failed attempt plus one from the first of these two runs. The second
    // run adds none, as the layout is had by then.
    EXPECT_EQ(requestCount(server, layoutPath, "GET"), 2u) << "asked again after the failure, then had";
    // The listener refers to `writes`, so it is taken off the store while that object still
    // exists.
    store->unregisterOnChangedListener(listenerID);
}

// The worker's draft-manager table through the native draft manager, queue and proxy: offline edits
// are merged, replaced, relabelled and removed; an external action runs through the native executor.
TEST(WorkerFixtureTest, DraftActionsAreEditedAndExternalActionsRunThroughTheNativeExecutor) {
    testing::LogRecorder log;
    const auto fixture = testsupport::WorkerFixture::load();
    auto environment = bootFixtureWorker(fixture, fixture.moduleProvider(), encryptedStore());
    ASSERT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready.")));
    auto dataService = environment->dataService();
    auto draftManager = environment->draftManager();
    Events updates;
    // The first two edits concern the same record and can be merged into one. The third, on
    // another record, later serves as the replacement.
    for (const auto* config : {R"({"recordId":"001A","fields":{"Name":"A"}})",
                               R"({"recordId":"001A","fields":{"Phone":"1"}})",
                               R"({"recordId":"001B","fields":{"Name":"B"}})"}) {
        dataService->invokeAdapter("updateRecord", config, recordInto(updates, "updated"));
    }
    // All three edits have to be answered before the queue is read, otherwise a draft could be
    // missing from the list that the following steps index into.
    ASSERT_EQ(updates.waitFor(3).size(), 3u);
    const auto queue = [&draftManager] {
        std::promise<dastrel::DraftManagerState> answered;
        auto future = answered.get_future();
        draftManager->getQueue([&answered](auto result) { answered.set_value(result.value()); });
        return testing::await(future);
    };
    const auto items = queue().items;
    ASSERT_EQ(items.size(), 3u);
    // Turns any draft-manager call that answers with a queue item into a blocking one. The caller
    // passes a function that receives the completion, so the same helper serves merge, replace,
    // metadata and the external action.
    const auto item = [](auto call) {
        std::promise<platform::foundation::Result<dastrel::DraftQueueItem>> answered;
        auto future = answered.get_future();
        call([&answered](auto result) { answered.set_value(result); });
        return testing::await(future);
    };
    auto merged = item([&](auto done) { draftManager->mergeAction(items[1].id, items[0].id, done); });
    ASSERT_TRUE(merged.isSuccess());
    // The target of a merge keeps its id and the source is the one that disappears, so
    // `items[0].id` stays valid for the steps after this.
    EXPECT_EQ(merged.value().id, items[0].id);
    // Puts the edit of the third draft in the place of the first and uses up the third. Of three
    // drafts the merge took one and this takes another, which leaves the single item checked
    // below.
    auto replaced = item([&](auto done) { draftManager->replaceItem(items[0].id, items[2].id, done); });
    ASSERT_TRUE(replaced.isSuccess());
    auto relabelled = item([&](auto done) { draftManager->setMetadata(items[0].id, {{"k", "v"}}, done); });
    ASSERT_TRUE(relabelled.isSuccess());
    EXPECT_EQ(relabelled.value().metadata, (std::map<std::string, std::string>{{"k", "v"}}));
    EXPECT_FALSE(item([&](auto done) { draftManager->mergeAction(items[1].id, items[0].id, done); }).isSuccess())
        << "the merged action is gone";
    const auto left = queue().items;
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, items[0].id);
    EXPECT_EQ(left[0].operationType, dastrel::DraftActionOperationType::update);

    std::promise<std::string> removed;
    auto removedFuture = removed.get_future();
    // The proxy takes its arguments as the text of a JSON array and answers with text. Both
    // callbacks set the same promise, so a failure ends the wait too and shows its message.
    environment->draftQueueProxy()->callProxyMethod(
        "removeDraftAction", platform::foundation::JSON::array({items[0].id}).dump(),
        [&removed](const std::string& text) { removed.set_value(text); },
        [&removed](const std::string& text) { removed.set_value("error:" + text); });
    EXPECT_EQ(platform::foundation::parseJSON(testing::await(removedFuture)).value(),
              platform::foundation::JSON({{"queueState", "stopped"}, {"items", platform::foundation::JSON::array()}}));

    Events executed;
    std::promise<void> executorSet;
    auto executorFuture = executorSet.get_future();
    // Completes each action at once with success and notes which target it was given.
    draftManager->setExternalActionExecutor(
        [&executed](const dastrel::DraftQueueItem& action, auto completion) {
            executed.add(action.targetId.value_or("") + ":" + action.targetApiName().value_or(""));
            completion(dastrel::CustomActionResult{dastrel::CustomActionResultType::success, std::nullopt});
        },
        [&executorSet](auto) { executorSet.set_value(); });
    // The executor is installed asynchronously. The test waits for the confirmation before it adds
    // and processes an action that needs it.
    testing::await(executorFuture);
    // The type name is passed in the metadata and comes back through `targetApiName()`, which is
    // how the executor gets to see "001C:Contact".
    auto external = item([&](auto done) {
        draftManager->addExternalAction("001C", {{"DASTREL_ACTION_METADATA_API_NAME", "Contact"}}, done);
    });
    ASSERT_TRUE(external.isSuccess());
    EXPECT_EQ(external.value().operationType, dastrel::DraftActionOperationType::custom);
    std::promise<std::string> processed;
    auto processedFuture = processed.get_future();
    // The queue has nothing else in it, as the edit was removed above, so this step must take the
    // external action and hand it to the executor.
    environment->draftQueue()->processNextAction([&processed](auto result) {
        processed.set_value(result.isSuccess() ? dastrel::rawValue(result.value()) : result.error()->description());
    });
    EXPECT_EQ(testing::await(processedFuture), "SUCCESS");
    EXPECT_EQ(executed.waitFor(1), std::vector<std::string>{"001C:Contact"});
    EXPECT_TRUE(queue().items.empty());
}

// An offline edit outlives its worker: a worker started again over the same store finds the draft in the
// queue, the page reads the edited record through the proxy, and the upload, sent again after the server
// took it but the answer was lost, changes the server's record once.
TEST(WorkerEndToEndTest, AQueuedDraftOutlivesItsWorkerAndTheServerTakesItOnce) {
    testing::LogRecorder log;
    testsupport::PlatformServer server;
    server.start();
    server.putRecord("001A",
                     R"({"id":"001A","apiName":"Account","fields":{"Name":{"value":"Acme","displayValue":null}}})");
    const auto fixture = testsupport::WorkerFixture::load();
    auto network = testsupport::HTTPSNetworkAdapter::make(*platform::foundation::URL::fromString(server.baseURL()),
                                                          server.certificateAuthorityPEM());
    // The database lives in memory and exists as long as this pointer does. Holding it here is
    // what carries the draft from the first worker to the second.
    const auto store = encryptedStore();
    // Both workers are built from the same store, network adapter and fixture, so the second
    // differs from the first only in what it finds in the store.
    const auto boot = [&] {
        auto environment = fixtureEnvironment(fixture, {store, dastrel::NetworkAdapterPlugin::make(network, nullptr)});
        environment->bootstrap("worker", fixture.manifest(), fixture.resourceProvider(), fixture.moduleProvider());
        return environment;
    };
    const auto queueOf = [](const std::shared_ptr<WorkerEnvironment>& environment) {
        std::promise<dastrel::DraftManagerState> answered;
        auto future = answered.get_future();
        environment->draftManager()->getQueue([&answered](auto result) { answered.set_value(result.value()); });
        return testing::await(future);
    };

    auto first = boot();
    ASSERT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready.")));
    Events updates;
    first->dataService()->invokeAdapter("updateRecord", R"({"recordId":"001A","fields":{"Name":"Acme 2"}})",
                                        recordInto(updates, "updated"));
    // The edit must have been answered before the first worker is let go, otherwise the draft
    // might not be stored yet.
    EXPECT_EQ(updates.waitFor(1), std::vector<std::string>{"updated:Acme 2"});
    const auto queued = queueOf(first).items;
    ASSERT_EQ(queued.size(), 1u);
    // Gives up the test's hold on the first environment before the second is booted over the same
    // store.
    first.reset();

    auto second = boot();
    // The log already contains the first worker's ready line, so the wait goes through the
    // environment's own notice.
    awaitReady(*second);
    const auto reread = queueOf(second).items;
    ASSERT_EQ(reread.size(), 1u) << "the draft is read back from the store";
    // The draft keeps its id across the restart. The upload below depends on this, as the id is
    // also the key by which the server recognises a repeated request.
    EXPECT_EQ(reread[0].id, queued[0].id);
    EXPECT_EQ(reread[0].state, dastrel::DraftActionStatus::pending);
    std::promise<std::string> pageRead;
    auto pageFuture = pageRead.get_future();
    // "only-if-cached" rules out a fetch, so the new name must come from the stored data, while
    // the server still has the old one. The record is found under "data" in the proxy's answer.
    second->draftQueueProxy()->callProxyMethod(
        "invokeAdapter", R"(["getRecord", {"recordId": "001A"}, "only-if-cached"])",
        [&pageRead](const std::string& text) { pageRead.set_value(text); },
        [&pageRead](const std::string& text) { pageRead.set_value("error:" + text); });
    EXPECT_EQ(platform::foundation::parseJSON(testing::await(pageFuture)).value()["data"]["fields"]["Name"]["value"],
              "Acme 2");

    // The server took the upload once already, its answer lost on the way back.
    platform::foundation::URLRequest earlier(platform::foundation::URL::fromString(server.url(kRecordPath)).value());
    earlier.setHTTPMethod("PATCH");
    // Sends the same key and body that the worker will use for this draft, so to the server the
    // worker's own upload looks like a repetition.
    earlier.setValue(queued[0].id, "Idempotency-Key");
    earlier.setHTTPBody(R"({"fields":{"Name":"Acme 2"}})");
    platform::net::URLSessionConfiguration configuration;
    configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
    std::promise<int> sent;
    auto sentFuture = sent.get_future();
    const auto session = platform::net::URLSession::make(configuration);
    session->dataTask(earlier, [&sent](auto result) {
        // A request without a response is reported as 0, so the assertion fails with a value and
        // the wait does not run out.
        sent.set_value(result.isSuccess() ? result.value().response.statusCode() : 0);
    });
    ASSERT_EQ(testing::await(sentFuture), 200);
    std::promise<std::string> processed;
    auto processedFuture = processed.get_future();
    second->draftQueue()->processNextAction([&processed](auto result) {
        processed.set_value(result.isSuccess() ? dastrel::rawValue(result.value()) : result.error()->description());
    });
    // The worker treats the answer to a repeated upload as a success and takes the draft out of
    // the queue.
    EXPECT_EQ(testing::await(processedFuture, std::chrono::seconds(20)), "SUCCESS");
    const auto patches = server.requests(kRecordPath);
    // This counts requests of any method on the record's path. Two means the upload made by hand
    // and the worker's: neither the edit nor the reads went to the server.
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches.back().header("Idempotency-Key"), queued[0].id);
    ASSERT_EQ(server.recordEdits().size(), 1u) << "the second upload of the draft changed nothing";
    EXPECT_TRUE(queueOf(second).items.empty());
}

// Requests for another host or without an absolute path are refused; a cancelled request ends once, with
// an error.
TEST(HTTPSNetworkAdapterTest, RefusesOtherTargetsAndEndsCancelledRequestsOnce) {
    testsupport::PlatformServer server;
    server.start();
    server.putRecord("001A", R"({"id":"001A","apiName":"Account","fields":{}})");
    auto adapter = testsupport::HTTPSNetworkAdapter::make(*platform::foundation::URL::fromString(server.baseURL()),
                                                          server.certificateAuthorityPEM());
    // Response and error go to the same list, so a request that ended twice would leave two
    // entries. The returned token is what `cancelRequest` takes.
    const auto send = [&adapter](dastrel::Request request, Events& events) {
        return adapter->sendRequest(
            request, [&events](const dastrel::Response& response) { events.add(std::to_string(response.status)); },
            [&events](const dastrel::NetworkError& error) { events.add(error.description()); });
    };
    const auto request = [](std::optional<std::string> host, std::string path) {
        return dastrel::Request(dastrel::HTTPMethod::GET, std::move(host), std::move(path), {}, {}, std::nullopt,
                                std::nullopt, std::nullopt, std::nullopt);
    };
    // Leaving out the host means the adapter's own server, and naming that server's address is
    // accepted as well. Another host, or a path that does not begin with a slash, is refused with
    // an error.
    const std::pair<dastrel::Request, std::string> cases[] = {
        {request(std::nullopt, kRecordPath), "200"},
        {request("127.0.0.1", kRecordPath), "200"},
        {request("example.test", kRecordPath), "unspecified: Request refused"},
        {request(std::nullopt, "services/data"), "unspecified: Request refused"},
        {request(std::nullopt, "//example.test/services"), "404"},  // a path on this server, not another host
    };
    for (const auto& [sent, expected] : cases) {
        Events events;
        send(sent, events);
        EXPECT_EQ(events.waitFor(1), std::vector<std::string>{expected}) << sent.path;
    }
    // Of the four requests that name this host's or another's valid path or a relative one, just
    // the two with status 200 may show up here; the one for another host must not have been sent
    // to this server.
    EXPECT_EQ(server.requests(kRecordPath).size(), 2u);

    // The server keeps the request waiting, so that the cancellation meets it while it is still
    // open.
    server.holdRequests(kRecordPath);
    Events events;
    const auto token = send(request(std::nullopt, kRecordPath), events);
    // Without this wait the cancellation might come before the request had reached the server.
    ASSERT_TRUE(server.waitForHeldRequests(1));
    adapter->cancelRequest(token);
    // Cancelling the same token again, or one that was never given out, must not produce a further
    // event.
    adapter->cancelRequest(token);
    adapter->cancelRequest("unknown");
    const auto ended = events.waitFor(1);
    ASSERT_EQ(ended.size(), 1u);
    // `rfind` with position 0 tests for a prefix. The text after it is left open.
    EXPECT_EQ(ended[0].rfind("unspecified: ", 0), 0u) << ended[0];
    server.releaseHeldRequests();
    // The server's late answer is let go just before this snapshot. The list must still hold the
    // single error.
    EXPECT_EQ(events.waitFor(0), ended) << "a cancelled request ends once";
}

// Each request and call is answered exactly once whatever the worker does: a second report is dropped,
// a silent run ends when cancelled, a promise rejected without a reason gives the fallback text.
// Answers per call, from any thread: waits until each of `count` calls has an answer.
class AnswerCounts {
public:
    // One counter per call, all starting at 0. The index passed to `add` has to be below this
    // number, as it is used without a range check.
    explicit AnswerCounts(std::size_t count) : answers_(count, 0) {}
    void add(std::size_t call) {
        std::lock_guard lock(mutex_);
        // The total rises with the first answer to a call alone. A repeated answer raises the
        // call's own counter, so it cannot stand in for a call that is still unanswered.
        if (answers_[call]++ == 0) ++answered_;
        changed_.notify_all();
    }
    // True when every call has an answer within `timeout`.
    bool waitForAll(std::size_t count, std::chrono::seconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return answered_ >= count; });
    }
    std::size_t answeredMoreThanOnce() const {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(answers_.begin(), answers_.end(), [](int n) { return n > 1; }));
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> answers_;
    std::size_t answered_ = 0;
};

// Eight threads call the data service while the worker becomes ready, so calls meet the substitute's
// hand-over to the live service: every call is answered, once.
TEST(WorkerEndToEndTest, ConcurrentCallersAcrossTheHandOverAreEachAnsweredOnce) {
    constexpr std::size_t kThreads = 8;
#if defined(__SANITIZE_THREAD__)
    // Each answered call costs milliseconds under the thread sanitizer; fewer still cross the hand-over.
    constexpr std::size_t kCallsPerThread = 200;
    constexpr int kBoots = 1;
#else
    // Eight threads with 2000 calls each make 16000 calls per boot, and each boot is a new chance
    // for calls to fall into the hand-over.
    constexpr std::size_t kCallsPerThread = 2000;
    constexpr int kBoots = 3;
#endif
    const auto fixture = testsupport::WorkerFixture::load();
    const dastrel::AdapterRequestContext onlyIfCached{dastrel::CachePolicy::onlyIfCached(), std::nullopt,
                                                      std::nullopt};
    for (int boot = 0; boot < kBoots; ++boot) {
        // A new environment and a new store for each round, so that each one starts with the
        // substitute and goes through the hand-over again.
        auto environment = fixtureEnvironment(fixture, {encryptedStore()});
        // Shared with the completions: one arriving after a failed wait must find it alive.
        auto answers = std::make_shared<AnswerCounts>(kThreads * kCallsPerThread);
        // Holds the threads back until all of them exist, so that they begin together and run
        // alongside the bootstrap.
        std::atomic<bool> go{false};
        std::vector<std::thread> callers;
        for (std::size_t thread = 0; thread < kThreads; ++thread) {
            // The thread number is copied because the loop variable changes. Everything else is
            // used by reference, which holds because the threads are joined before the round ends.
            callers.emplace_back([&, thread] {
                while (!go) std::this_thread::yield();
                for (std::size_t i = 0; i < kCallsPerThread; ++i) {
                    // Gives each call its own slot: thread 3 with i = 5 and 2000 calls per thread
                    // uses 3 * 2000 + 5 = 6005.
                    const auto call = thread * kCallsPerThread + i;
                    auto answered = [answers, call](const dastrel::AdapterResult&) { answers->add(call); };
                    if (i % 2 == 0) {
                        // The service is asked for anew for each call, so a call may go to the
                        // substitute or to the live service, depending on when it falls. Even and
                        // odd calls use different entry points and cover both.
                        environment->dataService()->invokeAdapter("getRecord", R"({"recordId":"001A"})", onlyIfCached,
                                                                  answered);
                    } else {
                        environment->dataService()->invokeAdapterWithMetadata("getRecord", "{}", {{"n", "1"}},
                                                                              answered);
                    }
                    // Until the worker is ready, calls are spaced so that many meet the hand-over.
                    if (!environment->boundContext()) std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
        }
        // Released before the bootstrap starts, so that calls are already coming in while the
        // worker is being set up.
        go = true;
        environment->bootstrap("worker", fixture.manifest(), fixture.resourceProvider(), fixture.moduleProvider());
        for (auto& caller : callers) caller.join();
        // Joining the threads ends the calling, not the answering, so the outstanding answers are
        // awaited here before the counters are judged.
        EXPECT_TRUE(answers->waitForAll(kThreads * kCallsPerThread, std::chrono::seconds(120))) << "boot " << boot;
        EXPECT_EQ(answers->answeredMoreThanOnce(), 0u) << "boot " << boot;
    }
}

// Each mode makes the fixture break a promise to its callers, with "normal" as the measure. For
// each one the test follows a prefetch, a queue read and a queue step, and compares the full list
// of prefetch events twice: once when enough have come, and again after the later calls were
// answered.
TEST(WorkerFixtureTest, MisbehavingModesAnswerEachRequestOnce) {
    struct Case {
        std::string mode;
        bool cancel;
        std::vector<std::string> prefetch;
        std::string queue;    // getQueue's answer
        std::string process;  // processNextAction's answer
    };
    // A page type that the worker rejects lets a run go from start to end without a store or a
    // network adapter, neither of which this environment has.
    const PageRef unsupported{"standard__recordPage", {}, {{"recordId", "001A"}}};
    const std::string rejected = "address:rejected-standard__recordPage-[Unsupported page type]";
    // In "prefetchReportsTwice" the expected list equals that of "normal", so the repeated report
    // must leave no trace. In "promiseRejectsUndefined" the prefetch is unaffected, while the
    // queue read ends with the fallback text and the queue step with the text "undefined".
    const Case cases[] = {
        {"normal", false, {"state:running-[]", rejected, "state:done-[]"}, "stopped", "NO_ACTION_TO_PROCESS"},
        {"prefetchReportsTwice", false, {"state:running-[]", rejected, "state:done-[]"}, "stopped",
         "NO_ACTION_TO_PROCESS"},
        {"prefetchNeverAnswers", true, {"state:stopped-[]-Prefetch cancelled"}, "stopped", "NO_ACTION_TO_PROCESS"},
        {"noPrefetch", false, {"state:error-[]-Worker offers no prefetch function"}, "stopped",
         "NO_ACTION_TO_PROCESS"},
        {"promiseRejectsUndefined", false, {"state:running-[]", rejected, "state:done-[]"},
         "promiseRejection: An unspecified error occured", "undefined"},
    };
    for (const auto& c : cases) {
        testing::LogRecorder log;
        const auto fixture = testsupport::WorkerFixture::load(c.mode);
        auto environment = bootFixtureWorker(fixture, fixture.moduleProvider());
        ASSERT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready."))) << c.mode;
        Events prefetched;
        const auto id = environment->prefetchService()->prefetch({unsupported}, prefetchConfig(prefetched, 1));
        // A run that is never answered would leave the test waiting, so the cancellation is what
        // ends it. The one event expected in that mode is the "stopped" that follows from it.
        if (c.cancel) environment->prefetchService()->cancel(*id);
        // The wait returns all events that have arrived, so a surplus one that is already there
        // breaks the comparison as surely as a missing one.
        EXPECT_EQ(prefetched.waitFor(c.prefetch.size()), c.prefetch) << c.mode;
        Events answers;
        environment->draftManager()->getQueue([&answers](auto result) {
            answers.add(result.isSuccess() ? dastrel::toRawValue(result.value().queueState)
                                           : result.error()->description());
        });
        EXPECT_EQ(answers.waitFor(1), std::vector<std::string>{c.queue}) << c.mode;
        std::promise<std::string> processed;
        auto future = processed.get_future();
        environment->draftQueue()->processNextAction([&processed](auto result) {
            processed.set_value(result.isSuccess() ? dastrel::rawValue(result.value()) : result.error()->description());
        });
        EXPECT_EQ(testing::await(future), c.process) << c.mode;
        // A late report would have arrived by now behind the answers above.
        EXPECT_EQ(prefetched.waitFor(0), c.prefetch) << c.mode;
    }
}

}  // namespace
}  // namespace corvessa
