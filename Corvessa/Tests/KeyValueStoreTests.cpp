/*
 * Exercises the typed accessors that KeyValueStore lays over plain string values, using an
 * in-memory store. Tests either save through a typed method and read back through its getter, or
 * plant a raw string with setValue to see how the getter treats broken content. The store's write
 * counter reveals saves that were skipped, and a log recorder reveals those that failed.
 */
#include "Corvessa/Common/CacheKey.h"
#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Common/ToJSONString.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/InMemoryKeyValueStore.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using platform::foundation::URL;
using testing::InMemoryKeyValueStore;
using testing::LogRecorder;

using testing::url;

TEST(KeyValueStoreTest, ProductionFlagReadsTrueOnlyForExactTrue) {
    InMemoryKeyValueStore store;
    EXPECT_FALSE(store.isProduction());
    // The comparison is exact and case-sensitive, so other spellings of yes read as false, just
    // like a missing entry.
    for (const char* text : {"TRUE", "1", "yes", ""}) {
        store.setValue(text, "isProduction");
        EXPECT_FALSE(store.isProduction()) << text;
    }
    store.setIsProduction(true);
    EXPECT_EQ(store.value("isProduction"), "true");
    EXPECT_TRUE(store.isProduction());
    store.setIsProduction(false);
    EXPECT_EQ(store.value("isProduction"), "false");
}

