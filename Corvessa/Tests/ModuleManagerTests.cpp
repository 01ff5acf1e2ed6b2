#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Corvessa/Tests/FakeModuleServer.h"
#include "Corvessa/Tests/ScriptedHostApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>

namespace corvessa {
namespace {

using platform::foundation::Result;
using platform::foundation::URL;
using testing::await;
using testing::FakeModuleServer;
using testing::ScriptedHostApp;

ModuleReference reference(const std::string& specifier) {
    return {ModuleReference::ImportType::staticImport, specifier, "1"};
}

std::string errorText(const platform::foundation::ErrorPtr& error) { return error ? error->description() : ""; }

class ModuleManagerTests : public ::testing::Test {
protected:
    ModuleManagerTests() {
        host = std::make_shared<ScriptedHostApp>([this](const auto& request) {
            if (gate.valid()) gate.wait_for(std::chrono::seconds(20));
            return server.respond(request);
        });
        manager = makeManager();
        server.addModule("app/root", {"app/dep", "@quorvane/label/app"});
        server.addModule("app/dep", {"app/root"});
        server.addModule("@quorvane/label/app");
        server.addModule("app/other");
    }

    std::shared_ptr<ModuleManager> makeManager(std::shared_ptr<const LocalModuleLoader> overrides = nullptr) {
        ModuleManager::Configuration configuration{*URL::fromString(FakeModuleServer::kBase), false,
                                                   std::move(overrides), false};
        return ModuleManager::make(host, configuration, nullptr, ModuleLoadingTaskCenter::make(), 800.0);
    }

    std::optional<ModuleManagerError> downloadApp(CacheType cacheType, std::vector<ModuleReference> references) {
        std::promise<std::optional<ModuleManagerError>> promise;
        auto future = promise.get_future();
        manager->downloadAppModules(endpoint, references, cacheType, nullptr,
                                    [&promise](std::optional<ModuleManagerError> error) { promise.set_value(error); });
        return await(future);
    }

    Result<bool> checkServer(std::vector<ModuleReference> references) {
        std::promise<Result<bool>> promise;
        auto future = promise.get_future();
        manager->haveAppModulesChangedOnServer(endpoint, references, nullptr,
                                               [&promise](Result<bool> result) { promise.set_value(result); });
        return await(future);
    }

    Result<std::pair<std::string, bool>> moduleURL(const std::string& specifier,
                                                   std::optional<Locale> locale = std::nullopt) {
        std::promise<Result<std::pair<std::string, bool>>> promise;
        auto future = promise.get_future();
        manager->getModuleURL(specifier, locale, nullptr, [&promise](auto result) { promise.set_value(result); });
        return await(future);
    }

    bool logged(const std::string& text) const {
        auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    testing::LogRecorder log;
    FakeModuleServer server;
    std::shared_ptr<ScriptedHostApp> host;
    std::shared_ptr<ModuleManager> manager;
    std::shared_future<void> gate;  // when set, the server answers only once it is opened
    Endpoint endpoint{*URL::fromString(FakeModuleServer::kMappingEndpoint), std::nullopt};
};

TEST_F(ModuleManagerTests, ConstructionFailsWhenBothStoresClaimProduction) {
    auto twice = std::make_shared<ScriptedHostApp>([](const auto&) { return testing::ScriptedResponse{}; });
    twice->store("Module_Cache1")->setIsProduction(true);
    twice->store("Module_Cache2")->setIsProduction(true);
    ModuleManager::Configuration configuration{*URL::fromString(FakeModuleServer::kBase), false, nullptr};
    EXPECT_THROW(ModuleManager::make(twice, configuration, nullptr, ModuleLoadingTaskCenter::make(), 800.0),
                 DuoCacheStore::Error);
}

TEST_F(ModuleManagerTests, EndpointSetsTheDefaultLocale) {
    manager->setMappingEndpoint(endpoint);
    EXPECT_EQ(manager->defaultLocale(), "en-us");
    manager->setMappingEndpoint(Endpoint(*URL::fromString("https://h.example/mp/"), std::nullopt));
    EXPECT_FALSE(manager->defaultLocale());
}

TEST_F(ModuleManagerTests, DownloadIntoStagingThenPromoteServesTheGraph) {
    EXPECT_FALSE(downloadApp(CacheType::staging, {reference("app/root")}));
    auto staging = manager->moduleStore()->stagingCache();
    EXPECT_TRUE(staging->specifierURLMap(std::nullopt));
    EXPECT_TRUE(staging->value("FoundStaticResourceUrls"));
    EXPECT_TRUE(staging->rootModules(std::nullopt));  // the dependencies of later passes
    EXPECT_FALSE(manager->cachedURL("app/root", std::nullopt));

    manager->promoteCache();
    EXPECT_TRUE(manager->cachedURL("app/root", std::nullopt));
    auto graph = manager->cachedModulesAndDependencies("app/root");
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->size(), 3u);  // the cycle root -> dep -> root gives each definition once
    EXPECT_FALSE(manager->cachedModulesAndDependencies("app/unknown"));

