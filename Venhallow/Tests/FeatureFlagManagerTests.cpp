/*
 * Runs a real feature flag manager over JSON documents written to a temporary folder, with doubles
 * for the cache, the instrumentation and the logger. Most tests take a manager from configured(),
 * which loads the document for two scopes and lays the cached state over it; they then change a
 * flag or feed in a data source and compare values, logged events and cache entries. The cache and
 * the instrumentation belong to the fixture, so a second configured() call within a test sees what
 * the first manager saved.
 */
#include "Platform/Foundation/JSON.h"
#include "Venhallow/FeatureFlagManager.h"

#include "Outside/TessalineImplementation/FileCacheProvider.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/Tests/FileCallsDoubles.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace venhallow {
namespace {

using platform::foundation::JSON;
using testsupport::InMemoryCache;
using testsupport::RecordingInstrumentation;
using testsupport::RecordingLogger;

// The order of the two Twin entries matters: a lookup by name answers from the first, which is on,
// while the second is off, so the result shows which one was used. MobileBuilder is on by default,
// so it can read as off only because its Beta scope is not configured.
const char* kDocument = R"([
  {"name": "Drafts.disableAutomaticQueue", "scope": "Release", "dataSources": [], "defaultValue": true},
  {"name": "Packlet.newExperience", "scope": "Release", "defaultValue": false, "dataSourceAlgorithm": "OR",
   "dataSources": [{"name": "Tollvar", "keyPath": "gates/newExperience/enabled"}]},
  {"name": "MobileBuilder", "scope": "Beta", "dataSources": [], "defaultValue": true},
  {"name": "Twin", "scope": "DevMode", "dataSources": [], "defaultValue": true},
  {"name": "Twin", "scope": "Release", "dataSources": [], "defaultValue": false}
])";

class FeatureFlagManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side from
        // overwriting each other's documents.
        folder_ =
            std::filesystem::temp_directory_path() / ("venhallow-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        documentPath = write("appFlags.json", kDocument);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& text) {
        auto path = folder_ / name;
        // The stream is a temporary and closes at the end of this statement, so the text can be
        // read as soon as the path is returned.
        std::ofstream(path) << text;
        return path.string();
    }

    // Makes a new manager on each call but hands it the same cache, so a second call stands for a
    // restart of the app. A test that needs other flags must change documentPath first.
    std::shared_ptr<FeatureFlagManager> configured() {
        auto manager = std::make_shared<FeatureFlagManager>();
        manager->configureFlags(documentPath, {"DevMode", "Release"}, cache, instrumentation);
        return manager;
    }

    // A null cache or logger stands for a platform that does not offer that capability.
    std::shared_ptr<tessaline::PlatformAPI> platformAPI(std::shared_ptr<tessaline::Cache> withCache,
                                                        std::shared_ptr<tessaline::Logger> withLogger) {
        return std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt,
                            std::nullopt),
            nullptr, nullptr, std::move(withCache), instrumentation, nullptr, std::move(withLogger), nullptr);
    }

    std::filesystem::path folder_;
    std::string documentPath;
    std::shared_ptr<InMemoryCache> cache = std::make_shared<InMemoryCache>();
    std::shared_ptr<RecordingInstrumentation> instrumentation = std::make_shared<RecordingInstrumentation>();
};

TEST_F(FeatureFlagManagerTest, AnswersFromConfiguredScopesAndFirstFlagOfAName) {
    auto manager = configured();
    EXPECT_TRUE(manager->value("Drafts.disableAutomaticQueue"));
    EXPECT_FALSE(manager->value("MobileBuilder"));  // scope not configured
    EXPECT_FALSE(manager->value("NoSuchFlag"));
    EXPECT_TRUE(manager->value("Twin"));
    EXPECT_EQ(manager->allEnabledFlags(), (std::vector<std::string>{"Drafts.disableAutomaticQueue", "Twin"}));
    EXPECT_EQ(manager->description(),
              "Scopes: [\"DevMode\", \"Release\"]\nDrafts.disableAutomaticQueue = true\n"
              "Packlet.newExperience = false\nTwin = true\nTwin = false\n");
    EXPECT_EQ(cache->size(), 3u);  // one entry per name, saved at configuration
    EXPECT_TRUE(instrumentation->events().empty());

    manager->removeAllFlags();
    EXPECT_FALSE(manager->value("Drafts.disableAutomaticQueue"));
    EXPECT_EQ(cache->size(), 3u);
}