TEST(KeyValueStoreTest, LocalizedKeys) {
    // The locale is lowercased and its hyphens become underscores, so "en_US" and "en-US" lead to
    // the same key suffix. Without a locale the bare key is used.
    EXPECT_EQ(localizedKey(CacheKey::rootModules, Locale("en_US")), "rootModules_en_us");
    EXPECT_EQ(localizedKey(CacheKey::specifierURLMap, Locale("en-US")), "specifierURLMap_en_us");
    EXPECT_EQ(localizedKey(CacheKey::rootModules, Locale("zh-Hant-TW")), "rootModules_zh_hant_tw");
    EXPECT_EQ(localizedKey(CacheKey::rootModules, std::nullopt), "rootModules");

    InMemoryKeyValueStore store;
    store.saveRootModules({"a", "b"}, Locale("en_US"));
    // Goes to the key without a suffix, so it leaves the en_US entry alone.
    store.saveRootModules({"c"}, std::nullopt);
    EXPECT_EQ(store.rootModules(Locale("en_US")), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(store.rootModules(std::nullopt), (std::set<std::string>{"c"}));
    EXPECT_TRUE(store.value("rootModules_en_us"));
}

TEST(KeyValueStoreTest, SavesSkipEmptyAndUnchangedValues) {
    InMemoryKeyValueStore store;
    store.saveRootModules({"x"}, std::nullopt);
    // Saving an empty set does not clear the entry: the stored "x" must survive.
    store.saveRootModules({}, std::nullopt);
    EXPECT_EQ(store.rootModules(std::nullopt), (std::set<std::string>{"x"}));

    KeyValueStore::SpecifierURLMap map{{"a/b", url("https://h/m/a")}};
    store.saveSpecifierURLMap(map, std::nullopt);
    // Taken after the first save, so that repeating equal values must leave the counter where it
    // is.
    int writes = store.writeCount();
    store.saveSpecifierURLMap(map, std::nullopt);
    store.saveRootModules({"x"}, std::nullopt);
    EXPECT_EQ(store.writeCount(), writes);
    EXPECT_EQ(store.specifierURLMap(std::nullopt), map);

    store.saveAdditionalLocales({Locale("fr_FR")});
    writes = store.writeCount();
    store.saveAdditionalLocales({Locale("fr_FR")});
    store.saveAdditionalLocales({});
    EXPECT_EQ(store.writeCount(), writes);
    EXPECT_EQ(store.additionalLocales(), (std::set<Locale>{Locale("fr_FR")}));
}

TEST(KeyValueStoreTest, DependencyMapIsAlwaysWrittenAndReadsEmptyWhenBroken) {
    InMemoryKeyValueStore store;
    EXPECT_TRUE(store.rootDependencyMap().empty());
    // Unlike the root modules, an empty dependency map is really written, as "{}".
    store.saveRootDependencyMap({});
    EXPECT_EQ(store.value("rootDependencyMap"), "{}");
    store.saveRootDependencyMap({{"root", {"d1", "d2"}}});
    EXPECT_EQ(store.rootDependencyMap().at("root"), (std::set<std::string>{"d1", "d2"}));
    store.setValue("[1,2", "rootDependencyMap");
    // Broken JSON and a missing entry both read as an empty map, so a caller cannot tell them
    // apart.
    EXPECT_TRUE(store.rootDependencyMap().empty());
    store.setValue("[\"x\"]", "rootModules");
    // The value is valid JSON, but its text is no URL, so the getter returns no map at all.
    store.setValue("{\"a\":\"not a url\"}", "specifierURLMap");
    EXPECT_EQ(store.rootModules(std::nullopt), (std::set<std::string>{"x"}));
    EXPECT_FALSE(store.specifierURLMap(std::nullopt));
    // Also valid JSON, but an object where an array is expected, which reads as absent.
    store.setValue("{}", "rootModules");
    EXPECT_FALSE(store.rootModules(std::nullopt));
}

TEST(KeyValueStoreTest, AValueThatCannotBeEncodedIsLoggedAndNotWritten) {
    LogRecorder recorder;
    InMemoryKeyValueStore store;
    // 0xC3 opens a two-byte UTF-8 sequence and 0x28 is not a continuation byte, so the text cannot
    // be encoded as JSON.
    std::string invalidUTF8 = "\xC3\x28";
    EXPECT_THROW(toJSONString(std::set<std::string>{invalidUTF8}), JSONStringConversionError);
    // The save does not let the conversion error out: it logs one line and leaves the store
    // untouched.
    store.saveRootModules({invalidUTF8}, std::nullopt);
    EXPECT_TRUE(store.isEmpty());
    ASSERT_EQ(recorder.lines().size(), 1u);
    EXPECT_EQ(recorder.lines()[0], "\u26A1\uFE0F\U0001F4A5[VSDK-module](cache) Failed to save root modules!");
}

TEST(KeyValueStoreTest, PinningCookiesRoundTripAndBrokenOnesAreSkipped) {
    InMemoryKeyValueStore store;
    platform::net::Cookie stream{.name = "qvmz-stream", .value = "v1", .domain = ".example.com", .path = "/"};
    platform::net::Cookie proxy{
        .name = "trellis-proxy-stream", .value = "v2", .domain = "a.example.com", .path = "/", .secure = true};
    platform::net::Cookie trellis{.name = "trellis-stream", .value = "v3", .domain = "b.example.com", .path = "/x"};
    // Each cookie is stored as a JSON object under its own name, and the saving order differs from
    // the order expected when reading.
    store.saveCookies({trellis, stream, proxy});
    auto stored = platform::foundation::parseJSON(*store.value("trellis-proxy-stream"));
    EXPECT_EQ(*stored, (platform::foundation::JSON{{"Version", 0},
                                                   {"Name", "trellis-proxy-stream"},
                                                   {"Value", "v2"},
                                                   {"Domain", "a.example.com"},
                                                   {"Path", "/"},
                                                   {"Secure", true}}));

    auto cookies = store.cookies();
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0].name, "qvmz-stream");  // fixed order, whatever the order saved
    EXPECT_EQ(cookies[1].name, "trellis-proxy-stream");
    EXPECT_TRUE(cookies[1].secure);
    EXPECT_EQ(cookies[2].path, "/x");

    // This entry lacks a Domain and the next is not JSON. Both are dropped on reading without
    // costing the intact third cookie.
    store.setValue(R"({"Name":"trellis-proxy-stream","Value":"v","Path":"/"})", "trellis-proxy-stream");
    store.setValue("not json", "qvmz-stream");
    cookies = store.cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "trellis-stream");
}

TEST(KeyValueStoreTest, ConsoleCounts) {
    InMemoryKeyValueStore store;
    store.setValue("v", "only");
    EXPECT_EQ(store.debugConsoleResourceCount(), 0);
    EXPECT_EQ(store.debugConsoleModuleCount(), 0);
    // Together with "only" this makes five entries, which count as 3 resources and 1 module; a
    // single entry counted as 0 and 0.
    for (int i = 0; i < 4; ++i) store.setValue("v", "k" + std::to_string(i));
    EXPECT_EQ(store.debugConsoleResourceCount(), 3);
    EXPECT_EQ(store.debugConsoleModuleCount(), 1);
}

}  // namespace
}  // namespace corvessa
