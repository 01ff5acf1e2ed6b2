// The boot manager over a downloaded copy of the worker fixture application: configuration switches,
// the page and its cache, the local server's lifecycle, worker environments and plugin lists, the image
// scheme's binary data, and what a released manager leaves behind.
#include "Corvessa/Bootstrappers/HTMLBootstrapper.h"
#include "Corvessa/Common/URLResolution.h"
#include "Corvessa/Tests/BootstrapManagerTestSupport.h"
#include "Platform/Foundation/ApplicationNotifications.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace corvessa {
namespace {

using platform::foundation::NotificationCenter;

class NamedPlugin : public outside::cumulex::Plugin {
public:
    explicit NamedPlugin(std::string name) : name_(std::move(name)) {}
    std::string pluginNamespace() const override { return name_; }
    void bind(outside::cumulex::Binder&) override {}

private:
    std::string name_;
};

// Keeps the list's order and any duplicates, so comparing the result with a literal vector checks
// position and count as well as membership.
std::vector<std::string> pluginNamespaces(const std::vector<std::shared_ptr<outside::cumulex::Plugin>>& plugins) {
    std::vector<std::string> names;
    for (const auto& plugin : plugins) names.push_back(plugin->pluginNamespace());
    return names;
}

TEST(BootstrapConfigurationTest, SwitchesFollowTheirConditions) {
    // The booleans of the second line are inputs and those of the third are the values expected
    // from them. Rows are filled by position, so a new field has to go into every row at the same
    // place.
    struct Case {
        ServerAPIVersion version;
        bool disableStaticResourceCache, useProxy, disablePrefetch, disableImagePrefetch, disableBinaryCache;
        bool proxy, prefetch, imagePrefetchOff;
    };
    // The rows pin three rules. The proxy needs v59 or later, `useProxy` and an enabled static
    // resource cache: v58 with `useProxy` gives false, v59 gives true, and v60 with the cache
    // disabled gives false again. Prefetch goes off with the static cache or with its own switch.
    // Image prefetch goes off with its own switch or with the binary cache, as the last two rows
    // show.
    const Case cases[] = {
        {ServerAPIVersion::v57, false, true, false, false, false, false, true, false},
        {ServerAPIVersion::v58, false, true, false, false, false, false, true, false},
        {ServerAPIVersion::v59, false, true, false, false, false, true, true, false},
        {ServerAPIVersion::v60, false, true, false, false, false, true, true, false},
        {ServerAPIVersion::v60, true, true, false, false, false, false, false, false},
        {ServerAPIVersion::v60, false, false, true, false, false, false, false, false},
        {ServerAPIVersion::v60, false, true, false, true, false, true, true, true},
        {ServerAPIVersion::v60, false, true, false, false, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.version));
        // `standard` takes these switches in another order than `Case` declares them: binary
        // cache, image prefetch, static cache, proxy, prefetch. All are plain bools, so a swapped
        // pair would still compile.
        auto configuration = BootstrapConfiguration::standard(
            VWRConfiguration(testing::url("https://example.test/"), c.version, "a/b"), false, 60, false, false,
            c.disableBinaryCache, c.disableImagePrefetch, c.disableStaticResourceCache, c.useProxy, c.disablePrefetch);
        EXPECT_EQ(configuration.shouldUseStaticResourceProxy(), c.proxy);
        EXPECT_EQ(configuration.shouldPrefetchStaticResources(), c.prefetch);
        EXPECT_EQ(configuration.shouldDisableImagePrefetch(), c.imagePrefetchOff);
        EXPECT_FALSE(configuration.localModuleLoader);
    }
}

TEST(BootstrapConfigurationTest, AModuleOverrideReplacesTheEarlierOne) {
    auto configuration = BootstrapConfiguration::standard(
        VWRConfiguration(testing::url("https://example.test/"), ServerAPIVersion::v58, "a/b"), false, 60, false, false,
        false, false, false, false, false);
    // Both calls pass the same directory, so different loaders can only come from the second call
    // making a new one. Holding `first` keeps the earlier loader alive, which stops its address
    // from being reused and the comparison from failing by chance.
    configuration.enableModuleOverride(std::filesystem::temp_directory_path().string());
    auto first = configuration.localModuleLoader;
    configuration.enableModuleOverride(std::filesystem::temp_directory_path().string());
    ASSERT_TRUE(first && configuration.localModuleLoader);
    EXPECT_NE(first, configuration.localModuleLoader);
}

