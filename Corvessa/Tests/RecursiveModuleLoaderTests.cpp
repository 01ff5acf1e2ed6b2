/*
 * Runs recursive module loads end to end against a scripted host, with in-memory stores standing
 * in for persistence. The fixture connects one downloader to the host and one DuoCacheStore to a
 * production and a staging store; its load helper builds a fresh loader, starts it and blocks
 * until the completion hands over the error map. Requests go to the fake server unless a test
 * installs a responder. Assertions then read the stores, the host's list of requested URLs and the
 * recorded log. Loads within one test share the stores, so a later load sees what an earlier one
 * saved.
 */
#include "Corvessa/Module/ModuleLoadingTaskCenter.h"
#include "Corvessa/Module/RecursiveModuleLoader.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Corvessa/Tests/FakeModuleServer.h"
#include "Corvessa/Tests/ScriptedHostApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

namespace corvessa {
namespace {

using platform::foundation::URL;
using testing::FakeModuleServer;
using testing::InMemoryKeyValueStore;
using testing::ScriptedHostApp;
using testing::ScriptedResponse;

// Member order matters: the two in-memory stores are created by their initialisers before the
// constructor body hands them to the DuoCacheStore, and the log recorder comes first, so it is
// destroyed after everything that may still log.
class RecursiveModuleLoaderTests : public ::testing::Test {
protected:
    RecursiveModuleLoaderTests() {
        // The responder is looked up on each request rather than at construction, so a test can
        // install one after the fixture exists; while it is empty, the fake server answers.
        host = std::make_shared<ScriptedHostApp>([this](const platform::foundation::URLRequest& request) {
            return responder ? responder(request) : server.respond(request);
        });
        // The send closure owns a share of the host instead of reaching through the fixture, so
        // the host lives as long as the downloader does.
        auto app = host;
        downloader = ModuleDownloader::make(
            [app](const platform::foundation::URLRequest& request, ModuleDownloader::Context context,
                  HostApp::SendCompletion completion) { app->sendRequest(request, context, std::move(completion)); },
            nullptr, false);
        stores = std::make_shared<DuoCacheStore>(production, staging);
    }

    // Turns the asynchronous load into a blocking call. The completion writes to a promise in this
    // stack frame, so the frame must not be left before it has run; the final get() guarantees
    // that.
    RecursiveModuleLoader::Errors load(const std::set<std::string>& specifiers, CacheType target,
                                       std::optional<Locale> locale = std::nullopt,
                                       std::optional<std::string> root = std::nullopt) {
        auto loader = RecursiveModuleLoader::make(endpoint, *URL::fromString(FakeModuleServer::kBase), stores, target,
                                                  downloader, std::move(locale), std::move(root));
        std::promise<RecursiveModuleLoader::Errors> promise;
        auto future = promise.get_future();
        loader->loadModules(specifiers, nullptr,
                            [&promise](RecursiveModuleLoader::Errors errors) { promise.set_value(std::move(errors)); });
        // EXPECT is used because a googletest ASSERT cannot appear in a function that returns a
        // value.
        EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return future.get();
    }