TEST_F(FeatureFlagManagerTest, FreshManagerDescriptionAndScopeEscaping) {
    FeatureFlagManager manager;
    EXPECT_EQ(manager.description(), "Scopes: []\n");
    manager.setScopes({"a\"b\\c\n"});
    EXPECT_EQ(manager.description(), "Scopes: [\"a\\\"b\\\\c\\n\"]\n");
}

TEST_F(FeatureFlagManagerTest, DeveloperOverrideLogsPerFlagSavesAndSurvivesANewManager) {
    auto manager = configured();
    int savesBefore = cache->saves();
    manager->setDeveloperOverride(false, "Twin");
    EXPECT_FALSE(manager->value("Twin"));
    // One call gives two events, because both flags named Twin take the override.
    ASSERT_EQ(instrumentation->events().size(), 2u);
    const auto event = instrumentation->events()[0];
    EXPECT_EQ(event.name, "ToggleFeatureFlag");
    EXPECT_EQ(*event.attributes, (JSON{{"source", "DeveloperOverride"}, {"name", "Twin"}, {"state", false}}));
    EXPECT_EQ(event.schemaType, tessaline::InstrumentationEvent::SchemaType::interaction);
    EXPECT_EQ(event.eventType, tessaline::InstrumentationEvent::EventType::crud);
    EXPECT_EQ(event.page->context, "native");
    EXPECT_EQ(event.locator->locatorTarget, "featureflag-item");
    EXPECT_EQ(event.locator->locatorScope, "featureflag");
    EXPECT_EQ(*event.locator->locatorContext, (JSON{{"devNameOrId", "ToggleFeatureFlag"}}));
    EXPECT_EQ(cache->saves() - savesBefore, 4);  // one save of every flag

    manager->setDeveloperOverride(false, "Twin");  // unchanged value still logs
    EXPECT_EQ(instrumentation->events().size(), 4u);
    // An unknown name logs nothing but still saves: three calls, each writing the four loaded
    // flags, make 3 x 4 = 12 saves.
    manager->setDeveloperOverride(true, "NoSuchFlag");
    EXPECT_EQ(instrumentation->events().size(), 4u);
    EXPECT_EQ(cache->saves() - savesBefore, 12);

    auto restarted = configured();
    EXPECT_FALSE(restarted->value("Twin"));

    // Passing no value removes the override, and Twin falls back to its default, on. The key must
    // leave the saved entry too, or the next start would bring the override back.
    restarted->setDeveloperOverride(std::nullopt, "Twin");
    EXPECT_TRUE(restarted->value("Twin"));
    EXPECT_FALSE(JSON::parse(cache->entries()["Twin"]).contains("developerOverride"));
}

TEST_F(FeatureFlagManagerTest, UpdateDataSourceLogsOnlyRealToggles) {
    auto manager = configured();
    // The path gates/newExperience/enabled ends at an empty gates object, so the source stays
    // undecided and the flag keeps its value.
    manager->updateDataSource("Tollvar", JSON::parse(R"({"gates": {}})"));
    EXPECT_TRUE(instrumentation->events().empty());

    manager->updateDataSource("Tollvar", JSON::parse(R"({"gates": {"newExperience": {"enabled": true}}})"));
    EXPECT_TRUE(manager->value("Packlet.newExperience"));
    ASSERT_EQ(instrumentation->events().size(), 1u);
    EXPECT_EQ(*instrumentation->events()[0].attributes,
              (JSON{{"source", "Tollvar"}, {"name", "Packlet.newExperience"}, {"state", true}}));

    // A later document without the key keeps the value read before, also across a restart.
    manager->updateDataSource("Tollvar", JSON::parse(R"({})"));
    // The document holds no value for this source, so the new manager can only have taken true
    // from the cache.
    EXPECT_TRUE(configured()->value("Packlet.newExperience"));
}

