// The fixture application end to end: the real boot manager downloads it from the local HTTPS platform
// server; its worker boots over a SQLCipher record store and the HTTPS network adapter and answers the
// calls made before it was ready; its page becomes ready in the hybrid container, routes, and reaches
// native code; a prefetch fills the binary cache; and a second boot runs from the caches alone.
#include "Corvessa/Console/ConsoleCapture.h"
#include "Corvessa/MHC/HybridContainerError.h"
#include "Corvessa/Tests/HybridContainerTestSupport.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueuePlugin.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "TestSupport/Worker/HTTPSNetworkAdapter.h"

#include <gtest/gtest.h>

#include <mutex>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using testing::ContainerHarness;
using testing::PageEventRecorder;
using Texts = std::vector<std::string>;

constexpr const char* kRecordPath = "/services/data/v58.0/ui-api/records/001A";
constexpr const char* kLogoPath = "/resource/1234567890123/logo.png";

// Texts that arrive from any thread, read on the main thread while the loop runs.
class Heard {
public:
    void add(std::string text) {
        std::lock_guard lock(mutex_);
        texts_.push_back(std::move(text));
    }
    Texts texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    bool contains(const std::string& text) const {
        auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

private:
    mutable std::mutex mutex_;
    Texts texts_;
};

// "<label>:<Name>" of a record answer, or "<label>:<error>".
std::function<void(dastrel::AdapterResult)> recordInto(Heard& heard, const std::string& label) {
    return [&heard, label](dastrel::AdapterResult result) {
        heard.add(label + ":" +
                  (result.isSuccess() ? result.value()["fields"]["Name"]["value"].get<std::string>()
                                      : result.error()->description()));
    };
}

std::size_t requestCount(const testsupport::PlatformServer& server, const std::string& path,
                         const std::string& method) {
    const auto requests = server.requests(path);
    return static_cast<std::size_t>(
        std::count_if(requests.begin(), requests.end(), [&](const auto& request) { return request.method == method; }));
}

// The fixture harness with the draft-queue page plugin, the task capture on, and the worker plugins the
// host hands every worker: an encrypted record store file and the HTTPS network adapter.
class EndToEndBootWebTest : public ::testing::Test {
protected:
    EndToEndBootWebTest() : harness(withDraftQueue(draftQueuePlugin)) {
        ConsoleCapture::setupDebugConsoleLoggers();
        harness.server.putRecord(
            "001A", R"({"id":"001A","apiName":"Account","fields":{"Name":{"value":"Acme","displayValue":null}}})");
        store = dastrel::SQLiteStore::open(
            {harness.root.path() / "records",
             dastrel::SQLiteStore::EncryptionOption::key([](auto) { return platform::foundation::Data(32, '\x5A'); })});
        harness.host->setWorkerPlugins(
            {WorkerPlugin::custom(store), WorkerPlugin::network(testsupport::HTTPSNetworkAdapter::make(
                                              *platform::foundation::URL::fromString(harness.server.baseURL()),
                                              harness.server.certificateAuthorityPEM()))});
    }
    ~EndToEndBootWebTest() override { ConsoleCapture::destroyDebugConsoleLoggers(); }

    static testing::ContainerOptions withDraftQueue(std::shared_ptr<dastrel::DraftQueuePlugin>& plugin) {
        plugin = dastrel::DraftQueuePlugin::make();
        testing::ContainerOptions options;
        options.additionalPlugins = {plugin};
        return options;
    }

