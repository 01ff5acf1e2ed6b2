// The worker environment booted from the JavaScript fixture application of TestSupport/Worker, its
// modules served by the fixture's module plugin: the ready binding's outcome in each fixture mode.
#include "Corvessa/Console/JSLoggerPlugin.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Dastrel/Sources/Core/DataService.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/Worker/FixtureModulePlugin.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <thread>

namespace corvessa {
namespace {

// Waits until `recorder` saw `line` (the binding runs in a block posted to the worker's queue).
bool fixtureLogged(testing::LogRecorder& recorder, const std::string& line) {
    for (int i = 0; i < 1000; ++i) {
        auto lines = recorder.lines();
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string workerLine(const std::string& message, LogLevel level = LogLevel::info) {
    return Logger::formatLine(message, level, Logger::Subsystem::worker, Logger::Category::unspecified);
}

// A worker environment with the fixture's module plugin and the script logger, booted from `fixture`
// with `modules` as its module provider.
std::shared_ptr<WorkerEnvironment> bootFixtureWorker(const testsupport::WorkerFixture& fixture,
                                                     const ModuleProvider& modules,
                                                     std::shared_ptr<outside::cumulex::Plugin> store = nullptr) {
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins{
        std::make_shared<testsupport::FixtureModulePlugin>(fixture.app()), std::make_shared<JSLoggerPlugin>()};
    if (store) plugins.push_back(std::move(store));
    auto environment =
        WorkerEnvironment::make(*platform::foundation::URL::fromString("https://example.test/"), plugins, {}, {},
                                WorkerEnvironmentState::startingState(), nullptr, nullptr, false);
    environment->bootstrap("worker", fixture.manifest(), fixture.resourceProvider(), modules);
    return environment;
}

// (specifier, code) of each definition, in a stable order.
std::set<std::pair<std::string, std::string>> specifiersAndCode(const std::vector<ModuleDefinition>& definitions) {
    std::set<std::pair<std::string, std::string>> pieces;
    for (const auto& definition : definitions) pieces.emplace(definition.specifier, definition.code);
    return pieces;
}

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
    const auto loaderLine = Logger::formatLine(
        "vwr/bootstrap could not load c/recordWorker: Error: fixture mode throwOnLoad", LogLevel::error,
        Logger::Subsystem::unspecified, Logger::Category::js);
    for (const auto& c : cases) {
        testing::LogRecorder log;
        const auto fixture = testsupport::WorkerFixture::load(c.mode);
        auto environment = bootFixtureWorker(fixture, fixture.moduleProvider());
        auto substitute = environment->dataService();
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
        EXPECT_EQ(environment->draftQueue() != nullptr, c.draftQueue) << c.mode;
        if (c.mode == "throwOnLoad") {
            EXPECT_TRUE(fixtureLogged(log, loaderLine)) << "the loader reports the failure";
        }
    }
}

TEST(WorkerFixtureTest, TheWorkerApiAnswersFromTheStoreAndEchoes) {
    testing::LogRecorder log;
    const auto fixture = testsupport::WorkerFixture::load();
    auto store = dastrel::SQLiteStore::open({dastrel::SQLiteConnection::Storage::memory(),
                                             dastrel::SQLiteStore::EncryptionOption::key(
                                                 [] { return platform::foundation::Data(32, '\x5A'); })});
    std::promise<void> stored;
    store->query("INSERT INTO dastrel_data (key, data) VALUES (?, ?)",
                 {dastrel::SQLiteValue::string("UiApi::RecordRepresentation:001A"),
                  dastrel::SQLiteValue::string(R"({"id":"001A","fields":{"Name":{"value":"Acme"}}})")},
                 [&stored](const auto&) { stored.set_value(); }, [](const auto& error) { FAIL() << error; });
    auto storedFuture = stored.get_future();
    ASSERT_EQ(storedFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto environment = bootFixtureWorker(fixture, fixture.moduleProvider(), store);
    ASSERT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready.")));
    auto dataService = environment->dataService();
    std::vector<std::pair<std::function<void(dastrel::AdapterCallback)>, platform::foundation::JSON>> cases;
    cases.emplace_back([&](auto done) { dataService->invokeAdapter("noSuchAdapter", "{}", std::nullopt, done); },
                       platform::foundation::JSON{{"error", "executeAdapter error - Unknown adapter: noSuchAdapter"}});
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
        [&](auto done) { dataService->invokeAdapterWithMetadata("getRecord", "{}", {{"key", "value"}}, done); },
        platform::foundation::JSON{{"metadata", {{"key", "value"}}}});
    cases.emplace_back([&](auto done) { dataService->invokeAdapterWithDraftToReplace("getRecord", "{}", "d1", done); },
                       platform::foundation::JSON{{"draftId", "d1"}});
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

TEST(WorkerFixtureTest, ServesTheDesignedApplication) {
    const auto fixture = testsupport::WorkerFixture::load("noPrefetch");
    EXPECT_EQ(fixture.manifest().workers.at("worker").specifier, "c/recordWorker");
    EXPECT_EQ(fixture.manifest().bootstrapModule.specifier, "vwr/bootstrap");
    EXPECT_EQ(fixture.manifest().resources.back().source, testsupport::WorkerFixture::kModeResource);
    auto recordView = fixture.moduleProvider()(ModuleReference{ModuleReference::ImportType::staticImport,
                                                               "c/recordView", "1"});
    ASSERT_EQ(recordView.size(), 2u);
    EXPECT_EQ(recordView[0].specifier, "@quorvane/resourceUrl/logo");
    EXPECT_NE(recordView[0].code.find("return '/resource/1234567890123/logo.png';"), std::string::npos);
    EXPECT_FALSE(fixture.resourceProvider()({ResourceMetadata::ResourceType::js, "/vwr/res/none.js"}));
}

TEST(WorkerFixtureTest, TheServedApplicationDownloadsAndBootsTheWorker) {
    testing::LogRecorder log;
    const auto fixture = testsupport::WorkerFixture::load();
    testsupport::PlatformServer server;
    server.start();
    testsupport::serveWebRuntimeApp(server, fixture.app());
    const auto baseURL = *platform::foundation::URL::fromString(server.baseURL());
    auto manager =
        ModuleManager::make(std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM()),
                            {baseURL, true, nullptr, false}, nullptr, ModuleLoadingTaskCenter::make(), 800.0);
    std::promise<std::optional<ModuleManagerError>> downloaded;
    auto future = downloaded.get_future();
    manager->downloadAppModules(*fixture.manifest().mappingEndpoint(baseURL, true),
                                fixture.manifest().requiredBootstrapModules(), CacheType::production, nullptr,
                                [&downloaded](auto error) { downloaded.set_value(error); });
    ASSERT_FALSE(testing::await(future, std::chrono::seconds(30)));

    const ModuleProvider downloadedModules = [manager](const ModuleReference& reference) {
        auto graph = manager->cachedModulesAndDependencies(reference.specifier);
        return graph ? std::vector<ModuleDefinition>(graph->begin(), graph->end()) : std::vector<ModuleDefinition>{};
    };
    for (const auto& reference : fixture.manifest().requiredBootstrapModules()) {
        EXPECT_EQ(specifiersAndCode(downloadedModules(reference)),
                  specifiersAndCode(fixture.moduleProvider()(reference)))
            << reference.specifier;
    }
    auto environment = bootFixtureWorker(fixture, downloadedModules);
    EXPECT_TRUE(fixtureLogged(log, workerLine("Worker environment is ready.")));
}

}  // namespace
}  // namespace corvessa