// Gives each test a production cache already filled from the fixture server. The managers a test
// makes share one host and one session with the manager that did the download, which is how they
// find its manifest.
class BootstrapManagerTests : public ::testing::Test {
protected:
    // The server must be up and serving the app before the download. Downloading alone is not the
    // end state: `promoteCachesIfReady` comes next, and the last check requires a production
    // manifest. A failed ASSERT here makes gtest skip the test body, so tests may dereference the
    // manifest without checking it.
    void SetUp() override {
        server.start();
        testsupport::serveWebRuntimeApp(server, app);
        host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
        auto downloader = makeManager();
        ASSERT_TRUE(testing::downloadApp(*downloader).isSuccess());
        downloader->promoteCachesIfReady();
        ASSERT_TRUE(downloader->resourceStore()->manifest(CacheType::production));
    }
    // The task logger is reached through a static call, not through a manager. Dropping the
    // loggers after each test keeps its tasks out of the next one, where `values().back()` is read
    // as the newest task.
    void TearDown() override { ConsoleCapture::destroyDebugConsoleLoggers(); }

    // The parts capture `made` by reference, so `made.server` is the server built most recently
    // through this fixture. The default arguments give v58 without the proxy; tests of the local
    // server ask for v59 with it.
    std::shared_ptr<BootstrapManager> makeManager(ServerAPIVersion version = ServerAPIVersion::v58, bool proxy = false) {
        return BootstrapManager::make(host, session, testing::serverConfiguration(server, version, proxy),
                                      testing::fakeParts(made));
    }

    // Matches a part of the logged text, so callers need not know what else the line carries.
    bool hostLogged(const std::string& text) const {
        auto lines = host->logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& line) { return line.first.find(text) != std::string::npos; });
    }

    // Members are destroyed in reverse order of declaration. Declared first, the data root
    // outlives the server, the host and the parts below it.
    testing::TemporaryDataRoot root;
    testsupport::PlatformServer server;
    testsupport::WebRuntimeApp app = testsupport::WorkerFixture::load().app();
    std::shared_ptr<testing::NetworkTestHostApp> host;
    std::shared_ptr<outside::observability::InMemoryInstrumentedSession> session =
        outside::observability::InMemoryInstrumentedSession::make();
    testing::MadeParts made;
};

