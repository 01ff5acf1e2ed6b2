/*
 * Checks a pair of key-value stores in which one acts as production and the other as staging, each
 * store holding its role in its own "isProduction" entry. Constructing a DuoCacheStore reads both
 * flags, settles the roles and corrects flags that do not match; promotion swaps the roles, and
 * clearing leaves nothing but the flag. Since the roles live in the stores, a second DuoCacheStore
 * over the same stores stands for a relaunch. The tests look beneath it at the stores' entries and
 * write counts, and one damages encrypted files on disk.
 */
#include "Corvessa/BootManager/PromotionRecord.h"
#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/EncryptedFileKeyValueStore.h"
#include "TestSupport/Host/InMemoryKeyValueStore.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace corvessa {
namespace {

using platform::foundation::URL;
using testing::InMemoryKeyValueStore;

using Entries = std::map<std::string, std::string>;

// Keeps its own references to both stores, so a test can inspect or alter them beneath the
// DuoCacheStore. Each make() builds a new DuoCacheStore over the same two stores, which is how a
// relaunch is played.
struct Pair {
    std::shared_ptr<InMemoryKeyValueStore> first = std::make_shared<InMemoryKeyValueStore>("First");
    std::shared_ptr<InMemoryKeyValueStore> second = std::make_shared<InMemoryKeyValueStore>("Second");
    std::unique_ptr<DuoCacheStore> make() { return std::make_unique<DuoCacheStore>(first, second); }
};

// Only the specifier varies, so comparing definitions for equality tells which one was returned.
ModuleDefinition definition(const std::string& specifier) {
    return ModuleDefinition{specifier, "1", std::nullopt, ModuleDefinition::Format::amd, true, "code"};
}

TEST(DuoCacheStoreTest, RolesFollowTheProductionFlags) {
    {
        // With no flag in either store the first becomes production, and both flags are written
        // out.
        Pair pair;
        auto store = pair.make();
        EXPECT_EQ(store->productionCache(), pair.first);
        EXPECT_EQ(pair.first->entries(), (Entries{{"isProduction", "true"}}));
        EXPECT_EQ(pair.second->entries(), (Entries{{"isProduction", "false"}}));
    }
    {
        Pair pair;
        pair.second->setValue("true", "isProduction");
        // A flag that is neither "true" nor "false" counts as not production and is corrected to
        // "false" once the other store has claimed the role.
        pair.first->setValue("garbage", "isProduction");
        auto store = pair.make();
        EXPECT_EQ(store->productionCache(), pair.second);
        EXPECT_EQ(store->stagingCache(), pair.first);
        EXPECT_EQ(pair.first->value("isProduction"), "false");
    }
    {
        Pair pair;
        pair.first->setValue("false", "isProduction");
        pair.second->setValue("true", "isProduction");
        auto store = pair.make();
        EXPECT_EQ(store->productionCache(), pair.second);
        EXPECT_EQ(pair.first->writeCount(), 1);  // flags already in place are not written again
        EXPECT_EQ(pair.second->writeCount(), 1);
    }
    {
        Pair pair;
        pair.first->setValue("true", "isProduction");
        pair.second->setValue("true", "isProduction");
        try {
            pair.make();
            FAIL() << "two production stores were accepted";
        } catch (const DuoCacheStore::Error& error) {
            EXPECT_EQ(error.description(), "Both caches flagged as production. This is an invalid state!");
        }
        // The conflict is found before anything is written: the one write on each store is the
        // test's own setValue.
        EXPECT_EQ(pair.first->writeCount(), 1);
        EXPECT_EQ(pair.second->writeCount(), 1);
    }
}

TEST(DuoCacheStoreTest, PromotionSwapsTheStoresAndEmptiesTheOldProduction) {
    Pair pair;
    auto store = pair.make();
    // The same key goes into both roles, so the value read after the promotion tells which store
    // answers.
    store->cache("old", "https://h/app.js", CacheType::production);
    store->cache("new", "https://h/app.js", CacheType::staging);
    store->setIsStagingCacheUpdateReady(true);
    EXPECT_TRUE(store->isStagingCacheUpdateReady());

    store->promoteStagingCache();
    EXPECT_EQ(store->productionCache(), pair.second);
    EXPECT_EQ(store->value("https://h/app.js", CacheType::production), "new");
    // Promotion moves no entries. The second store keeps what it held as staging, the update-ready
    // mark included, and only its role flag changes.
    EXPECT_EQ(pair.second->entries(),
              (Entries{{"isProduction", "true"}, {"isUpdateReady", "true"}, {"https://h/app.js", "new"}}));
    EXPECT_EQ(pair.first->entries(), (Entries{{"isProduction", "false"}}));
    // The mark is looked up in the store that is staging now, the emptied first one, so it reads
    // as not ready although the promoted store still carries it.
    EXPECT_FALSE(store->isStagingCacheUpdateReady());

    // The roles survive a relaunch: a new pair over the same stores finds them where promotion left them.
    auto relaunched = pair.make();
    EXPECT_EQ(relaunched->productionCache(), pair.second);
}

TEST(PromotionRecordTest, ARecordNestedDeeperThanTheParseLimitReadsAsNone) {
    InMemoryKeyValueStore store(PromotionRecord::kStoreID);
    // The record with one more member, an array nested `depth` deep.
    const auto nested = [](std::size_t depth) {
        return R"({"resources":"Bootstrap_Cache2","modules":"Module_Cache2","other":)" +
               testsupport::nestedJSON(depth, "[", "]", "") + "}";
    };
    // The shallow case shows that the extra member alone does no harm, so the refusal of the deep
    // one below comes from its depth.
    store.setValue(nested(2), "promotion");
    const auto record = PromotionRecord::read(store);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->resourceProductionID, "Bootstrap_Cache2");
    store.setValue(nested(100000), "promotion");
    EXPECT_FALSE(PromotionRecord::read(store));
}