    testing::LogRecorder log;
    FakeModuleServer server;
    ScriptedHostApp::Responder responder;
    std::shared_ptr<ScriptedHostApp> host;
    std::shared_ptr<ModuleDownloader> downloader;
    std::shared_ptr<InMemoryKeyValueStore> production = std::make_shared<InMemoryKeyValueStore>("p");
    std::shared_ptr<InMemoryKeyValueStore> staging = std::make_shared<InMemoryKeyValueStore>("s");
    std::shared_ptr<DuoCacheStore> stores;
    Endpoint endpoint{*URL::fromString(FakeModuleServer::kMappingEndpoint), std::nullopt};
};

// The graph needs three passes: the two requested specifiers, then app/dep, then app/leaf. What
// the first pass was asked for is not recorded as a root module; what the later passes discover
// is.
TEST_F(RecursiveModuleLoaderTests, FirstLoadStoresTheWholeGraphAndRecordsLaterPassesAsRoots) {
    // The root lists itself and app/dep points back at it, so the load ends only if specifiers
    // already dealt with are not queued again.
    server.addModule("app/root", {"app/dep", "app/root"});
    server.addModule("app/dep", {"app/leaf", "app/root"});
    server.addModule("app/leaf");
    // The code holds a quoted resource path, which the load is expected to pull out and store as a
    // static resource URL.
    server.addModule("@quorvane/resourceUrl/logo", {}, "export default '/resource/1234567890123/logo.png';");

    auto errors = load({"app/root", "@quorvane/resourceUrl/logo"}, CacheType::staging, std::nullopt, "app/root");
    EXPECT_TRUE(errors.empty());

    auto map = staging->specifierURLMap(std::nullopt);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->size(), 4u);
    // Map and definitions must agree: following a specifier's URL into the store has to lead back
    // to a definition with that same specifier.
    for (const auto& [specifier, url] : *map) {
        EXPECT_EQ(stores->moduleDefinition(url, CacheType::staging)->specifier, specifier);
    }
    EXPECT_EQ(staging->rootModules(std::nullopt), (std::set<std::string>{"app/dep", "app/leaf"}));
    EXPECT_EQ(stores->storedStaticResourceUrls(CacheType::staging),
              std::set<std::string>{"/resource/1234567890123/logo.png"});
    // The dependency map is read from production although the load targeted staging. The set for
    // app/root contains the root itself and the separately requested logo.
    EXPECT_EQ(production->rootDependencyMap().at("app/root"),
              (std::set<std::string>{"app/root", "app/dep", "app/leaf", "@quorvane/resourceUrl/logo"}));
    // One mapping request per pass: root and logo together, then dep, then leaf.
    EXPECT_EQ(server.mappingRequestCount(), 3);
    // A staging load must leave the production map unwritten; otherwise production would point at
    // modules it does not hold.
    EXPECT_FALSE(production->specifierURLMap(std::nullopt));

    // Everything mapped and stored: a second load asks the server for nothing.
    int requestsBefore = static_cast<int>(host->requestedURLs().size());
    EXPECT_TRUE(load({"app/root"}, CacheType::staging).empty());
    EXPECT_EQ(static_cast<int>(host->requestedURLs().size()), requestsBefore);
}

// Module "a" lies in production only and the load targets staging. Its definition has to be found
// through the pair of stores and copied over, while "b" has to be downloaded.
TEST_F(RecursiveModuleLoaderTests, StoredModulesComeFromThePairAndAreCopiedIntoTheTarget) {
    server.addModule("a");
    server.addModule("b");
    // Definitions are stored by URL, so this must be exactly the address the server maps "a" to.
    // Without a locale, that address uses en_US.
    std::string storedURL = server.moduleURL("en_US", "a");
    ModuleDefinition stored{"a", "1", std::nullopt, ModuleDefinition::Format::amd, false, "stored"};
    stores->cacheModuleDefinition(stored, *URL::fromString(storedURL), CacheType::production);

    EXPECT_TRUE(load({"a", "b"}, CacheType::staging).empty());
    EXPECT_EQ(stores->moduleDefinition(*URL::fromString(storedURL), CacheType::staging), stored);
    // Zero requests for this URL shows that the staging copy came from the production store and
    // not from a download.
    EXPECT_EQ(server.requestCount(storedURL), 0);
    EXPECT_EQ(server.requestCount(server.moduleURL("en_US", "b")), 1);
    auto lines = log.lines();
    // std::find compares whole lines, so the wording and both counts must match exactly: one
    // module from the cache and one from the server.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "\u26A1\uFE0F[VSDK-module](download) Fetched 2 modules: 1(cache) - 1(server)"),
              lines.end());
}

