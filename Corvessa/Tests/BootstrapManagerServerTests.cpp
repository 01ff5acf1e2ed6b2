// The boot manager's download and update of the application against the local platform server, over
// real HTTPS: the first download, its failures, updates, a staged copy that is still current,
// overlapping calls, and when the downloaded entries are made durable.
#include "Corvessa/BootManager/StagedCopy.h"
#include "Corvessa/Console/ConsoleCapture.h"
#include "Corvessa/Tests/BootstrapManagerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using testsupport::WebRuntimeApp;
using testsupport::WebRuntimeFailure;
using testsupport::WebRuntimeRoute;

// Tests that need several cases replace `host` and call serve() for each of them, while server,
// session and task log stay the same throughout one test. The task log is reached through static
// calls and not through the fixture, so TearDown destroys the loggers; a test that counts root
// tasks relies on starting with none.
class BootstrapManagerServerTests : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
    }
    void TearDown() override { ConsoleCapture::destroyDebugConsoleLoggers(); }

    std::shared_ptr<BootstrapManager> makeManager() {
        return BootstrapManager::make(host, session, testing::serverConfiguration(server), testing::fakeParts(made));
    }

    // May be called again while the server runs: later downloads are expected to see the newest
    // application, which is how the update tests change what is served.
    void serve(WebRuntimeApp served) {
        app = served;
        testsupport::serveWebRuntimeApp(server, std::move(served));
    }

    // The root task the last download handed to the task log.
    std::shared_ptr<ConsoleTask> lastRootTask() const {
        // The newest task is at the back. The result is null when nothing has been logged, so
        // callers assert it before use.
        auto tasks = ConsoleCapture::taskLogger()->values();
        return tasks.empty() ? nullptr : tasks.back();
    }

    // Keys of a store other than its role flag.
    static std::vector<std::string> contentKeys(const KeyValueStore& store) {
        // The role flag stays in a store that has been cleared, so it is dropped here to let
        // callers compare with an empty list. A store that gives no key list counts as empty.
        auto keys = store.keys().value_or(std::vector<std::string>{});
        std::erase(keys, "isProduction");
        return keys;
    }

    // Resources and modules are staged in separate stores, and a copy counts as ready only when
    // both are marked.
    static bool stagingReady(const BootstrapManager& manager) {
        return manager.resourceStore()->isStagingCacheUpdateReady() &&
               manager.moduleManager()->moduleStore()->isStagingCacheUpdateReady();
    }

    // Counts over all requests recorded since the server started, so it grows with each download
    // in a test.
    int manifestRequests() const {
        auto requests = server.requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto& request) {
            return request.path == WebRuntimeApp::kManifestPath;
        }));
    }

    testing::TemporaryDataRoot root;
    testsupport::PlatformServer server;
    std::shared_ptr<testing::NetworkTestHostApp> host;
    std::shared_ptr<outside::observability::InMemoryInstrumentedSession> session =
        outside::observability::InMemoryInstrumentedSession::make();
    testing::MadeParts made;
    WebRuntimeApp app = WebRuntimeApp::fixture();
};

// A first download fills staging and leaves production without a manifest, since promotion is a
// separate step. The same counts are then checked in two places: 2 resources and 3 root modules in
// the task's note and in the activity's message.
TEST_F(BootstrapManagerServerTests, FirstDownloadStagesTheApplicationWithItsTaskTreeAndCounters) {
    auto manager = makeManager();
    auto result = testing::downloadApp(*manager);
    ASSERT_TRUE(result.isSuccess()) << testing::outcome(result);
    EXPECT_TRUE(result.value());

    EXPECT_TRUE(stagingReady(*manager));
    EXPECT_FALSE(manager->resourceStore()->manifest(CacheType::production));
    auto staged = manager->resourceStore()->manifest(CacheType::staging);
    ASSERT_TRUE(staged);
    EXPECT_TRUE(isStagedCopyComplete(*manager->resourceStore(), *manager->moduleManager()->moduleStore(),
                                     testing::url(server.baseURL())));

    auto task = lastRootTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->name(), "Download App Data");
    EXPECT_EQ(testing::childNames(*task), (std::vector<std::string>{"Download Manifest", "Download Resources and Modules"}));
    EXPECT_EQ((*task->childTasks())[1]->note(), "2 resources + 3 root modules");
    EXPECT_FALSE(task->error());

    auto activities = session->activities();
    auto priming = std::find_if(activities.begin(), activities.end(), [](const auto& a) { return a.name == "AppPriming"; });
    ASSERT_NE(priming, activities.end());
    EXPECT_TRUE(priming->stopped);
    ASSERT_FALSE(priming->steps.empty());
    // The search runs backwards, so the last message step of the activity is the one examined.
    auto step = std::find_if(priming->steps.rbegin(), priming->steps.rend(), [](const auto& s) { return s.kind == "message"; });
    ASSERT_NE(step, priming->steps.rend());
    const auto& message = step->detail;
    EXPECT_EQ(message["endpointUrl"], manager->remoteEndpointURL().absoluteString());
    EXPECT_EQ(message["resourceCount"], 2);
    EXPECT_EQ(message["requiredModuleCount"], 3);
    EXPECT_EQ(message["workerCount"], 1);
}

