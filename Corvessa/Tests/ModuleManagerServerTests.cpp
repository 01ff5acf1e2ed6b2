// The module manager against the local platform server, over real HTTPS.
#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "Platform/Foundation/JSON.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

namespace corvessa {
namespace {

using platform::foundation::Result;
using platform::foundation::URL;
using testing::await;

// The server may take longer than a scripted answer.
constexpr std::chrono::seconds kServerWait(30);

class ModuleManagerServerTests : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
        baseURL = *URL::fromString(server.baseURL());
        manager =
            ModuleManager::make(host, {baseURL, true, nullptr, false}, nullptr, ModuleLoadingTaskCenter::make(), 800.0);
        manifest =
            platform::foundation::JSON::parse(testsupport::WebRuntimeApp::fixture().manifestJSON).get<Manifest>();
        endpoint = *manifest.mappingEndpoint(baseURL, true);
    }

    std::optional<ModuleManagerError> downloadApp(CacheType cacheType) {
        std::promise<std::optional<ModuleManagerError>> promise;
        auto future = promise.get_future();
        manager->downloadAppModules(endpoint, manifest.requiredBootstrapModules(), cacheType, nullptr,
                                    [&promise](auto error) { promise.set_value(error); });
        return await(future, kServerWait);
    }

    Result<std::pair<std::string, bool>> moduleURL(const std::string& specifier, std::optional<Locale> locale) {
        std::promise<Result<std::pair<std::string, bool>>> promise;
        auto future = promise.get_future();
        manager->getModuleURL(specifier, locale, nullptr, [&promise](auto result) { promise.set_value(result); });
        return await(future, kServerWait);
    }

    // Mapping requests whose specifier list ends with `encodedList`.
    int mappingRequests(const std::string& encodedList) const {
        auto requests = server.requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
            return request.path.find("/mp/") != std::string::npos && request.path.ends_with("/mp/" + encodedList);
        }));
    }

    bool logged(const std::string& text) const {
        auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    testing::LogRecorder log;
    testsupport::PlatformServer server;
    std::shared_ptr<testing::NetworkTestHostApp> host;
    URL baseURL = *URL::fromString("https://unset.example/");
    std::shared_ptr<ModuleManager> manager;
    Manifest manifest;
    std::optional<Endpoint> endpoint;
};

TEST_F(ModuleManagerServerTests, ColdDownloadFillsStagingAndPromotionMovesItToProduction) {
    ASSERT_FALSE(downloadApp(CacheType::staging));
    auto staging = manager->moduleStore()->stagingCache();
    auto map = staging->specifierURLMap(std::nullopt);
    ASSERT_TRUE(map);
    for (const auto* specifier : {"app/boot", "app/core", "app/util", "app/lazy", "app/pre", "app/worker",
                                  "@quorvane/label/app.greeting", "@quorvane/resourceUrl/logo"}) {
        ASSERT_TRUE(map->contains(specifier)) << specifier;
        EXPECT_TRUE(manager->moduleStore()->moduleDefinition(map->at(specifier), CacheType::staging)) << specifier;
    }
    EXPECT_EQ(manager->moduleStore()->storedStaticResourceUrls(CacheType::staging),
              std::set<std::string>{"/resource/1700000000000/logo.png"});
    EXPECT_FALSE(manager->cachedURL("app/boot", std::nullopt));

    manager->promoteCache();
    EXPECT_TRUE(manager->cachedURL("app/boot", std::nullopt));
    auto graph = manager->cachedModulesAndDependencies("app/boot");
    ASSERT_TRUE(graph);
    EXPECT_GE(graph->size(), 5u);
    EXPECT_FALSE(manager->moduleStore()->stagingCache()->specifierURLMap(std::nullopt));
}

TEST_F(ModuleManagerServerTests, ServerChangeOfOneModuleIsDetectedAndTheUpdateGoesThroughStaging) {
    // A bridge request loads a root into production and records it; the installed application follows.
    std::promise<Result<ModuleMapping>> mapped;
    auto mappedFuture = mapped.get_future();
    manager->setMappingEndpoint(endpoint);
    manager->getMappings("app/boot", {}, std::nullopt, nullptr, [&mapped](auto result) { mapped.set_value(result); });
    ASSERT_TRUE(await(mappedFuture, kServerWait).isSuccess());
    EXPECT_TRUE(manager->moduleStore()->productionCache()->rootModules(std::nullopt)->contains("app/boot"));
    ASSERT_FALSE(downloadApp(CacheType::production));

    auto check = [this] {
        std::promise<Result<bool>> promise;
        auto future = promise.get_future();
        manager->haveAppModulesChangedOnServer(endpoint, manifest.requiredBootstrapModules(), nullptr,
                                               [&promise](auto result) { promise.set_value(result); });
        return await(future, kServerWait);
    };
    auto unchanged = check();
    ASSERT_TRUE(unchanged.isSuccess());
    EXPECT_FALSE(unchanged.value());

    auto app = testsupport::WebRuntimeApp::fixture();
    app.changeModuleVersion("app/util", "2");
    testsupport::serveWebRuntimeApp(server, app);
    auto changed = check();
    ASSERT_TRUE(changed.isSuccess());
    EXPECT_TRUE(changed.value());
    EXPECT_TRUE(logged("Specifier-URL map changed!"));
    EXPECT_TRUE(logged("- app/util:"));
    EXPECT_TRUE(logged("+ app/util:" + server.url(app.modulePath("app/util"))));
    EXPECT_TRUE(logged("Modules changed on server."));

    ASSERT_FALSE(downloadApp(CacheType::staging));
    auto staging = manager->moduleStore()->stagingCache();
    for (const auto* key : {"specifierURLMap", "rootModules", "FoundStaticResourceUrls", "rootDependencyMap"}) {
        EXPECT_TRUE(staging->value(key)) << key;
    }
    manager->promoteCache();
    EXPECT_EQ(manager->cachedURL("app/util", std::nullopt)->absoluteString(), server.url(app.modulePath("app/util")));
    EXPECT_TRUE(manager->moduleStore()->productionCache()->rootModules(std::nullopt)->contains("app/boot"));
}