TEST_F(BootstrapManagerTests, ThePageIsGeneratedOnceAndTheServersPortIsSubstitutedAtEachDelivery) {
    auto manager = makeManager(ServerAPIVersion::v59, true);
    auto first = testing::webViewHTML(*manager);
    ASSERT_TRUE(first.isSuccess()) << testing::outcome(first);
    // A new `FakeLocalServer` counts from 41000, so its first start gives 41001.
    EXPECT_NE(first.value().find("window.localhostProxyPort = 41001"), std::string::npos);
    // The stored page still holds the placeholder, not the port. That is what lets one cached copy
    // stay usable after the server moves to another port.
    auto cached = manager->resourceStore()->value(manager->htmlCacheKey(), CacheType::production);
    ASSERT_TRUE(cached);
    EXPECT_NE(cached->find(HTMLBootstrapper::kProxyPortPlaceholder), std::string::npos);

    // Answered from the cache before the call returns.
    std::optional<platform::foundation::Result<std::string>> second;
    // The completion writes to a local by reference and the main queue is not drained, so this
    // passes only if the answer arrives during the call.
    manager->webViewHTML([&second](auto result) { second = std::move(result); });
    ASSERT_TRUE(second && second->isSuccess());
    EXPECT_EQ(second->value(), first.value());
    auto task = ConsoleCapture::taskLogger()->values().back();
    EXPECT_EQ(task->name(), "Generate HTML");
    EXPECT_TRUE(task->note()->ends_with(" (cached)")) << *task->note();

    // The server moves at resume; the cached page follows.
    std::vector<int> announced;
    auto& center = NotificationCenter::defaultCenter();
    auto token = center.addObserver(BootstrapManager::kLocalProxyPortDidChange, [&announced](const auto& note) {
        announced.push_back(note.userInfo[BootstrapManager::kLocalProxyPortKey].template get<int>());
    });
    // The server is already running at this point, so becoming active must neither restart it nor
    // announce a port.
    center.post(platform::foundation::kApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(announced.empty());
    // Resigning stops the server; the next activation starts it again. The double raises its
    // counter at each successful start, so the port goes from 41001 to 41002 and exactly one
    // change is announced.
    center.post(platform::foundation::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(made.server->isRunning());
    center.post(platform::foundation::kApplicationDidBecomeActiveNotification);
    // The observer refers to the local `announced`, so it has to be removed before that vector
    // goes out of scope.
    center.removeObserver(token);
    EXPECT_EQ(announced, std::vector<int>{41002});
    std::optional<platform::foundation::Result<std::string>> third;
    manager->webViewHTML([&third](auto result) { third = std::move(result); });
    ASSERT_TRUE(third && third->isSuccess());
    EXPECT_NE(third->value().find("window.localhostProxyPort = 41002"), std::string::npos);
}

TEST_F(BootstrapManagerTests, AWantedServerThatDoesNotStartGivesTheProxyOffPage) {
    auto manager = makeManager(ServerAPIVersion::v59, true);
    // Setting the flag after construction is early enough because the server is started by the
    // page request, not by `make`.
    made.server->failStart = true;
    auto page = testing::webViewHTML(*manager);
    ASSERT_TRUE(page.isSuccess()) << testing::outcome(page);
    EXPECT_EQ(page.value().find("localhostProxyPort"), std::string::npos);
    EXPECT_EQ(page.value().find(HTMLBootstrapper::kProxyPortPlaceholder), std::string::npos);
    EXPECT_TRUE(hostLogged("local server failed to start with message: no identity"));
    // The page made without a server is stored under a key of its own. The main key stays empty,
    // so the later request with a working server builds the proxied page and doesn't get this one.
    EXPECT_FALSE(manager->resourceStore()->value(manager->htmlCacheKey(), CacheType::production));
    EXPECT_TRUE(manager->resourceStore()->value(manager->htmlCacheKey() + "_proxyOff", CacheType::production));

    made.server->failStart = false;
    auto withServer = testing::webViewHTML(*manager);
    ASSERT_TRUE(withServer.isSuccess());
    // The failed start threw before the counter was raised, so the first successful start still
    // gives 41001.
    EXPECT_NE(withServer.value().find("window.localhostProxyPort = 41001"), std::string::npos);
}

TEST_F(BootstrapManagerTests, WithoutAManifestThePageAndTheWorkersFailAtOnce) {
    auto manager = makeManager();
    auto image = testing::url(server.url("/vwr/res/image.png"));
    const BinaryData record(platform::foundation::Data{'x'}, "image/png", platform::foundation::Date::fromSecondsSince1970(1), true);
    // Both binary caches get an entry for the same URL first; otherwise the checks after clearing
    // would pass on caches that were empty all along.
    manager->binaryDataManager()->cacheBinaryData(record, image);
    manager->binaryDataManager()->cacheDastrelBinaryData(record, image);
    manager->clearBootstrapData();
    EXPECT_EQ(manager->cachedBinaryDataCount(), 0);
    EXPECT_FALSE(manager->binaryDataManager()->cachedDastrelBinaryData(image));
    std::optional<platform::foundation::Result<std::string>> page;
    manager->webViewHTML([&page](auto result) { page = std::move(result); });
    ASSERT_TRUE(page && page->isFailure());
    EXPECT_EQ(page->error()->description(), "Manifest is missing from cache!");
    // Two layers are needed because a null error means success: the optional tells whether the
    // completion ran, the pointer inside whether it reported a failure.
    std::optional<platform::foundation::ErrorPtr> workers;
    manager->bootstrapWorkerEnvironments(nullptr, [&workers](auto error) { workers = std::move(error); });
    ASSERT_TRUE(workers && *workers);
    EXPECT_EQ((*workers)->description(), "Manifest is missing from cache!");
    EXPECT_EQ(ConsoleCapture::taskLogger()->values().back()->note(), "aborted, caches are empty");
}

TEST_F(BootstrapManagerTests, WorkerEnvironmentsFollowTheManifestsWorkers) {
    auto manager = makeManager();
    // A copy, so the edits below change what is passed to the manager and leave the stored
    // manifest as it was.
    Manifest manifest = *manager->resourceStore()->manifest(CacheType::production);
    auto reference = manifest.workers.begin()->second;
    // Both names share one reference, which leaves the worker's name as the sole difference
    // between the environments.
    manifest.workers = {{"B", reference}, {"C", reference}};
    manager->createWorkerEnvironmentIfNeeded(manifest);
    auto b = manager->workerEnvironment("B");
    // Held weakly so that the manager's own reference decides its lifetime. Once the second
    // manifest no longer lists C, the environment must be gone, while B must survive as the same
    // object.
    std::weak_ptr<WorkerEnvironment> c = manager->workerEnvironment("C");
    manifest.workers = {{"A", reference}, {"B", reference}};
    manager->createWorkerEnvironmentIfNeeded(manifest);
    EXPECT_EQ(manager->workerEnvironment("B"), b);
    EXPECT_TRUE(c.expired());
    manifest.workers.clear();
    manager->createWorkerEnvironmentIfNeeded(manifest);
    // `b` still owns the old environment, so a new one could not appear at the same address. The
    // check holds whether the manager now returns nothing or another object.
    EXPECT_NE(manager->workerEnvironment("B"), b);
}

TEST_F(BootstrapManagerTests, PluginListsComeInOrderAndTheWebViewsAreMadeOnce) {
    // The host's plugins are set before the manager is made, and they come ahead of the built-in
    // ones in the list.
    host->setWorkerPlugins({WorkerPlugin::custom(std::make_shared<NamedPlugin>("HostFirst")),
                            WorkerPlugin::custom(std::make_shared<NamedPlugin>("HostSecond"))});
    auto manager = makeManager();
    auto plugins = manager->plugins();
    EXPECT_EQ(pluginNamespaces(plugins),
              (std::vector<std::string>{"HostFirst", "HostSecond", "ObservabilityPlugin", "JSLoggerPlugin",
                                        "DastrelBinaryStorePlugin", "ModuleManagementPlugin"}));
    // Compares shared pointers, so equality means the very same plugin objects in the same order,
    // not just equal names.
    EXPECT_EQ(manager->plugins(), plugins);
    auto fresh = manager->cumulexPlugins({});
    // This list is one shorter: five entries against six. Index 2 is the first place after the two
    // host plugins and holds a different object here, while the host's own instance at index 0 is
    // shared by both lists.
    ASSERT_EQ(fresh.size(), plugins.size() - 1);
    EXPECT_NE(fresh[2], plugins[2]);
    EXPECT_EQ(fresh[0], plugins[0]);
}

TEST_F(BootstrapManagerTests, WorkersBootFromProductionAndAFailureReachesTheCompletionAndTheTask) {
    auto manager = makeManager();
    // A null error means success, hence EXPECT_FALSE.
    EXPECT_FALSE(testing::bootstrapWorkers(*manager));
    auto environment = manager->workerEnvironment("worker");
    // The context may be bound after the completion has run, so this polls for up to 1000 × 5 ms,
    // about five seconds, and stops as soon as it is there.
    for (int i = 0; i < 1000 && !environment->boundContext(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(environment->boundContext());
    EXPECT_EQ(ConsoleCapture::taskLogger()->values().back()->name(), "Bootstrap Worker Environments");

    // Cache entries are keyed by absolute URL, while the error names the path as the manifest
    // gives it. Removing the entry leaves the manifest still listing the script, which is what
    // makes the second boot fail.
    auto resource = *makeURL("/vwr/res/fixture.js", manager->configuration().vwrConfiguration.baseURL());
    manager->resourceStore()->productionCache()->removeValue(resource.absoluteString());
    auto error = testing::bootstrapWorkers(*manager);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "Resource /vwr/res/fixture.js is missing from cache!");
    EXPECT_EQ(ConsoleCapture::taskLogger()->values().back()->error(), error->description());

    // The environment holds the manager weakly: releasing the manager releases it.
    std::weak_ptr<BootstrapManager> weakManager = manager;
    // `environment` is still held here, so a strong reference from it to the manager would keep
    // the manager alive and fail the check.
    manager.reset();
    EXPECT_TRUE(weakManager.expired());
}

TEST_F(BootstrapManagerTests, TheFirstWorkerThatFailsStopsTheLoop) {
    auto manager = makeManager();
    auto production = manager->resourceStore();
    Manifest manifest = *production->manifest(CacheType::production);
    // `auto` copies the reference, so it stays valid when `manifest.workers` is replaced below.
    auto reference = manifest.workers.begin()->second;
    auto bad = reference;
    bad.specifier = "c/bad";
    manifest.workers = {{"a", bad}, {"b", reference}};
    // The guard has to be both listed in the manifest and cached under its absolute URL to be run.
    // It throws only where the root component is `c/bad`, so the same script fails worker "a" and
    // lets "b" through.
    manifest.resources.push_back(ResourceMetadata{ResourceMetadata::ResourceType::js, "/vwr/res/guard.js"});
    production->cacheManifest(manifest, CacheType::production);
    auto guard = *makeURL("/vwr/res/guard.js", manager->configuration().vwrConfiguration.baseURL());
    production->cache("if (globalThis.VWR.rootComponent === 'c/bad') throw new Error('bad worker');",
                      guard.absoluteString(), CacheType::production);

    auto error = testing::bootstrapWorkers(*manager);
    ASSERT_TRUE(error);
    EXPECT_NE(error->description().find("bad worker"), std::string::npos) << error->description();
    EXPECT_EQ(ConsoleCapture::taskLogger()->values().back()->error(), error->description());
    // "a" has no manifest because its boot failed, "b" because the loop ended before reaching it.
    // The same "b" does boot once "a" is erased, which rules out a fault of its own.
    EXPECT_FALSE(manager->workerEnvironment("a")->manifest());
    EXPECT_FALSE(manager->workerEnvironment("b")->manifest());

    manifest.workers.erase("a");
    production->cacheManifest(manifest, CacheType::production);
    EXPECT_FALSE(testing::bootstrapWorkers(*manager));
    EXPECT_TRUE(manager->workerEnvironment("b")->manifest());
}

TEST_F(BootstrapManagerTests, AnExpiredImageIsDeliveredAtOnceAndRefreshedBehind) {
    auto manager = makeManager();
    auto image = testing::url(server.url("/vwr/res/fixture.css"));
    // One second after 1970, so the entry has long expired. Its single byte `x` tells the old data
    // from what the server sends.
    auto past = platform::foundation::Date::fromSecondsSince1970(1);
    manager->binaryDataManager()->cacheBinaryData(BinaryData(platform::foundation::Data{'x'}, "image/png", past, 1), image);
    std::optional<platform::foundation::Result<BinaryData>> answer;
    manager->schemeHandlerBinaryData(image, [&answer](auto result) { answer = std::move(result); });
    ASSERT_TRUE(answer && answer->isSuccess());
    EXPECT_EQ(answer->value().data, platform::foundation::Data{'x'});
    // The refresh replaces the expired entry with the server's bytes.
    auto refreshed = [&] {
        auto cached = manager->binaryDataManager()->cachedBinaryData(image);
        return cached && cached->data != platform::foundation::Data{'x'};
    };
    // Waits up to 2000 × 5 ms, about ten seconds. The loop sleeps without draining the main queue,
    // so the refresh must finish without it.
    for (int i = 0; i < 2000 && !refreshed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(refreshed());

    // A second `set_value` would throw, so the promise also requires the completion to be called
    // no more than once. The wait goes through `awaitOnMain` because blocking on the future would
    // keep the main queue from delivering the result.
    std::promise<platform::foundation::Result<BinaryData>> downloaded;
    auto future = downloaded.get_future();
    auto script = testing::url(server.url("/vwr/res/fixture.js"));
    manager->schemeHandlerBinaryData(script, [&downloaded](auto result) { downloaded.set_value(std::move(result)); });
    EXPECT_TRUE(testing::awaitOnMain(std::move(future)).isSuccess());
    EXPECT_TRUE(manager->binaryDataManager()->cachedBinaryData(script));
}

TEST_F(BootstrapManagerTests, AReleasedManagerStopsItsServerAndLeavesNoObserverOrLogAction) {
    auto manager = makeManager(ServerAPIVersion::v59, true);
    EXPECT_TRUE(platform::foundation::UserDefaults::standard()->boolForKey("isLogCollectionEnabled"));
    // The page request is what starts the server; without it the check after release would prove
    // nothing.
    ASSERT_TRUE(testing::webViewHTML(*manager).isSuccess());
    ASSERT_TRUE(made.server->isRunning());
    // A reference of the test's own, so the server can still be asked after its manager is gone.
    // It hides the fixture's `server` from here on.
    auto server = made.server;
    manager.reset();
    EXPECT_FALSE(server->isRunning());

    // Counts the lines first, then gives a leftover log action and a leftover observer each a
    // chance to act. An unchanged count shows that the released manager's host received nothing.
    auto lines = host->logLines().size();
    Logger::info("after release", Logger::Subsystem::bootstrap, Logger::Category::unspecified);
    NotificationCenter::defaultCenter().post(platform::foundation::kApplicationWillResignActiveNotification);
    EXPECT_EQ(host->logLines().size(), lines);

    // An older manager's release leaves a newer manager's log action in place.
    auto older = makeManager();
    auto newer = makeManager();
    // The release order matters: `newer` installed its action last, so an unconditional clear by
    // `older` would silence it.
    older.reset();
    Logger::info("still logged", Logger::Subsystem::bootstrap, Logger::Category::unspecified);
    EXPECT_TRUE(hostLogged("still logged"));
}

// Each manager stores the log collection setting, but rewrites the defaults file only when it changes.
TEST_F(BootstrapManagerTests, TheLogCollectionSettingIsWrittenOnlyWhenItChanges) {
    auto defaults = platform::foundation::UserDefaults::standard();
    // Uses the inode as the file's identity: a rewrite that puts a new file in the old one's place
    // changes it, while an untouched file keeps it.
    auto fileIdentity = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(defaults->filePath().c_str(), &info), 0);
        return info.st_ino;
    };
    // The first launch expects no rewrite because the manager made in `SetUp` already stored true.
    // After that the file changes just where the value differs from the launch before: true to
    // false, then false to true.
    const struct {
        bool captureLogs;
        bool rewritten;
    } launches[] = {{true, false}, {false, true}, {false, false}, {true, true}};
    for (const auto& launch : launches) {
        SCOPED_TRACE(launch.captureLogs);
        // Read before `make`, since the setting is stored during construction.
        const auto before = fileIdentity();
        auto manager = BootstrapManager::make(host, session,
                                              testing::serverConfiguration(server, ServerAPIVersion::v58, false,
                                                                           launch.captureLogs),
                                              testing::fakeParts(made));
        EXPECT_EQ(defaults->boolForKey("isLogCollectionEnabled"), launch.captureLogs);
        EXPECT_EQ(fileIdentity() != before, launch.rewritten);
    }
}

TEST_F(BootstrapManagerTests, AStoreErrorFailsConstructionBeforeAnythingIsInstalled) {
    auto failing = std::make_shared<testing::NetworkTestHostApp>(
        server.certificateAuthorityPEM(), [](const std::string& storeID) -> std::shared_ptr<KeyValueStore> {
            // One named store fails and the others work, so construction gets an error from the
            // stores themselves and not from a host that is unusable throughout.
            if (storeID == "Bootstrap_Cache2") throw platform::foundation::GenericError("no store");
            return std::make_shared<testing::InMemoryKeyValueStore>(storeID);
        });
    // Separate from the fixture's `made`, which earlier managers may have filled, so an empty
    // pointer shows that this construction never reached the server factory.
    testing::MadeParts parts;
    EXPECT_THROW(BootstrapManager::make(failing, session, testing::serverConfiguration(server),
                                        testing::fakeParts(parts)),
                 platform::foundation::GenericError);
    EXPECT_FALSE(parts.server);
    // A log action left behind by the failed construction would pass this line to `failing`. The
    // empty list also shows that construction itself logged nothing there.
    Logger::info("nobody listens", Logger::Subsystem::bootstrap, Logger::Category::unspecified);
    EXPECT_TRUE(failing->logLines().empty());
}

}  // namespace
}  // namespace corvessa