// A cached entry without an override counts as "no override" and beats the document, which would
// force the flag to false. After loading, the default, true, answers.
TEST_F(FeatureFlagManagerTest, CachedEntryWithoutOverrideRemovesDocumentOverride) {
    cache->seed(
        "Drafts.disableAutomaticQueue",
        R"({"name": "Drafts.disableAutomaticQueue", "scope": "Release", "dataSources": [], "defaultValue": true})");
    documentPath = write("override.json", R"([{"name": "Drafts.disableAutomaticQueue", "scope": "Release",
        "dataSources": [], "defaultValue": true, "developerOverride": false}])");
    auto manager = configured();
    EXPECT_TRUE(manager->value("Drafts.disableAutomaticQueue"));
    EXPECT_EQ(manager->flags()[0].developerOverride, std::nullopt);
}

// Source values come from the cached entry, while the key path and the default stay those of the
// document. Sources are matched by name even where the key paths differ: S is cached twice, true
// then false, and the last value, false, replaces the document's true. The entry for B cannot be
// decoded, so that flag stays as the document has it.
TEST_F(FeatureFlagManagerTest, LoadTakesLastCachedSourceWithAValueAndIgnoresBadEntries) {
    documentPath = write("sources.json", R"([
        {"name": "A", "scope": "Release", "defaultValue": false,
         "dataSources": [{"name": "S", "keyPath": "k", "value": true}, {"name": "U", "keyPath": "k"}]},
        {"name": "B", "scope": "Release", "dataSources": [], "defaultValue": true}])");
    cache->seed("A", R"({"name": "A", "scope": "X", "defaultValue": true, "dataSources": [
        {"name": "S", "keyPath": "other", "value": true}, {"name": "S", "keyPath": "other", "value": false},
        {"name": "U", "keyPath": "k"}]})");
    cache->seed("B", "not a flag");
    auto manager = configured();
    auto flags = manager->flags();
    EXPECT_EQ(flags[0].dataSources[0].value, false);
    EXPECT_EQ(flags[0].dataSources[0].keyPath, "k");
    EXPECT_EQ(flags[0].dataSources[1].value, std::nullopt);
    EXPECT_FALSE(flags[0].defaultValue);
    EXPECT_TRUE(manager->value("B"));
}

// The two failures leave different states. A missing file throws before the cache and the scopes
// are replaced. A file that is read but is not JSON throws after the new cache, instrumentation
// and scopes are in place, so a caller that catches the decoding error goes on with new settings
// and old flags.
TEST_F(FeatureFlagManagerTest, ConfigureFlagsFailures) {
    auto manager = configured();
    auto otherCache = std::make_shared<InMemoryCache>();
    EXPECT_THROW(manager->configureFlags((folder_ / "missing.json").string(), {"X"}, otherCache, nullptr),
                 platform::foundation::Error);
    EXPECT_EQ(manager->cache(), cache);
    EXPECT_EQ(manager->scopes(), (std::vector<std::string>{"DevMode", "Release"}));

    auto notJSON = write("bad.json", "{nope");
    EXPECT_THROW(manager->configureFlags(notJSON, {"X"}, otherCache, nullptr), FeatureFlagDecodingError);
    EXPECT_EQ(manager->cache(), otherCache);
    EXPECT_EQ(manager->instrumentation(), nullptr);
    EXPECT_EQ(manager->scopes(), (std::vector<std::string>{"X"}));
    EXPECT_TRUE(manager->value("Drafts.disableAutomaticQueue"));  // flags unchanged
}

TEST_F(FeatureFlagManagerTest, ConfigureTakesOnlyCapabilitiesThePlatformOffers) {
    auto manager = configured();
    manager->configure(platformAPI(nullptr, nullptr));
    EXPECT_EQ(manager->cache(), cache);

    auto otherCache = std::make_shared<InMemoryCache>();
    // The override must be in the cache before configure() runs, because the entries are read
    // during that call.
    otherCache->seed("Twin", encodeFeatureFlag(FeatureFlag("Twin", "DevMode", {}, true, std::nullopt, false)));
    auto logger = std::make_shared<RecordingLogger>();
    manager->configure(platformAPI(otherCache, logger));
    EXPECT_EQ(manager->cache(), otherCache);
    EXPECT_EQ(manager->logger(), logger);
    EXPECT_FALSE(manager->value("Twin"));  // loaded from the new cache
}