TEST_F(ModuleManagerServerTests, ModuleURLAskedTwiceAtOnceRunsOneLoad) {
    manager->setMappingEndpoint(endpoint);
    // The first load's mapping answer waits until both requests have been made.
    std::string mappingPath = endpoint->url().percentEncodedPath() + "app%2Flazy";
    server.holdRequests(mappingPath);
    std::promise<Result<std::pair<std::string, bool>>> first, second;
    auto firstFuture = first.get_future();
    auto secondFuture = second.get_future();
    manager->getModuleURL("app/lazy", std::nullopt, nullptr, [&first](auto result) { first.set_value(result); });
    manager->getModuleURL("app/lazy", std::nullopt, nullptr, [&second](auto result) { second.set_value(result); });
    EXPECT_TRUE(server.waitForHeldRequests(1));
    server.releaseHeldRequests();
    auto a = await(firstFuture, kServerWait);
    auto b = await(secondFuture, kServerWait);
    ASSERT_TRUE(a.isSuccess());
    ASSERT_TRUE(b.isSuccess());
    EXPECT_EQ(a.value().first, b.value().first);
    EXPECT_FALSE(a.value().second);
    EXPECT_TRUE(b.value().second);
    // One load (its later pass maps dependencies of the bundles it received), one mapping request for it.
    auto lines = log.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("Queued ML Tasks: ") != std::string::npos; }),
        1);
    EXPECT_EQ(mappingRequests("app%2Flazy"), 1);
    EXPECT_TRUE(logged("Cached module URL found before recursive module loading. app/lazy"));
}

TEST_F(ModuleManagerServerTests, LabelModulesOfASecondLocaleComeFromItsEndpoint) {
    manager->setMappingEndpoint(endpoint);
    ASSERT_TRUE(moduleURL("app/core", std::nullopt).isSuccess());
    server.clearRequests();

    auto french = Locale("fr_FR");
    auto core = moduleURL("app/core", french);
    ASSERT_TRUE(core.isSuccess());
    auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(std::all_of(requests.begin(), requests.end(),
                            [](const auto& request) { return request.path.find("/l/fr-fr/") != std::string::npos; }));
    auto label = moduleURL("@quorvane/label/app.greeting", french);
    ASSERT_TRUE(label.isSuccess());
    EXPECT_TRUE(label.value().second);
    EXPECT_NE(label.value().first.find("/l/fr-fr/"), std::string::npos);
    auto definition =
        manager->moduleStore()->moduleDefinition(*URL::fromString(label.value().first), CacheType::production);
    ASSERT_TRUE(definition);
    auto english = moduleURL("@quorvane/label/app.greeting", std::nullopt);
    ASSERT_TRUE(english.isSuccess());
    EXPECT_NE(english.value().first, label.value().first);
    EXPECT_EQ(manager->moduleStore()->productionCache()->additionalLocales(), std::set<Locale>{french});
}

TEST_F(ModuleManagerServerTests, ErrorAnswersAreNeverStoredAsModules) {
    auto app = testsupport::WebRuntimeApp::fixture();
    app.failures[testsupport::WebRuntimeRoute::bundle] = testsupport::WebRuntimeFailure::serverErrorWithBody;
    testsupport::serveWebRuntimeApp(server, app);
    EXPECT_EQ(downloadApp(CacheType::staging), ModuleManagerError(ModuleManagerError::Code::failedRecursiveModuleLoad));
    auto staging = manager->moduleStore()->stagingCache();
    for (const auto& key : staging->keys().value_or(std::vector<std::string>{})) {
        EXPECT_EQ(key.find("/b/"), std::string::npos) << key;
    }
    EXPECT_TRUE(logged("Module downloads resulted in "));
}

}  // namespace
}  // namespace corvessa