TEST(DuoCacheStoreTest, ClearRestoresOnlyTheRoleFlag) {
    Pair pair;
    auto store = pair.make();
    store->cache("x", "k", CacheType::staging);
    store->cache("y", "k", CacheType::production);
    store->clear(CacheType::staging);
    // Staging is the second store here, as neither was flagged when the pair was made. Its flag
    // has to survive, or the next DuoCacheStore over the pair could not read its role.
    EXPECT_EQ(pair.second->entries(), (Entries{{"isProduction", "false"}}));
    store->clearAll();
    EXPECT_EQ(pair.first->entries(), (Entries{{"isProduction", "true"}}));

    // Clearing a clear store writes nothing; a store with a stray flag value is still rewritten.
    const int firstWrites = pair.first->writeCount(), secondWrites = pair.second->writeCount();
    store->clearAll();
    EXPECT_EQ(pair.first->writeCount(), firstWrites);
    EXPECT_EQ(pair.second->writeCount(), secondWrites);
    pair.second->setValue("garbage", "isProduction");
    store->clear(CacheType::staging);
    EXPECT_EQ(pair.second->entries(), (Entries{{"isProduction", "false"}}));
}

TEST(DuoCacheStoreTest, MakersAskTheProviderInOrderAndPassItsErrorsOn) {
    std::vector<std::string> asked;
    // The order of the ids matters: the store asked for first takes the first place in the pair,
    // and so becomes production while no flags exist.
    auto store = DuoCacheStore::makeModuleCacheStore([&](const std::string& id) {
        asked.push_back(id);
        return std::make_shared<InMemoryKeyValueStore>(id);
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"Module_Cache1", "Module_Cache2"}));
    EXPECT_EQ(store->productionCache()->storeID(), "Module_Cache1");

    // The return type is spelled out because a body that only throws would be deduced as void and
    // would not fit the provider's signature.
    auto failing = [](const std::string& id) -> std::shared_ptr<KeyValueStore> {
        throw platform::foundation::GenericError("no store " + id);
    };
    EXPECT_THROW(DuoCacheStore::makeResourceCacheStore(failing), platform::foundation::GenericError);
}

// A host whose stores are kept in memory by id and whose transport answers nothing.
class MemoryHost : public HostApp {
public:
    std::vector<WorkerPlugin> workerPlugins() const override { return {}; }
    void invalidateModule(const std::string&) override {}
    bool isNetworkAvailable() const override { return false; }
    // The same id has to give the same store each time, since a second DuoCacheStore over this
    // host finds its roles only in what the first one wrote.
    std::shared_ptr<KeyValueStore> cache(const std::string& storeID) override {
        if (storeID == "Broken") throw platform::foundation::GenericError("no store");
        // Indexing the map inserts a null pointer for an unknown id, which the next line fills.
        // The "Broken" check comes earlier, so that id leaves no entry behind.
        auto& store = stores_[storeID];
        if (!store) store = std::make_shared<InMemoryKeyValueStore>(storeID);
        return store;
    }
    void sendRequest(const platform::foundation::URLRequest&,
                     std::shared_ptr<const outside::observability::InstrumentationContext>,
                     SendCompletion completion) override {
        // The completion runs before sendRequest returns, and carries only the error.
        completion(std::nullopt, std::nullopt,
                   platform::foundation::makeError(platform::foundation::GenericError("offline")));
    }
    void logMessage(const std::string&, LogLevel) override {}
    void onIdle(double) override {}

private:
    std::map<std::string, std::shared_ptr<InMemoryKeyValueStore>> stores_;
};