    manager->clearCache();
    EXPECT_FALSE(manager->cachedURL("app/root", std::nullopt));
    EXPECT_TRUE(manager->moduleStore()->productionCache()->isProduction());
}

TEST_F(ModuleManagerTests, CompleteModuleListAddsStoredRoots) {
    EXPECT_EQ(manager->completeModuleList({reference("a"), reference("a"), reference("b")}),
              (std::set<std::string>{"a", "b"}));
    EXPECT_FALSE(logged("(passed-in)"));
    manager->moduleStore()->productionCache()->saveRootModules({"b", "c"}, std::nullopt);
    EXPECT_EQ(manager->completeModuleList({reference("a"), reference("a"), reference("b")}).size(), 3u);
    EXPECT_TRUE(logged("3 (passed-in) + 2 (cached) = 3 modules"));
}

TEST_F(ModuleManagerTests, ServerChangeOfOneModuleURLIsDetected) {
    EXPECT_FALSE(downloadApp(CacheType::production, {reference("app/root")}));
    auto unchanged = checkServer({reference("app/root")});
    ASSERT_TRUE(unchanged.isSuccess());
    EXPECT_FALSE(unchanged.value());
    EXPECT_TRUE(logged("No change in module mapping."));

    server.bumpVersion("app/root");
    auto changed = checkServer({reference("app/root")});
    ASSERT_TRUE(changed.isSuccess());
    EXPECT_TRUE(changed.value());
    EXPECT_TRUE(logged("Specifier-URL map changed!"));
    EXPECT_TRUE(logged("- app/root:" + server.moduleURL("en_US", "app/root").substr(0, 0) +
                       "https://h.example/m/en_US/app%2Froot"));
    EXPECT_TRUE(logged("+ app/root:https://h.example/m/en_US/v2/app%2Froot"));
    EXPECT_TRUE(logged("Modules changed on server."));
    EXPECT_EQ(manager->moduleStore()->stagingCache()->rootModules(std::nullopt),
              manager->moduleStore()->productionCache()->rootModules(std::nullopt));
}

TEST_F(ModuleManagerTests, ServerCheckDropsRootsOnlyWhenTheirOwnRequestAnswered404) {
    auto production = manager->moduleStore()->productionCache();
    for (int status : {500, 404}) {
        production->saveRootModules({"app/x", "app/y"}, std::nullopt);
        production->saveRootDependencyMap({{"app/x", {"app/x"}}});
        server.failMappings(status);
        auto result = checkServer({});
        ASSERT_TRUE(result.isSuccess()) << status;
        if (status == 500) {
            EXPECT_EQ(production->rootModules(std::nullopt)->size(), 2u);
            EXPECT_TRUE(production->rootDependencyMap().contains("app/x"));
        } else {
            EXPECT_FALSE(production->rootModules(std::nullopt));
            EXPECT_TRUE(production->rootDependencyMap().empty());
        }
    }
    server.failMappings(503);
    auto failed = checkServer({reference("app/root")});
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(errorText(failed.error()), "Mapping download failed!");
    EXPECT_TRUE(logged("Mapping download failed, server check aborted!"));
}

TEST_F(ModuleManagerTests, MissingEndpointOrSpecifierFailsAtOnce) {
    EXPECT_EQ(errorText(moduleURL("").error()), "Module specifier is empty!");
    EXPECT_EQ(errorText(moduleURL("app/root").error()), "Mapping URL is invalid!");
    std::promise<std::optional<ModuleManagerError>> promise;
    auto future = promise.get_future();
    manager->downloadAppModules(std::nullopt, {}, CacheType::staging, nullptr,
                                [&promise](auto error) { promise.set_value(error); });
    EXPECT_EQ(await(future), ModuleManagerError(ModuleManagerError::Code::invalidMappingURL));
    EXPECT_TRUE(host->requestedURLs().empty());
}

TEST_F(ModuleManagerTests, ModuleURLAskedTwiceAtOnceRunsOneLoad) {
    manager->setMappingEndpoint(endpoint);
    std::promise<void> opener;
    gate = opener.get_future().share();
    std::promise<Result<std::pair<std::string, bool>>> first, second;
    auto firstFuture = first.get_future();
    auto secondFuture = second.get_future();
    manager->getModuleURL("app/other", std::nullopt, nullptr, [&first](auto result) { first.set_value(result); });
    manager->getModuleURL("app/other", std::nullopt, nullptr, [&second](auto result) { second.set_value(result); });
    opener.set_value();
    auto a = await(firstFuture);
    auto b = await(secondFuture);
    ASSERT_TRUE(a.isSuccess());
    ASSERT_TRUE(b.isSuccess());
    EXPECT_EQ(a.value(), std::make_pair(server.moduleURL("en_US", "app/other"), false));
    EXPECT_EQ(b.value(), std::make_pair(server.moduleURL("en_US", "app/other"), true));
    EXPECT_EQ(server.mappingRequestCount(), 1);
    EXPECT_EQ(server.requestCount(server.moduleURL("en_US", "app/other")), 1);
    EXPECT_TRUE(logged("Cached module URL found before recursive module loading. app/other"));
    EXPECT_TRUE(manager->moduleStore()->productionCache()->rootModules(std::nullopt)->contains("app/other"));

    // Now cached: answered on the caller's thread with the flag set.
    bool answered = false;
    manager->getModuleURL("app/other", std::nullopt, nullptr,
                          [&answered](auto result) { answered = result.isSuccess() && result.value().second; });
    EXPECT_TRUE(answered);
}

TEST_F(ModuleManagerTests, ModuleRequestsReadTheProductionStoreOnly) {
    EXPECT_FALSE(downloadApp(CacheType::staging, {reference("app/other")}));
    std::vector<std::string> results;
    auto collect = [&results](const Result<std::pair<ModuleDefinition, bool>>& result) {
        results.push_back(result.isSuccess() ? result.value().first.specifier : errorText(result.error()));
    };
    manager->getModule("", collect);
    manager->getModule("m/en_US/app%2Fother", collect);
    manager->promoteCache();
    manager->getModule("m/en_US/app%2Fother", collect);
    EXPECT_EQ(results, (std::vector<std::string>{"Module URL is invalid!", "Module download failed!", "app/other"}));
}

TEST_F(ModuleManagerTests, MappingsLeaveOutKnownModules) {
    manager->setMappingEndpoint(endpoint);
    std::promise<Result<ModuleMapping>> promise;
    auto future = promise.get_future();
    manager->getMappings("app/root", {"app/dep"}, std::nullopt, nullptr,
                         [&promise](auto result) { promise.set_value(result); });
    auto result = await(future);
    ASSERT_TRUE(result.isSuccess());
    const auto& imports = result.value().importMap;
    EXPECT_FALSE(result.value().indexMap);
    EXPECT_EQ(imports.at(server.moduleURL("en_US", "app/root")), std::vector<std::string>{"app/root"});
    EXPECT_FALSE(imports.contains(server.moduleURL("en_US", "app/dep")));
    EXPECT_TRUE(manager->moduleStore()->productionCache()->rootDependencyMap().contains("app/root"));
}

TEST_F(ModuleManagerTests, LabelModulesOfASecondLocaleComeFromItsEndpoint) {
    EXPECT_FALSE(downloadApp(CacheType::production, {reference("app/root")}));
    manager->moduleStore()->productionCache()->saveRootModules({"app/root"}, std::nullopt);
    auto french = Locale("fr_FR");
    // A root loaded only for the default locale is loaded again for French, with its label modules.
    auto result = moduleURL("app/root", french);
    ASSERT_TRUE(result.isSuccess());
    EXPECT_FALSE(result.value().second);
    EXPECT_TRUE(logged("Identified 1 label modules, loading them for fr-fr ..."));
    EXPECT_EQ(server.requestCount("https://h.example/vwr/l/fr-fr/mp/%40quorvane%2Flabel%2Fapp"), 1);
    auto production = manager->moduleStore()->productionCache();
    EXPECT_EQ(production->additionalLocales(), std::set<Locale>{french});
    EXPECT_EQ(production->rootModules(french), std::set<std::string>{"app/root"});
    auto label = moduleURL("@quorvane/label/app", french);
    ASSERT_TRUE(label.isSuccess());
    EXPECT_EQ(label.value(), std::make_pair(server.moduleURL("fr-fr", "@quorvane/label/app"), true));

    // The default locale needs no download.
    std::promise<std::optional<ModuleManagerError>> promise;
    auto future = promise.get_future();
    manager->downloadLabelModules({"app/root"}, Locale("en_US"), CacheType::production, nullptr,
                                  [&promise](auto error) { promise.set_value(error); });
    EXPECT_FALSE(await(future));
    EXPECT_TRUE(logged("Target locale is the same as the default locale, nothing to download."));
}

TEST_F(ModuleManagerTests, LocalOverridesReplaceTheCodeWhenPermitted) {
    testing::TemporaryDataRoot root;
    std::ofstream(root.path() / "app%2Fdep") << "local";
    LocalModuleLoader::permitOverridesForTesting(true);
    manager = makeManager(std::make_shared<LocalModuleLoader>(root.path().string()));
    EXPECT_FALSE(downloadApp(CacheType::production, {reference("app/root")}));
    auto graph = manager->cachedModulesAndDependencies("app/root");
    ASSERT_TRUE(graph);
    auto dep = std::find_if(graph->begin(), graph->end(), [](const auto& d) { return d.specifier == "app/dep"; });
    ASSERT_NE(dep, graph->end());
    EXPECT_EQ(dep->code, "local");
    EXPECT_EQ(dep->version, "1");
    EXPECT_TRUE(logged("Module app/dep to be overriden with a local file."));

    LocalModuleLoader::permitOverridesForTesting(false);
    graph = manager->cachedModulesAndDependencies("app/root");
    dep = std::find_if(graph->begin(), graph->end(), [](const auto& d) { return d.specifier == "app/dep"; });
#ifdef NDEBUG
    EXPECT_NE(dep->code, "local");
#else
    EXPECT_EQ(dep->code, "local");
#endif
}

}  // namespace
}  // namespace corvessa
