/*
 * Checks how module specifiers are resolved to URLs and local code. An in-memory store that counts
 * its writes stands behind the URL cache, the set of root modules and the finder, which combines
 * the default data with that of a locale. The URL cache keeps changes in memory until a save,
 * whereas the root module cache writes with each real change; what was stored is checked through
 * the store or a second cache. The loader at the end reads overrides from a temporary directory
 * instead.
 */
#include "Corvessa/Module/DuoCacheStore.h"
#include "Corvessa/Module/LocalModuleLoader.h"
#include "Corvessa/Module/ModuleURLFinder.h"
#include "Corvessa/Module/RootModuleCache.h"
#include "Corvessa/Module/SpecifierURLCache.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace corvessa {
namespace {

using platform::foundation::URL;
using testing::InMemoryKeyValueStore;

using testing::url;

const Locale kFrench("fr_FR");

TEST(SpecifierURLCacheTests, SetURLWritesOnlyChangesAndSavesOnlyWhenAsked) {
    auto store = std::make_shared<InMemoryKeyValueStore>();
    SpecifierURLCache cache(store, std::nullopt);
    EXPECT_TRUE(cache.isEmpty());
    // With no change to write, a save does not touch the store.
    cache.saveMapping();
    EXPECT_EQ(store->writeCount(), 0);

    // The last argument asks for a save. Without it the mapping can be read back at once but is
    // not in the store yet.
    cache.setURL(url("https://h/a"), "a", false);
    EXPECT_EQ(store->writeCount(), 0);
    EXPECT_EQ(cache.urlForSpecifier("a"), url("https://h/a"));
    // The first mapping is still unsaved here, and this call does not flush it: the flag takes
    // effect only together with a changed URL.
    cache.setURL(url("https://h/a"), "a", true);  // same URL: nothing saved
    EXPECT_EQ(store->writeCount(), 0);
    cache.setURL(url("https://h/a2"), "a", true);
    EXPECT_EQ(store->writeCount(), 1);
    EXPECT_EQ(store->specifierURLMap(std::nullopt)->at("a"), url("https://h/a2"));

    // Starts empty although the store already holds "a": each locale has a map of its own.
    SpecifierURLCache localized(store, kFrench);
    EXPECT_TRUE(localized.isEmpty());
    localized.setURL(url("https://h/l"), "@quorvane/label/x", false);
    localized.saveMapping();
    // The locale "fr_FR" ends up in lower case in the key.
    EXPECT_TRUE(store->value("specifierURLMap_fr_fr"));
    // Only "a" is counted, so the label saved for French did not leak into the default map.
    EXPECT_EQ(SpecifierURLCache(store, std::nullopt).count(), 1u);
}

TEST(SpecifierURLCacheTests, ConcurrentWritersAndReadersSeeEveryWrite) {
    auto store = std::make_shared<InMemoryKeyValueStore>();
    // The DuoCacheStore is a temporary that is gone after this statement; the threads hold the
    // cache itself through their copies of the pointer.
    auto cache = DuoCacheStore(store, std::make_shared<InMemoryKeyValueStore>())
                     .specifierURLCache(CacheType::production, std::nullopt);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([cache, t] {
            for (int i = 0; i < 200; ++i) {
                // Names such as "s3-199" differ between threads, so 4 threads with 200 writes each
                // must leave 800 entries; a lost write lowers the count.
                std::string specifier = "s" + std::to_string(t) + "-" + std::to_string(i);
                cache->setURL(url("https://h/" + specifier), specifier, false);
                EXPECT_TRUE(cache->urlForSpecifier(specifier));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(cache->count(), 800u);
}

TEST(RootModuleCacheTests, AddsAndRemovesWithOneSaveEach) {
    auto store = std::make_shared<InMemoryKeyValueStore>();
    RootModuleCache roots(store, std::nullopt);
    EXPECT_FALSE(roots.addModules({}));
    EXPECT_TRUE(roots.addModules({"a", "b"}));
    // "a" is already there, so the result is false and nothing is written. The same holds for
    // removing the unknown "x".
    EXPECT_FALSE(roots.addModules({"a"}));
    EXPECT_EQ(store->writeCount(), 1);
    roots.removeModules({"x"});
    EXPECT_EQ(store->writeCount(), 1);
    EXPECT_TRUE(roots.addModules({"c"}));
    // One write for the whole list, with the unknown "y" passed over: "a" and "b" made 1, "c" made
    // 2 and this removal makes 3.
    roots.removeModules({"a", "c", "y"});
    EXPECT_EQ(store->writeCount(), 3);
    EXPECT_EQ(*RootModuleCache(store, std::nullopt).modules().begin(), "b");
    EXPECT_TRUE(RootModuleCache(store, kFrench).modules().empty());
}

class ModuleURLFinderTests : public ::testing::Test {
protected:
    void SetUp() override {
        // Both entries go into the default map, but only "app/root" is listed as a root module.
        // The French tests start with nothing stored for their locale.
        store->saveSpecifierURLMap({{"app/root", url("https://h/root")}, {"@quorvane/label/x", url("https://h/label")}},
                                   std::nullopt);
        store->saveRootModules({"app/root"}, std::nullopt);
    }
    std::shared_ptr<InMemoryKeyValueStore> store = std::make_shared<InMemoryKeyValueStore>();
};

TEST_F(ModuleURLFinderTests, WithoutALocaleEverySpecifierComesFromTheDefaultMap) {
    ModuleURLFinder finder(store, std::nullopt);
    EXPECT_EQ(finder.urlForSpecifier("@quorvane/label/x", std::nullopt), url("https://h/label"));
    EXPECT_EQ(finder.urlForSpecifier("app/root", std::nullopt), url("https://h/root"));
    EXPECT_FALSE(finder.findURLInLocalizedMap("app/root"));

    // A mapping stored after creation is found by the miss's re-read.
    store->saveSpecifierURLMap({{"app/root", url("https://h/root")}, {"late", url("https://h/late")}}, std::nullopt);
    EXPECT_EQ(finder.urlForSpecifier("late", std::nullopt), url("https://h/late"));
}

TEST_F(ModuleURLFinderTests, WithALocaleLabelsAndUnloadedRootsAreMissing) {
    ModuleURLFinder finder(store, std::nullopt);
    // With a locale, the default map's URL for a label does not count, and a root module is found
    // only once it is listed for that locale.
    EXPECT_FALSE(finder.urlForSpecifier("@quorvane/label/x", kFrench));
    EXPECT_FALSE(finder.urlForSpecifier("app/root", kFrench));

    store->saveRootModules({"app/root"}, kFrench);
    store->saveSpecifierURLMap({{"@quorvane/label/x", url("https://h/fr/label")}}, kFrench);
    // The French map has no entry for the root: being listed makes it visible, and its URL still
    // comes from the default map.
    EXPECT_EQ(finder.urlForSpecifier("app/root", kFrench), url("https://h/root"));
    EXPECT_EQ(finder.urlForSpecifier("@quorvane/label/x", kFrench), url("https://h/fr/label"));
    // Back to no locale: the localized copies are dropped.
    EXPECT_EQ(finder.urlForSpecifier("@quorvane/label/x", std::nullopt), url("https://h/label"));
}

TEST_F(ModuleURLFinderTests, MappingsOverlayTheLocaleOnTheDefault) {
    store->saveSpecifierURLMap({{"@quorvane/label/x", url("https://h/fr/label")}}, kFrench);
    ModuleURLFinder finder(store, std::nullopt);
    auto maps = finder.mappings(kFrench);
    EXPECT_EQ(maps.at("@quorvane/label/x"), "https://h/fr/label");
    // Unlike urlForSpecifier(), the merged map includes the root although it is not listed for
    // French.
    EXPECT_EQ(maps.at("app/root"), "https://h/root");
    EXPECT_TRUE(
        ModuleURLFinder(std::make_shared<InMemoryKeyValueStore>(), std::nullopt).mappings(std::nullopt).empty());
}

TEST(ModuleURLFinderLabelTests, LabelPrefixIsCaseSensitiveAndNeedsNoSlash) {
    EXPECT_TRUE(isLabelModule("@quorvane/labelX"));
    EXPECT_TRUE(isLabelModule("@quorvane/label/a"));
    EXPECT_FALSE(isLabelModule("@Quorvane/label/a"));
    EXPECT_FALSE(isLabelModule("x@quorvane/label"));
}

TEST(LocalModuleLoaderTests, ReadsOnlyListedFilesNamedByTheEncodedSpecifier) {
    testing::TemporaryDataRoot root;
    testing::LogRecorder log;
    auto directory = root.path() / "overrides";
    std::filesystem::create_directories(directory);
    // The slash of the specifier is "%2F" in the file name. The unnamed stream closes at the end
    // of the statement, so the text is on disk before the loader reads it.
    std::ofstream(directory / "x%2Fbutton") << "local code";
    std::ofstream(directory / "X%2Fempty");
    // Not valid UTF-8: 0xC3 opens a two-byte sequence and 0x28 cannot continue it. Such a file
    // counts as no module, while an empty file gives an empty text.
    std::ofstream(directory / "bad") << "\xC3\x28";

    LocalModuleLoader loader(directory.string());
    EXPECT_EQ(loader.loadModule("x/button"), "local code");
    EXPECT_EQ(loader.loadModule("X/empty"), "");
    // Differs from the file only in the case of "X", which is enough to find nothing.
    EXPECT_FALSE(loader.loadModule("x/empty"));
    EXPECT_FALSE(loader.loadModule("bad"));
    EXPECT_FALSE(loader.loadModule("../x%2Fbutton"));
    EXPECT_NE(log.lines().front().find("Local modules: "), std::string::npos);

    std::filesystem::remove(directory / "x%2Fbutton");
    // The text is read again for each load, so a file that loaded before and is now gone gives no
    // module and a log line.
    EXPECT_FALSE(loader.loadModule("x/button"));
    EXPECT_NE(log.lines().back().find("Failed to load module from local file: "), std::string::npos);

    // A directory that does not exist is no error; it just has no modules.
    LocalModuleLoader missing((root.path() / "none").string());
    EXPECT_TRUE(missing.localModules().empty());
}

}  // namespace
}  // namespace corvessa