TEST(DuoCacheStoreTest, PairsOverHostStoresFindTheirRolesAgain) {
    MemoryHost host;
    // The host is captured by reference and must outlive every call of the provider.
    auto provider = [&host](const std::string& id) { return host.cache(id); };
    auto first = DuoCacheStore::makeResourceCacheStore(provider);
    first->cache("staged", "k", CacheType::staging);
    first->promoteStagingCache();
    auto again = DuoCacheStore::makeResourceCacheStore(provider);
    // The promotion left the second store flagged as production, so the new pair takes it from
    // there although it is asked for second.
    EXPECT_EQ(again->productionCache()->storeID(), "Bootstrap_Cache2");
    EXPECT_EQ(again->value("k", CacheType::production), "staged");
    EXPECT_THROW(host.cache("Broken"), platform::foundation::GenericError);
}

TEST(DuoCacheStoreTest, ManifestAndModuleDefinitions) {
    Pair pair;
    auto store = pair.make();
    store->cache("{\"applicationVersion\":\"1\"}", "manifest", CacheType::production);
    // The entry is valid JSON but holds nothing beyond an application version, and that reads as
    // no manifest rather than as an error.
    EXPECT_FALSE(store->manifest(CacheType::production));

    URL moduleURL = *URL::fromString("https://h/module/a");
    store->cacheModuleDefinition(definition("a"), moduleURL, CacheType::staging);
    EXPECT_EQ(store->moduleDefinition(moduleURL, CacheType::staging), definition("a"));
    EXPECT_FALSE(store->moduleDefinition(moduleURL, CacheType::production));

    // The role named is the target. Production lacks the definition, so it is taken from staging,
    // stored in production and returned, as the next check confirms.
    EXPECT_EQ(store->copyModuleDefinition(moduleURL, CacheType::production), definition("a"));
    EXPECT_EQ(store->moduleDefinition(moduleURL, CacheType::production), definition("a"));
    store->cacheModuleDefinition(definition("b"), moduleURL, CacheType::production);
    // Staging still holds "a", but a definition already in the target wins over it and is
    // returned. A URL found in neither store gives nothing.
    EXPECT_EQ(store->copyModuleDefinition(moduleURL, CacheType::production), definition("b"));
    EXPECT_FALSE(store->copyModuleDefinition(*URL::fromString("https://h/none"), CacheType::production));
}

TEST(DuoCacheStoreTest, StaticResourceUrlsAreUnitedAndAlwaysWritten) {
    Pair pair;
    auto store = pair.make();
    store->storeStaticResourceUrls({"b", "a"}, CacheType::staging);
    int writes = pair.second->writeCount();
    // Even an empty set costs one write, unlike the dependency lists and locales, which skip a
    // write that would change nothing.
    store->storeStaticResourceUrls({}, CacheType::staging);
    EXPECT_EQ(pair.second->writeCount(), writes + 1);
    store->storeStaticResourceUrls({"c"}, CacheType::staging);
    // Later calls add to the stored set and do not replace it: {"b", "a"}, then {}, then {"c"}
    // give all three.
    EXPECT_EQ(store->storedStaticResourceUrls(CacheType::staging), (std::set<std::string>{"a", "b", "c"}));
    store->clearStoredStaticResourceUrls(CacheType::staging);
    EXPECT_TRUE(store->storedStaticResourceUrls(CacheType::staging).empty());
}