// With no specifiers there is nothing to map or download, yet the finishing step still runs and
// saves.
TEST_F(RecursiveModuleLoaderTests, EmptyLoadOnlyFinalises) {
    production->saveRootDependencyMap({{"r", {"old"}}});
    EXPECT_TRUE(load({}, CacheType::production, std::nullopt, "r").empty());
    // The old set {"old"} is replaced by an empty one. The key itself stays, or at() would throw
    // here.
    EXPECT_TRUE(production->rootDependencyMap().at("r").empty());
    EXPECT_TRUE(host->requestedURLs().empty());
    // The statistics are the last line logged, and they count three saves even though no request
    // was made.
    EXPECT_NE(log.lines().back().find("\U0001F4CA RML stats: 0 network requests | 3 saves | 0 specifier-url pairs"),
              std::string::npos)
        << log.lines().back();
}

// The first pass succeeds for app/root; the second fails because the mapping request for app/gone
// gets a 503.
TEST_F(RecursiveModuleLoaderTests, FailedMappingAndModuleDownloadsAreReportedByURL) {
    server.addModule("app/root", {"app/gone"});
    responder = [this](const platform::foundation::URLRequest& request) -> ScriptedResponse {
        // Mapping requests carry the specifiers in their path, so searching the URL for "gone"
        // singles out the second pass.
        if (request.url().absoluteString().find("gone") != std::string::npos) return {503, {}, std::nullopt};
        return server.respond(request);
    };
    auto errors = load({"app/root"}, CacheType::production);
    ASSERT_EQ(errors.size(), 1u);
    // A failed mapping download is filed under the plain endpoint URL, without the requested
    // specifiers.
    EXPECT_EQ(errors.begin()->first, endpoint.url());
    // A failure in a later pass does not undo earlier work: the entry for app/root is still saved.
    EXPECT_TRUE(production->specifierURLMap(std::nullopt)->contains("app/root"));
}

TEST_F(RecursiveModuleLoaderTests, ServerThatNeverResolvesADependencyEndsTheLoad) {
    // Whatever is asked for, the mapping names one URL whose module depends on "x" and is not "x".
    responder = [](const platform::foundation::URLRequest& request) -> ScriptedResponse {
        // "/mp/" marks a mapping request; any other request is taken for a module download and
        // receives module "y".
        if (request.url().absoluteString().find("/mp/") != std::string::npos) {
            return {200, {}, R"({"imports": {"/m/x": ["x"]}})"};
        }
        return {200, {}, R"({"specifier": "y", "version": "1", "format": "amd", "minified": false, "code": "",
                              "dependencies": [{"type": "static", "specifier": "x", "version": "1"}]})"};
    };
    auto errors = load({"x"}, CacheType::production);
    ASSERT_EQ(errors.size(), 1u);
    // Here the key is the full mapping URL including the specifier, unlike the bare endpoint used
    // for a failed mapping download.
    EXPECT_NE(errors.begin()->first.absoluteString().find("/mp/x"), std::string::npos);
    // An upper bound is enough, since the point is that the load gives up instead of asking for
    // "x" forever.
    EXPECT_LE(host->requestedURLs().size(), 8u);
}

// A locale changes the endpoint path and selects a separate specifier map.
TEST_F(RecursiveModuleLoaderTests, LocalizedLoadUsesTheLocaleEndpointAndMap) {
    server.addModule("@quorvane/label/app");
    // This entry in the map without a locale must come through untouched; its size is still 1 at
    // the end.
    production->saveSpecifierURLMap({{"other", *URL::fromString("https://h.example/m/other")}}, std::nullopt);
    EXPECT_TRUE(load({"@quorvane/label/app"}, CacheType::production, Locale("fr_FR")).empty());
    // The locale appears in lower case with a hyphen, and the specifier is percent-encoded as one
    // path segment: "@" becomes %40 and "/" becomes %2F.
    EXPECT_NE(host->requestedURLs().front().find("/vwr/l/fr-fr/mp/%40quorvane%2Flabel%2Fapp"), std::string::npos);
    auto localized = production->specifierURLMap(Locale("fr_FR"));
    ASSERT_TRUE(localized);
    EXPECT_EQ(localized->at("@quorvane/label/app").absoluteString(), server.moduleURL("fr-fr", "@quorvane/label/app"));
    EXPECT_EQ(production->specifierURLMap(std::nullopt)->size(), 1u);
    EXPECT_FALSE(production->rootModules(Locale("fr_FR")));
}