TEST_F(FeatureFlagManagerTest, SaveLogsRefusedWritesAndGoesOn) {
    auto manager = configured();
    auto logger = std::make_shared<RecordingLogger>();
    manager->setLogger(logger);
    cache->refuse("Drafts.disableAutomaticQueue");
    // Configuration has already filled the cache; clearing it ensures that the entry found at the
    // end was written by save(), after the refused one.
    cache->clear();
    manager->save();
    ASSERT_EQ(logger->lines().size(), 1u);
    EXPECT_EQ(logger->lines()[0].first, "Error saving flag: Drafts.disableAutomaticQueue");
    EXPECT_EQ(logger->lines()[0].second, tessaline::LogLevel::warning);
    EXPECT_EQ(cache->entries().count("Packlet.newExperience"), 1u);
}

// Over the host's file cache, the flags are handed over (the main thread does not wait for the disk) and a
// write that fails is still answered: its flag is logged once the cache has tried it.
TEST_F(FeatureFlagManagerTest, AFlagTheFileCacheFailsToWriteIsLogged) {
    testsupport::TemporaryDataRoot root("venhallow-cache-");
    const auto fileCache = std::make_shared<outside::tessalineimplementation::FileCacheProvider>(root.path() / "cache");
    auto manager = std::make_shared<FeatureFlagManager>();
    manager->configureFlags(documentPath, {"DevMode", "Release"}, fileCache, instrumentation);
    // Lets the writes from configuration finish first, so that the failing calls below meet only
    // those of the later save.
    fileCache->flush();
    auto logger = std::make_shared<RecordingLogger>();
    manager->setLogger(logger);
    {
        platform::foundation::testing::FailingFileCalls failing("flush",
                                                                fileCache->fileFor("Twin").filename().string());
        platform::foundation::ScopedFileCalls scope(failing);
        manager->save();
        // Has to run inside this block, so that the pending writes are tried while the failing
        // calls are installed and are answered before the log is read.
        fileCache->flush();
    }
    std::vector<std::string> lines;
    for (const auto& [line, level] : logger->lines()) {
        EXPECT_EQ(level, tessaline::LogLevel::warning);
        lines.push_back(line);
    }
    // Both flags named Twin write to the same file, so one save gives two warnings.
    EXPECT_EQ(lines, (std::vector<std::string>{"Error saving flag: Twin", "Error saving flag: Twin"}));
    EXPECT_TRUE(fileCache->load("Packlet.newExperience"));
}

// The cache counts as available once it holds an entry for a flag named in the document. One entry
// is enough and its text is not decoded, as "anything" shows. A null cache, a missing file or a
// document that is no flag list gives false, not an exception.
TEST_F(FeatureFlagManagerTest, IsCacheAvailable) {
    EXPECT_FALSE(FeatureFlagManager::isCacheAvailable(nullptr, documentPath));
    EXPECT_FALSE(FeatureFlagManager::isCacheAvailable(cache, documentPath));
    cache->seed("Twin", "anything");
    EXPECT_TRUE(FeatureFlagManager::isCacheAvailable(cache, documentPath));
    EXPECT_FALSE(FeatureFlagManager::isCacheAvailable(cache, write("bad.json", "[1]")));
    EXPECT_FALSE(FeatureFlagManager::isCacheAvailable(cache, (folder_ / "missing.json").string()));
}

TEST_F(FeatureFlagManagerTest, ReadersRunWhileWritersChangeTheFlags) {
    auto manager = configured();
    std::atomic<bool> done = false;
    // The reader checks no values, since either answer is right while the main thread switches the
    // flag; it is there to make reads overlap with writes.
    std::thread reader([&] {
        while (!done) {
            manager->value("Twin");
            manager->allEnabledFlags();
        }
    });
    for (int i = 0; i < 200; ++i) {
        manager->setDeveloperOverride(i % 2 == 0, "Twin");
        manager->updateDataSource("Tollvar", JSON{{"gates", {{"newExperience", {{"enabled", i % 3 == 0}}}}}});
    }
    // The reader loops until this is set, so it must come before join(), and the join must come
    // before the locals the thread refers to are destroyed.
    done = true;
    reader.join();
    EXPECT_FALSE(manager->value("Twin"));  // the last change (i = 199) set the override false
}

}  // namespace
}  // namespace venhallow