// A failing manifest ends the download before its second step, so the root task has one child. A
// failing resource or mapping shows up in the second step, so there are two children and one
// shared error text.
TEST_F(BootstrapManagerServerTests, AFailedFirstDownloadReportsItsCaseAndClearsBothStagingStores) {
    struct Case {
        WebRuntimeRoute route;
        std::string error;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {WebRuntimeRoute::manifest, "Manifest download failed!", {"Download Manifest"}},
        {WebRuntimeRoute::resource, "Resource and module downloads failed!",
         {"Download Manifest", "Download Resources and Modules"}},
        {WebRuntimeRoute::mapping, "Resource and module downloads failed!",
         {"Download Manifest", "Download Resources and Modules"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error + " " + std::to_string(static_cast<int>(c.route)));
        // The host supplies the stores, so a new one gives each case stores of its own and keeps
        // it a first download.
        host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
        auto failing = WebRuntimeApp::fixture();
        failing.failures[c.route] = WebRuntimeFailure::serverErrorWithoutBody;
        serve(failing);
        auto manager = makeManager();
        auto result = testing::downloadApp(*manager);
        ASSERT_TRUE(result.isFailure());
        // The caller and the root task must carry the same error text; the task is checked a few
        // lines below.
        EXPECT_EQ(result.error()->description(), c.error);
        auto task = lastRootTask();
        ASSERT_TRUE(task);
        EXPECT_EQ(task->error(), c.error);
        EXPECT_EQ(testing::childNames(*task), c.children);
        // Nothing but the role flag may remain in either staging store, so that no later call
        // finds half a copy.
        EXPECT_EQ(contentKeys(*manager->resourceStore()->stagingCache()), std::vector<std::string>{});
        EXPECT_EQ(contentKeys(*manager->moduleManager()->moduleStore()->stagingCache()), std::vector<std::string>{});
    }
}

// Each case downloads and promotes the fixture, changes what the server offers, and downloads
// again. With a production copy in place the second run is logged as "Update App Data" instead of
// "Download App Data".
TEST_F(BootstrapManagerServerTests, UpdatesOfAPromotedCopy) {
    struct Case {
        std::string name;
        std::function<void(WebRuntimeApp&)> change;
        std::string outcome;
        bool changed;
        std::string note;
    };
    // `changed` is compared with the result only on success, but it also states whether a copy
    // must be staged afterwards, so the failing cases set it to false. A manifest failure reads
    // "App update failed!" here, unlike the "Manifest download failed!" of a first download. An
    // empty note is not checked.
    const Case cases[] = {
        {"unchanged", [](WebRuntimeApp&) {}, "success", false, "no update"},
        {"changed module", [](WebRuntimeApp& a) { a.changeModuleVersion("app/util", "2"); }, "success", true,
         "app updated"},
        {"manifest fails", [](WebRuntimeApp& a) { a.failures[WebRuntimeRoute::manifest] = WebRuntimeFailure::notFoundWithoutBody; },
         "App update failed!", false, ""},
        {"changed module fails", [](WebRuntimeApp& a) {
             a.changeModuleVersion("app/util", "2");
             // Bundle and module routes both fail, so the changed module can't be had through
             // either of them.
             a.failures[WebRuntimeRoute::bundle] = WebRuntimeFailure::serverErrorWithoutBody;
             a.failures[WebRuntimeRoute::module] = WebRuntimeFailure::serverErrorWithoutBody;
         },
         "Resource and module downloads failed!", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
        serve(WebRuntimeApp::fixture());
        auto manager = makeManager();
        // The update under test needs a production copy, so this download and the promotion have
        // to succeed before the served application changes.
        ASSERT_TRUE(testing::downloadApp(*manager).isSuccess());
        manager->promoteCachesIfReady();
        ASSERT_TRUE(manager->resourceStore()->manifest(CacheType::production));

        auto served = WebRuntimeApp::fixture();
        c.change(served);
        serve(served);
        auto result = testing::downloadApp(*manager);
        EXPECT_EQ(testing::outcome(result), c.outcome);
        if (result.isSuccess()) {
            EXPECT_EQ(result.value(), c.changed);
        }
        auto task = lastRootTask();
        ASSERT_TRUE(task);
        EXPECT_EQ(task->name(), "Update App Data");
        if (!c.note.empty()) {
            EXPECT_EQ(task->note(), c.note);
        }
        // Staging is ready exactly when something changed. Otherwise, whether there was no update
        // or it failed, both staging stores must be back to empty.
        EXPECT_EQ(stagingReady(*manager), c.changed);
        if (!c.changed) {
            EXPECT_EQ(contentKeys(*manager->resourceStore()->stagingCache()), std::vector<std::string>{});
            EXPECT_EQ(contentKeys(*manager->moduleManager()->moduleStore()->stagingCache()), std::vector<std::string>{});
        }
        // Checked for every case: an update, successful or not, leaves a production manifest in
        // place until the next promotion.
        EXPECT_TRUE(manager->resourceStore()->manifest(CacheType::production));
    }
}

TEST_F(BootstrapManagerServerTests, AStagedCopyThatStillMatchesTheServerIsKeptAndPromotedLater) {
    auto manager = makeManager();
    ASSERT_TRUE(testing::downloadApp(*manager).isSuccess());
    auto stagedKeys = contentKeys(*manager->resourceStore()->stagingCache());

    auto again = testing::downloadApp(*manager);
    ASSERT_TRUE(again.isSuccess()) << testing::outcome(again);
    // True although the server offers nothing new since the first call, because a staged copy is
    // still waiting to be promoted. Compare the "unchanged" update above, where the copy was
    // already promoted and the result is false.
    EXPECT_TRUE(again.value());
    EXPECT_TRUE(stagingReady(*manager));
    EXPECT_EQ(lastRootTask()->note(), "app updated");

    manager->promoteCachesIfReady();
    EXPECT_TRUE(manager->resourceStore()->manifest(CacheType::production));
    // Promotion takes the manifest out of staging as well as putting it into production.
    EXPECT_FALSE(manager->resourceStore()->manifest(CacheType::staging));
}

// Both calls are made before either result is awaited, so the second meets a running download.
// Each callback still gets its own successful result, but there is one manifest request and one
// root task for the two.
TEST_F(BootstrapManagerServerTests, OverlappingDownloadsJoinTheRunningOne) {
    auto manager = makeManager();
    std::promise<platform::foundation::Result<bool>> first, second;
    auto firstFuture = first.get_future();
    auto secondFuture = second.get_future();
    manager->downloadApp(nullptr, [&first](auto result) { first.set_value(std::move(result)); });
    manager->downloadApp(nullptr, [&second](auto result) { second.set_value(std::move(result)); });
    auto firstResult = testing::awaitOnMain(std::move(firstFuture));
    auto secondResult = testing::awaitOnMain(std::move(secondFuture));
    ASSERT_TRUE(firstResult.isSuccess() && secondResult.isSuccess());
    EXPECT_TRUE(firstResult.value() && secondResult.value());
    EXPECT_EQ(manifestRequests(), 1);
    EXPECT_EQ(ConsoleCapture::taskLogger()->values().size(), 1u);

    // A call after the joined one ends starts a new download.
    ASSERT_TRUE(testing::downloadApp(*manager).isSuccess());
    EXPECT_EQ(manifestRequests(), 2);
}

// The writes and durability calls of all stores of a host, in order; the store named `failing` cannot
// make its writes durable.
class DurabilityLog {
public:
    // One log is shared by the stores of a host, so their calls end up in a single order that can
    // be compared across stores. The mutex guards the event list; the failing ID is const and is
    // read without it.
    explicit DurabilityLog(std::string failing) : failing_(std::move(failing)) {}
    void add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    // Returns a copy made under the lock, so the caller can search it while stores go on adding
    // events.
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool fails(const std::string& storeID) const { return storeID == failing_; }

private:
    const std::string failing_;
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// Each override records the call before acting, so the log keeps the order in which calls were
// made. Writes and removals then go on to the in-memory store, while the two durability calls are
// only recorded.
class DurabilityLoggingStore : public testing::InMemoryKeyValueStore {
public:
    DurabilityLoggingStore(const std::string& storeID, std::shared_ptr<DurabilityLog> log)
        : InMemoryKeyValueStore(storeID), log_(std::move(log)) {}
    void setValue(const std::string& value, const std::string& key) override {
        log_->add("set " + storeID() + " " + key);
        InMemoryKeyValueStore::setValue(value, key);
    }
    bool removeValue(const std::string& key) override {
        log_->add("remove " + storeID() + " " + key);
        return InMemoryKeyValueStore::removeValue(key);
    }
    void deferDurability() override { log_->add("defer " + storeID()); }
    // The call is recorded even when the store reports failure, so a failed flush can still be
    // found in the events.
    bool makeDurable() override {
        log_->add("durable " + storeID());
        return !log_->fails(storeID());
    }

private:
    const std::shared_ptr<DurabilityLog> log_;
};

// Both ready marks are removed durably before the first staged write. The downloaded resources and
// modules (keyed by URL) of each staging store are then written between its deferral and its durability
// call, and the copy is marked ready only after both stores made them durable; a store that cannot make
// its writes durable fails the download and nothing is marked ready.
TEST_F(BootstrapManagerServerTests, DownloadedEntriesAreMadeDurableBeforeTheCopyIsMarkedReady) {
    const std::vector<std::string> stagingStores{DuoCacheStore::CacheID::resourceCache2,
                                                 DuoCacheStore::CacheID::moduleCache2};
    for (const std::string failing : {"", DuoCacheStore::CacheID::moduleCache2}) {
        SCOPED_TRACE("failing store: " + failing);
        auto log = std::make_shared<DurabilityLog>(failing);
        // The lambda holds its own shared pointer to the log and hands it to each store it makes,
        // so the log lives as long as any of them.
        host = std::make_shared<testing::NetworkTestHostApp>(
            server.certificateAuthorityPEM(),
            [log](const std::string& storeID) { return std::make_shared<DurabilityLoggingStore>(storeID, log); });
        auto result = testing::downloadApp(*makeManager());
        const auto events = log->events();
        // Gives the index of the first such event, or the number of events if there is none. "Less
        // than the size" therefore means that it happened, and "equal to the size" that it did
        // not.
        const auto at = [&events](const std::string& event) {
            return std::find(events.begin(), events.end(), event) - events.begin();
        };
        // Like `at`, but searching from a given index. Starting at the size, as after a missing
        // event, searches an empty range and gives the size again.
        const auto firstFrom = [&events](std::ptrdiff_t from, const std::string& event) {
            return std::find(events.begin() + from, events.end(), event) - events.begin();
        };
        // Downloaded entries are recognised by their URL keys. Other writes to the same stores,
        // such as the ready mark, must not count as staged content.
        const auto isStagedWrite = [&](const std::string& event) {
            return event.starts_with("set " + stagingStores[0] + " https://") ||
                   event.starts_with("set " + stagingStores[1] + " https://");
        };
        const auto firstStagedWrite = std::find_if(events.begin(), events.end(), isStagedWrite) - events.begin();
        for (const auto& store : stagingStores) {
            const auto removal = at("remove " + store + " isUpdateReady");
            EXPECT_LT(removal, std::ssize(events)) << store;
            // The durability call is looked for after the removal, since an earlier one would say
            // nothing about the removed mark. In the failing pass nothing is staged, so the limit
            // is the event count and this only asks that the call was made.
            EXPECT_LT(firstFrom(removal, "durable " + store), firstStagedWrite) << store;
        }
        // The earlier of the two marks, so a flush that comes before it comes before both.
        const auto firstReadyMark = std::min(at("set " + stagingStores[0] + " isUpdateReady"),
                                             at("set " + stagingStores[1] + " isUpdateReady"));
        if (!failing.empty()) {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error()->description(), "Resource and module downloads failed!");
            // The store already fails when the removal of its ready mark is to be made durable, so
            // the download ends before its first staged write.
            EXPECT_EQ(firstStagedWrite, std::ssize(events)) << "nothing is staged";
            EXPECT_EQ(firstReadyMark, std::ssize(events));
            continue;
        }
        ASSERT_TRUE(result.isSuccess()) << testing::outcome(result);
        for (const auto& store : stagingStores) {
            // One flush for the whole download: deferred from before its first write, durable once after
            // its last one, before the first ready mark.
            const auto flush = firstFrom(firstStagedWrite, "durable " + store);
            // base() of a reverse iterator points one past the element found, hence the final - 1.
            // A last write at index 4 has its base at 5, and 5 - 1 gives 4 again.
            const auto lastStaged = std::find_if(events.rbegin(), events.rend(), [&](const auto& event) {
                                        return event.starts_with("set " + store + " https://");
                                    }).base() - events.begin() - 1;
            // No deferral may fall between the first staged write and the flush, so the one in
            // force began earlier. With 12 events, a flush at 9 and no later deferral this
            // compares 12 > 9. If the flush were missing, both sides would be at least 12 and the
            // check would fail.
            EXPECT_GT(firstFrom(firstStagedWrite, "defer " + store), flush) << store;
            EXPECT_LT(lastStaged, flush) << store;
            EXPECT_LT(flush, firstReadyMark) << store;
        }
    }
}

}  // namespace
}  // namespace corvessa