TEST(DuoCacheStoreTest, DependencyListsAndCopies) {
    Pair pair;
    auto store = pair.make();
    store->cacheDependencyList("root", {"d1"}, CacheType::staging);
    store->cacheDependencyList("other", {"d2"}, CacheType::staging);
    int writes = pair.second->writeCount();
    store->removeDependencyList({"absent"}, CacheType::staging);
    EXPECT_EQ(pair.second->writeCount(), writes);
    // An absent name among present ones is passed over: "other" goes and "root" remains.
    store->removeDependencyList({"other", "absent"}, CacheType::staging);
    EXPECT_EQ(pair.second->rootDependencyMap().size(), 1u);

    store->cacheDependencyList("prod", {"p"}, CacheType::production);
    // Empties the source of the next copy, so that copying must leave production's "prod" list in
    // place.
    store->clear(CacheType::staging);
    store->copyRootDependencyMap(CacheType::production);  // empty source: target unchanged
    EXPECT_EQ(pair.first->rootDependencyMap().count("prod"), 1u);

    store->copyAdditionalLocales(CacheType::production);  // source without the key: target unchanged
    EXPECT_FALSE(store->additionalLocales(CacheType::production));

    store->saveAdditionalLocale(Locale("fr_FR"), CacheType::staging);
    writes = pair.second->writeCount();
    // The locale is already in the set, so nothing is written.
    store->saveAdditionalLocale(Locale("fr_FR"), CacheType::staging);
    EXPECT_EQ(pair.second->writeCount(), writes);
    // Root modules are kept per locale, with a slot of their own for no locale; the copy below
    // must carry both without mixing them. Writing to the staging store directly puts them where
    // the copies to production read from.
    pair.second->saveRootModules({"label"}, Locale("fr_FR"));
    pair.second->saveRootModules({"app"}, std::nullopt);
    store->copyAdditionalLocales(CacheType::production);
    store->copyRootModules(CacheType::production);
    EXPECT_EQ(store->additionalLocales(CacheType::production), (std::set<Locale>{Locale("fr_FR")}));
    EXPECT_EQ(store->rootModules(CacheType::production, Locale("fr_FR")), (std::set<std::string>{"label"}));
    EXPECT_EQ(store->rootModules(CacheType::production, std::nullopt), (std::set<std::string>{"app"}));
}

// The files of the pair's stores as the host keeps them, one of them then damaged (its index removed,
// emptied or zeroed). A damaged store reads as empty and refuses every write: pairing starts it afresh,
// so what a download writes into it is kept; the other store keeps its entries.
TEST(DuoCacheStoreTest, AStoreWhoseIndexIsDamagedStartsAfreshAndKeepsWhatIsWrittenThen) {
    for (const std::string damage : {"removed", "emptied", "zeroed"}) {
        SCOPED_TRACE(damage);
        testing::TemporaryDataRoot root;
        // New store objects under the same application name and ids, so each call opens the files
        // the previous pair left.
        const auto make = [] {
            return std::make_unique<DuoCacheStore>(
                std::make_shared<testing::EncryptedFileKeyValueStore>("app", DuoCacheStore::CacheID::moduleCache1),
                std::make_shared<testing::EncryptedFileKeyValueStore>("app", DuoCacheStore::CacheID::moduleCache2));
        };
        {
            auto store = make();
            store->cache("old", "https://h/m/1", CacheType::production);
            store->cache("staged", "https://h/m/2", CacheType::staging);
        }
        // The first id is production in a fresh pair, so the damage hits the production store. The
        // file is found through the shared file store of the same name.
        const auto index = outside::quorvanesdk::KeyValueEncryptedFileStore::shared(
                               testing::EncryptedFileKeyValueStore::fileStoreName("app", DuoCacheStore::CacheID::moduleCache1))
                               ->storeFile();
        // Measured before the damage, because truncating the file would lose the length the zeroed
        // case needs.
        const auto size = std::filesystem::file_size(index);
        if (damage == "removed") std::filesystem::remove(index);
        if (damage == "emptied") std::ofstream(index, std::ios::trunc);
        if (damage == "zeroed") std::ofstream(index, std::ios::trunc) << std::string(size, '\0');

        auto store = make();
        EXPECT_EQ(store->value("https://h/m/1", CacheType::production), std::nullopt);
        store->cache("downloaded", "https://h/m/1", CacheType::production);
        EXPECT_EQ(store->value("https://h/m/1", CacheType::production), "downloaded");
        EXPECT_EQ(store->value("https://h/m/2", CacheType::staging), "staged");
        // The damaged store lost its flag and the other one still says "false". With neither
        // claiming production the role falls to the first store again, and its flag is written
        // anew.
        EXPECT_TRUE(store->productionCache()->isProduction());
    }
}

}  // namespace
}  // namespace corvessa