    // Runs the loop until `predicate` holds, looking again at least every 20 ms: the worker's answers
    // arrive on other threads and need not wake the loop.
    bool eventually(const std::function<bool()>& predicate) {
        const auto deadline = std::chrono::steady_clock::now() + platform::web::testing::kSafetyLimit;
        while (!harness.loop->runUntil(predicate, std::chrono::milliseconds(20))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    }
    // Boots the manager's workers, running the loop until the completion came.
    void bootWorkers(BootstrapManager& manager) {
        auto booted = std::make_shared<Heard>();
        manager.bootstrapWorkerEnvironments(
            nullptr, [booted](auto error) { booted->add(error ? error->description() : "booted"); });
        ASSERT_TRUE(eventually([&] { return !booted->texts().empty(); }));
        EXPECT_EQ(booted->texts(), Texts{"booted"});
    }
    bool waitFor(const Heard& heard, const std::string& text) {
        return eventually([&] { return heard.contains(text); });
    }
    // The draft queue's next action, processed.
    std::string processNextAction(dastrel::DraftQueue& queue) {
        auto answer = std::make_shared<Heard>();
        queue.processNextAction([answer](auto result) {
            answer->add(result.isSuccess() ? dastrel::rawValue(result.value()) : result.error()->description());
        });
        eventually([&] { return !answer->texts().empty(); });
        return answer->texts().empty() ? "no answer" : answer->texts().front();
    }
    // The value the page's promise `expression` resolves to, or the rejection's text.
    JSON awaited(const std::string& expression) {
        auto result = platform::web::testing::runAsyncFunction(*harness.loop, *harness.container->webView(),
                                                               "return await " + expression + ";", JSON::object());
        return result.isSuccess() ? result.value() : JSON(result.error() ? result.error()->description() : "none");
    }
    // Whether the fixture image in `container`'s page gets shown.
    bool imageShown(HybridContainer& container) {
        return harness.waitUntil([&] {
            auto width = platform::web::testing::runScript(
                *harness.loop, *container.webView(), "(document.getElementById('fixture-image') || {}).naturalWidth");
            return width.isSuccess() && width.value() == JSON(2);
        });
    }
    // The text of `expression` evaluated in the worker's context ("none" for undefined or a failure).
    static std::string workerValue(WorkerContext& context, const std::string& expression) {
        return context.queue()->sync([&] {
            auto result = context.evaluate(expression, std::nullopt);
            return result.isSuccess() && result.value() ? result.value()->toString() : std::string("none");
        });
    }

    std::shared_ptr<dastrel::DraftQueuePlugin> draftQueuePlugin;
    ContainerHarness harness;
    std::shared_ptr<dastrel::SQLiteStore> store;
};

TEST_F(EndToEndBootWebTest, TheDownloadedApplicationBootsIntoTheWorkerAndTheContainerThenAgainFromCache) {
    auto& server = harness.server;
    auto& manager = *harness.manager;

    // The worker: calls made before it is ready are answered once it is, queue start before the queue read.
    auto environment = manager.workerEnvironment("worker");
    draftQueuePlugin->setDraftQueue(environment->draftQueueProxy());
    Heard data, drafts, listened;
    environment->dataService()->invokeAdapter("getRecord", R"({"recordId":"001A","fields":["Account.Name"]})",
                                              recordInto(data, "early"));
    environment->draftManager()->getQueue([&drafts](auto result) {
        drafts.add(result.isSuccess() ? "queue:" + dastrel::toRawValue(result.value().queueState)
                                      : result.error()->description());
    });
    environment->draftManager()->startQueue();
    EXPECT_TRUE(data.texts().empty());
    bootWorkers(manager);
    ASSERT_TRUE(waitFor(data, "early:Acme"));
    ASSERT_TRUE(waitFor(drafts, "queue:started"));

    // A record comes once over HTTPS, then from the store while the server drops every connection.
    auto dataService = environment->dataService();
    EXPECT_EQ(requestCount(server, kRecordPath, "GET"), 1u);
    server.setFailureMode(testsupport::PlatformServer::FailureMode::dropConnection);
    dataService->invokeAdapter("getRecord", R"({"recordId":"001A"})", recordInto(data, "offline"));
    EXPECT_TRUE(waitFor(data, "offline:Acme"));
    EXPECT_EQ(requestCount(server, kRecordPath, "GET"), 1u);
    server.setFailureMode(testsupport::PlatformServer::FailureMode::none);

    // A draft: queued by an edit, heard by the listener, uploaded by PATCH; with the server down the
    // upload is a network error.
    auto listener = environment->draftManager()->registerOnChangedListener(
        [&listened](const auto&, dastrel::DraftQueueItemOperationType type, const auto&) {
            listened.add(dastrel::toRawValue(type));
        });
    dataService->invokeAdapter("updateRecord", R"({"recordId":"001A","fields":{"Name":"Acme 2"}})",
                               recordInto(data, "updated"));
    ASSERT_TRUE(waitFor(listened, "added"));
    auto draftQueue = environment->draftQueue();
    ASSERT_TRUE(draftQueue);

    // The page: ready in the container, routed to a quick action and to a page it does not have.
    auto recorder = std::make_shared<PageEventRecorder>();
    harness.container->setInstrumentation(recorder);
    harness.bootUntilReady();
    auto quickAction = testing::makeViewController(harness.container, recorder, "standard__quickAction");
    quickAction->view();
    ASSERT_TRUE(harness.waitUntil([&] { return recorder->events.size() >= 6; }));
    EXPECT_EQ(recorder->events,
              (Texts{"bootStart", "bootEnd", "start standard__quickAction", "routeStart standard__quickAction",
                     "succeed standard__quickAction", "routeEnd standard__quickAction"}));
    EXPECT_TRUE(harness.valueOf("document.querySelector('main[vwr-root]').textContent.endsWith("
                                "'standard__quickActionEdit001A')") == JSON(true));
    recorder->events.clear();
    auto missing = testing::makeViewController(harness.container, recorder, "fixture__missing");
    missing->view();
    ASSERT_TRUE(harness.waitUntil([&] { return recorder->events.size() >= 4; }));
    EXPECT_EQ(recorder->events, (Texts{"start fixture__missing", "routeStart fixture__missing", "fail fixture__missing",
                                       "routeEnd fixture__missing error"}));
    ASSERT_EQ(recorder->errors.size(), 1u);
    EXPECT_NE(recorder->errors[0]->description().find("No page for fixture__missing"), std::string::npos)
        << recorder->errors[0]->description();

    // Page requests reach native code; the draft queue's answer comes from the worker through the proxy.
    recorder->events.clear();
    harness.run(R"(fixture.navigate('{"type":"standard__recordPage"}', false); 0)");
    harness.run(R"(fixture.toast({title: "Saved", message: "m", variant: "success", mode: "dismissible"}); 0)");
    ASSERT_TRUE(harness.waitUntil([&] { return recorder->events.size() >= 2; }));
    EXPECT_EQ(recorder->events, (Texts{R"(navigate {"type":"standard__recordPage"} false)", "toast Saved success"}));
    auto queue = awaited("fixture.callDraftQueue('getQueue', [])");
    ASSERT_TRUE(queue.is_string()) << queue;
    auto state = platform::foundation::parseJSON(queue.get<std::string>());
    ASSERT_TRUE(state) << queue;
    ASSERT_EQ((*state)["items"].size(), 1u) << queue;
    EXPECT_EQ((*state)["items"][0]["targetId"], "001A");

    // The page's instance image is rewritten to "nativeimage" and comes through the binary cache. It is
    // fetched once the page has loaded, so it is waited for before the server drops connections below: a
    // fetch that met a dropped connection would leave it broken.
    ASSERT_TRUE(imageShown(*harness.container));
    EXPECT_TRUE(
        harness.valueOf("document.getElementById('fixture-image').src").get<std::string>().starts_with("nativeimage:"));
    EXPECT_TRUE(manager.binaryDataManager()->cachedBinaryData(testing::url(server.url(testing::kFixtureImagePath))));

    // The draft goes up.
    server.setFailureMode(testsupport::PlatformServer::FailureMode::dropConnection);
    EXPECT_EQ(processNextAction(*draftQueue), "NETWORK_ERROR");
    server.setFailureMode(testsupport::PlatformServer::FailureMode::none);
    EXPECT_EQ(processNextAction(*draftQueue), "SUCCESS");
    EXPECT_TRUE(waitFor(listened, "completed"));
    ASSERT_EQ(requestCount(server, kRecordPath, "PATCH"), 2u);
    EXPECT_EQ(server.requests(kRecordPath).back().body, R"({"fields":{"Name":"Acme 2"}})");
    listener->unsubscribe();

    // A prefetch reports in order and ends only once the recorded static resource is in the binary cache.
    const auto logo = testing::url(server.url(kLogoPath));
    Heard prefetched;
    bool logoCachedAtDone = false;
    const PageRef quickActionRef{"standard__quickAction", {{"actionName", "Account.Edit"}}, {{"recordId", "001A"}}};
    const PageRef unsupported{"standard__recordPage", {}, {{"recordId", "001A"}}};
    ASSERT_TRUE(environment->prefetchService()->prefetch(
        {quickActionRef, unsupported},
        PrefetchConfig(
            [&](const PrefetchStatus& status) {
                if (status.description().starts_with("done"))
                    logoCachedAtDone = bool(manager.binaryDataManager()->cachedBinaryData(logo));
                prefetched.add("state:" + status.description());
            },
            [&](const AddressStatus& status) { prefetched.add("address:" + status.description()); }, 1, std::nullopt,
            false)));
    ASSERT_TRUE(waitFor(prefetched, "state:done-[]"));
    EXPECT_EQ(prefetched.texts(),
              (Texts{"state:running-[]", "address:completed-standard__quickAction",
                     "address:rejected-standard__recordPage-[Unsupported page type]", "state:done-[]"}));
    EXPECT_TRUE(logoCachedAtDone);
    EXPECT_EQ(server.requests(kLogoPath).size(), 1u);
    EXPECT_FALSE(
        manager.cachedModule(ModuleReference{ModuleReference::ImportType::staticImport, "c/recordView", "1"}).empty());
    const auto tasks = ConsoleCapture::taskLogger()->values();
    const auto prefetchTasks = std::count_if(tasks.begin(), tasks.end(), [](const auto& task) {
        return task->name() == "Prefetch PageRef" && task->note() == "page ref count: 2";
    });
    EXPECT_EQ(prefetchTasks, 1);

    // Offline, the worker's request for the static resource is answered from the binary cache. (The
    // second boot's manager is made first: its configuration holds the running server's address.)
    auto secondManager = harness.makeManager(ServerAPIVersion::v58, false);
    server.stop();
    auto context = environment->boundContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(workerValue(*context, std::string("__cumulex.plugins.DastrelNetworkAdapter.sendRequest({method: 'GET', "
                                                "path: '") +
                                        kLogoPath +
                                        "', queryParams: {}, headers: {}}, r => globalThis.logo = r.status, "
                                        "e => globalThis.logo = 'error'), 'sent'"),
              "sent");
    EXPECT_TRUE(eventually([&] { return workerValue(*context, "String(globalThis.logo)") == "200"; }))
        << workerValue(*context, "String(globalThis.logo)");

    // A second boot from the caches alone: the page is ready and shows the cached image, and the worker
    // answers from its store.
    auto bootstrapper = std::make_shared<testing::TestRuntimeBootstrapper>(secondManager);
    auto container = HybridContainer::make("Tests", secondManager, bootstrapper, {}, {}, true, false);
    bootstrapper->setWebView(container->webView());
    container->bootstrap();
    ASSERT_TRUE(harness.waitUntil([&] {
        return container->runtimeController()->state().kind == RuntimeState::Kind::ready;
    })) << container->runtimeController()->state().description();
    EXPECT_TRUE(imageShown(*container));
    bootWorkers(*secondManager);
    Heard again;
    secondManager->workerEnvironment("worker")->dataService()->invokeAdapter("getRecord", R"({"recordId":"001A"})",
                                                                             recordInto(again, "again"));
    EXPECT_TRUE(waitFor(again, "again:Acme 2")) << ::testing::PrintToString(again.texts());
}

}  // namespace
}  // namespace corvessa
