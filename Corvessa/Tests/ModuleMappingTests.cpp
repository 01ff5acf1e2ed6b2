#include "Corvessa/Module/ModuleDownloader.h"
#include "Corvessa/Module/ModuleMapping.h"
#include "Corvessa/Module/ProcessedModuleMapping.h"
#include "Corvessa/Module/SpecifierEncoding.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using platform::foundation::URL;

using testing::url;

const URL kBase = url("https://h.example/");

TEST(ModuleMappingTests, DecodesAndEncodesTheDocument) {
    EXPECT_THROW(decodeModuleMapping(R"({"index": {}})"), JSON::exception);
    EXPECT_THROW(decodeModuleMapping(R"({"imports": {"/u": "a"}})"), JSON::exception);

    auto mapping = decodeModuleMapping(R"({"imports": {"/u": ["a", "b"]}, "index": null, "other": 1})");
    EXPECT_EQ(mapping.importMap.at("/u"), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(mapping.indexMap);
    EXPECT_FALSE(JSON(mapping).contains("index"));

    auto indexed = decodeModuleMapping(R"({"imports": {}, "index": {"a": "/u"}})");
    EXPECT_EQ(JSON(indexed)["index"]["a"], "/u");
}

TEST(ModuleMappingTests, InvertsImportsWithoutBundlingAndDropsUnresolvableURLs) {
    ModuleMapping mapping{{{"/m/a", {"a"}}, {"https://cdn.example/b", {"b", "c"}}, {"", {"d"}}}, std::nullopt};
    ProcessedModuleMapping processed(mapping, kBase, true);  // no index: same as without bundling
    EXPECT_FALSE(processed.bundlingURLSpecifiersMap());
    EXPECT_EQ(processed.specifierURLMap().at("a"), url("https://h.example/m/a"));
    EXPECT_EQ(processed.specifierURLMap().at("c"), url("https://cdn.example/b"));
    EXPECT_FALSE(processed.specifierURLMap().contains("d"));
}

TEST(ModuleMappingTests, BundlingUsesTheIndexAndTheBundleLists) {
    ModuleMapping mapping{{{"/b/1", {"a", "b"}}}, ModuleMapping::IndexMap{{"a", "/m/a"}, {"b", "/m/b"}}};
    ProcessedModuleMapping processed(mapping, kBase, true);
    EXPECT_EQ(processed.specifierURLMap().at("b"), url("https://h.example/m/b"));
    ASSERT_TRUE(processed.bundlingURLSpecifiersMap());
    EXPECT_EQ(processed.bundlingURLSpecifiersMap()->at(url("https://h.example/b/1")),
              (std::vector<std::string>{"a", "b"}));
}

TEST(ModuleMappingTests, GreedyCoverPrefersTheLongerBundleOnTies) {
    // U1 and U2 both serve two of a, b, c; U2 lists more specifiers and wins in any visiting order, then
    // U1 covers the remaining a. U3 serves only what is already covered.
    for (const auto& [first, second] :
         std::vector<std::pair<std::string, std::string>>{{"/u1", "/u2"}, {"/z1", "/a2"}}) {
        ModuleMapping mapping{{{first, {"a", "b"}}, {second, {"b", "c", "d"}}, {"/u3", {"c"}}},
                              ModuleMapping::IndexMap{{"a", "/x"}}};
        ProcessedModuleMapping processed(mapping, kBase, true);
        auto urls = processed.downloadURLs({"a", "b", "c"});
        EXPECT_EQ(urls, (URLSet{url("https://h.example" + first), url("https://h.example" + second)}));
    }
}

TEST(ModuleMappingTests, UncoverableSpecifiersAreLoggedAndTheRestIsReturned) {
    testing::LogRecorder log;
    ModuleMapping bundles{{{"/u1", {"a"}}}, ModuleMapping::IndexMap{{"a", "/x"}}};
    auto urls = ProcessedModuleMapping(bundles, kBase, true).downloadURLs({"a", "q", "r"});
    EXPECT_EQ(urls, (URLSet{url("https://h.example/u1")}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Couldn't find most covered bundling URL for [\"q\", \"r\"]!"), std::string::npos);

    log.clear();
    ModuleMapping plain{{{"/m", {"a", "b"}}}, std::nullopt};
    urls = ProcessedModuleMapping(plain, kBase, false).downloadURLs({"a", "missing", "b"});
    EXPECT_EQ(urls, (URLSet{url("https://h.example/m")}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Couldn't find a download URL for specifier missing!"), std::string::npos);
    EXPECT_TRUE(ProcessedModuleMapping(plain, kBase, false).downloadURLs({}).empty());
}

TEST(ModuleMappingTests, CompositeRequestListsEncodedSortedSpecifiersBeforeTheQuery) {
    Endpoint endpoint(url("https://h.example/vwr/l/en_US/mp/"), Endpoint::Modifiers{{"b", "2"}, {"a", "1"}});
    auto request = ModuleDownloader::compositeMappingRequest(endpoint, {"b/two", "a/one", "@x/y,z"}, {});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url().absoluteString(), "https://h.example/vwr/l/en_US/mp/%40x%2Fy,z,a%2Fone,b%2Ftwo?a=1&b=2");
    EXPECT_TRUE(request->value("QVMZ-Velmora-SDK"));
    EXPECT_FALSE(request->value("Accept"));

    auto empty =
        ModuleDownloader::compositeMappingRequest(Endpoint(url("https://h.example/mp/"), std::nullopt), {}, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->url().absoluteString(), "https://h.example/mp/");
    EXPECT_EQ(encodeModuleSpecifier("a b\xC3\xA9!$[]~"), "a%20b%C3%A9!$[]~");
}

}  // namespace
}  // namespace corvessa