// The match starts at the first single-quoted path and runs to the last quote and semicolon on
// that line, so two assignments on one line come back as one long string. Letter case in
// "resource" does not matter. Double quotes, a twelve-digit number in place of thirteen, a line
// break before the closing quote, or a specifier outside the resourceUrl prefix give no result.
TEST(StaticResourceURLTests, FindsTheFirstPathUpToTheLastQuoteSemicolonOfItsLine) {
    struct Case {
        std::string specifier;
        std::string code;
        std::optional<std::string> expected;
    };
    const std::string prefix = "@quorvane/resourceUrl/x";
    std::vector<Case> cases{
        {prefix, "a = '/resource/1234567890123/img.png';", "/resource/1234567890123/img.png"},
        {prefix, "a = '/RESOURCE/1234567890123/a';\nb = '/resource/1234567890123/b';", "/RESOURCE/1234567890123/a"},
        {prefix, "a = '/resource/1234567890123/a'; b = '/resource/1234567890123/b';",
         "/resource/1234567890123/a'; b = '/resource/1234567890123/b"},
        {prefix, "a = \"/resource/1234567890123/a\";", std::nullopt},
        {prefix, "a = '/resource/123456789012/a';", std::nullopt},
        {prefix, "a = '/resource/1234567890123/a\n';", std::nullopt},
        {"app/other", "a = '/resource/1234567890123/img.png';", std::nullopt},
    };
    for (const auto& test : cases) {
        ModuleDefinition definition{test.specifier, "1", std::nullopt, ModuleDefinition::Format::amd, false, test.code};
        EXPECT_EQ(RecursiveModuleLoader::staticResourceURL(definition), test.expected) << test.code;
    }
}

// Three loads share one target store, so running them in parallel could let one overwrite the map
// another had just saved. The center has to run them one by one in the order given.
TEST_F(RecursiveModuleLoaderTests, TaskCenterRunsLoadsOneAtATimeInOrder) {
    auto center = ModuleLoadingTaskCenter::make();
    std::mutex mutex;
    std::vector<int> finished;
    std::promise<void> allDone;
    for (int i = 0; i < 3; ++i) {
        server.addModule("m" + std::to_string(i));
        auto loader = RecursiveModuleLoader::make(endpoint, *URL::fromString(FakeModuleServer::kBase), stores,
                                                  CacheType::production, downloader, std::nullopt, std::nullopt);
        center->performTask({platform::foundation::UUID::random(),
                             loader,
                             {"m" + std::to_string(i)},
                             nullptr,
                             [&, i](RecursiveModuleLoader::Errors errors) {
                                 // The index is captured by value because the loop changes it; the
                                 // other locals are captured by reference and stay alive until the
                                 // wait below has succeeded.
                                 EXPECT_TRUE(errors.empty());
                                 {
                                     std::lock_guard lock(mutex);
                                     finished.push_back(i);
                                 }
                                 // Last, outside the lock: the test and its mutex may end right after.
                                 if (i == 2) allDone.set_value();
                             }});
    }
    center.reset();  // tasks handed in still run and complete
    ASSERT_EQ(allDone.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // Reading without the lock is fine here: the last task sets the promise after its push, and
    // waiting on the future makes the earlier writes visible.
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2}));
    // Each load saw the map of the previous one: the later ones asked only for their own specifier.
    EXPECT_EQ(production->specifierURLMap(std::nullopt)->size(), 3u);
}

}  // namespace
}  // namespace corvessa
