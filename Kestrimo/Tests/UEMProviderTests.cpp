/*
 * Checks UEMProvider through requestUVMData: which source delivers the layout, what is written to
 * the cache, and which KestrimoState comes with the result. The fixture gives each test its own
 * bundle directory and hands the scripted network, cache and logger to the provider through
 * configure. A state pairs the reason a fetch failed, if there is one, with a flag that is true
 * when the layout came from the cache. Completions may arrive on another thread, so tests wait on
 * a Completion, and on the cache or the logger where a refresh goes on after the completion has
 * run.
 */
#include "Kestrimo/Service/UEMProvider.h"

#include "Kestrimo/Tests/LayoutTestSupport.h"
#include "Kestrimo/UVM/UVMAppType.h"
#include "Kestrimo/UVM/UVMRoot.h"
#include "Platform/Foundation/Bundle.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ScriptedNetwork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace kestrimo {
namespace {

using platform::foundation::Data;
using platform::foundation::GenericError;
using platform::foundation::makeError;
using testing::Completion;
using testing::kestrimoKind;
using testing::kQueryPath;
using testsupport::InMemoryCache;
using testsupport::RecordingLogger;
using testsupport::ScriptedNetwork;
using Kind = KestrimoError::Kind;
using RootResult = UVMDataResult<UVMRoot>;

// The ids inside these paths must match the scripted answers: 081A is the record scriptOrg
// returns, while 0ap1 and MC1 are the channel and the content key of the Builder test.
constexpr const char* kBodyPath = "/services/data/v56.0/kobjects/StaticResource/081A/body";
constexpr const char* kChannelsPath = "/services/data/v58.0/connect/cms/delivery/channels";
constexpr const char* kContentsPath = "/services/data/v58.0/connect/cms/delivery/channels/0ap1/contents";
constexpr const char* kRenditionPath = "/services/data/v58.0/connect/cms/contents/MC1/renditions/mobile";

// Builds the smallest root these tests decode. Only the id varies, so idOf tells which source a
// result came from. The id is inserted unescaped.
std::string layout(const std::string& id) {
    return R"({"view": {"definition": "rvl/text", "regions": {}}, "target": "mobile", "apiName": "Page", "id": ")" +
           id + R"("})";
}

class UEMProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run in parallel out of each other's
        // directories.
        bundle =
            std::filesystem::temp_directory_path() / ("kestrimo-bundle-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(bundle / "App");
        // The bundle is the App folder inside the test directory, which leaves room for a file
        // that exists just outside the bundle. The main bundle is not set back afterwards; each
        // test of this fixture sets its own before it starts.
        platform::foundation::Bundle::setMain(bundle / "App");
    }
    void TearDown() override { std::filesystem::remove_all(bundle); }

    // Each call builds a new PlatformAPI around the same network, cache and logger, so a test can
    // configure again without losing scripted answers or cached entries. Passing false leaves the
    // network null.
    void configure(bool withNetwork = true) {
        provider->configure(std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "user", "User", std::nullopt, std::nullopt),
            nullptr, withNetwork ? network : nullptr, cache, nullptr, nullptr, logger, nullptr));
    }

    void bundleFile(const std::filesystem::path& relative, const std::string& text) {
        // Binary mode writes the bytes unchanged, which the Latin-1 case needs. The target folder
        // must already exist, and SetUp creates only App.
        std::ofstream(bundle / relative, std::ios::binary) << text;
    }

    // Scripts both steps of an Org fetch: the query that yields id 081A, then the body stored
    // under that id. A later call replaces both answers.
    void scriptOrg(const std::string& body) {
        network->answer(kQueryPath, R"({"records": [{"Id": "081A"}]})");
        network->answer(kBodyPath, body);
    }

    // Sends a request and checks the completion ran exactly once by the time it is returned.
    RootResult request(const std::string& appId, UEMDataSource source, UEMDataPolicy policy) {
        Completion<RootResult> completion;
        provider->requestUVMData<UVMRoot>(appId, source, policy, completion.callback());
        // The collector's wait returns a reference into a local object, so the result is copied
        // here before that object goes away.
        auto result = completion.wait();
        EXPECT_EQ(completion.calls(), 1);
        return result;
    }

    static std::string idOf(const RootResult& result) { return result.value().first.id; }

    std::filesystem::path bundle;
    std::shared_ptr<ScriptedNetwork> network = std::make_shared<ScriptedNetwork>();
    std::shared_ptr<InMemoryCache> cache = std::make_shared<InMemoryCache>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    // Starts unconfigured, which some tests use: a Local request already works in that state,
    // while an Org request fails.
    std::shared_ptr<UEMProvider> provider = std::make_shared<UEMProvider>();
};

TEST(UEMProviderTypesTest, RawValuesIdentityAndErrorNames) {
    EXPECT_EQ(UEMProvider::serviceIdentifier(), tessaline::ServiceIdentifier("UEMProviderService", 1));
    // The whole app id, extension included, is part of the key. The query for the static resource,
    // by contrast, cuts the name at the first dot.
    EXPECT_EQ(UEMProvider::cacheKey("tabbar.json"), "UEMCacheKey_tabbar.json");
    EXPECT_EQ(uemDataSourceFromRawValue("builder"), UEMDataSource::Builder);
    EXPECT_EQ(uemDataSourceFromRawValue("org"), UEMDataSource::Org);
    // Raw values are matched exactly: neither different case nor a trailing blank is accepted.
    for (const auto* text : {"Org", "org ", "", "LOCAL"}) EXPECT_FALSE(uemDataSourceFromRawValue(text)) << text;
    for (auto source : {UEMDataSource::Remote, UEMDataSource::Local, UEMDataSource::Org, UEMDataSource::Dynamic,
                        UEMDataSource::Builder}) {
        EXPECT_EQ(uemDataSourceFromRawValue(rawValue(source)), source);
    }
    EXPECT_EQ(KestrimoError(Kind::noCMSChannelFound).description(), "noCMSChannelFound");
    EXPECT_EQ(KestrimoError(Kind::noCMSChannelMobileRenditionData).description(), "noCMSChannelMobileRenditionData");
    // A bare kind and a KestrimoError of that kind must give equal states, because the tests below
    // compare against the short form.
    EXPECT_EQ(KestrimoState(Kind::noData, true), KestrimoState(KestrimoError(Kind::noData), true));
    EXPECT_NE(KestrimoState(std::nullopt, true), KestrimoState(std::nullopt, false));
}

TEST_F(UEMProviderTest, RemoteAndDynamicFailAtOnceWithoutTouchingCacheOrNetwork) {
    configure();
    for (auto source : {UEMDataSource::Remote, UEMDataSource::Dynamic}) {
        for (auto policy : {UEMDataPolicy::ReturnCacheAndRefresh, UEMDataPolicy::ReturnNetworkFallbackToCache}) {
            Completion<RootResult> completion;
            provider->requestUVMData<UVMRoot>("x.json", source, policy, completion.callback());
            // Checked without waiting: the completion must have run before requestUVMData
            // returned.
            ASSERT_TRUE(completion.arrived());
            EXPECT_EQ(kestrimoKind(completion.wait().error()), Kind::unsupportedDataSource);
        }
    }
    EXPECT_EQ(cache->loads(), 0);
    EXPECT_TRUE(network->requests().empty());
}

TEST_F(UEMProviderTest, LocalReadsTheBundledFileOnTheCallingThreadWithoutCache) {
    bundleFile("App/home.json", layout("bundled"));
    bundleFile("App/tabbar.json",
               R"({"appType": "t", "apiName": "a", "label": "l", "logo": "g", "id": "i", "routes": []})");
    bundleFile("App/broken.json", "{");
    // A lone E9 byte is not valid UTF-8, so this file counts as unreadable and gives
    // fetchUEMFailure, not decodeUEMFailure.
    bundleFile("App/latin1.json", std::string("{\"id\": \"caf\xE9\"}"));
    // A valid layout one folder above the bundle. Since "../outside.json" names an existing,
    // decodable file, its failure shows that the path is refused and not merely missing.
    bundleFile("outside.json", layout("outside"));

    // Local needs nothing from configure, so a request made before it must succeed.
    Completion<RootResult> beforeConfigure;
    provider->requestUVMData<UVMRoot>("home.json", UEMDataSource::Local, UEMDataPolicy::ReturnCacheAndRefresh,
                                      beforeConfigure.callback());
    ASSERT_TRUE(beforeConfigure.arrived());
    EXPECT_EQ(idOf(beforeConfigure.wait()), "bundled");
    EXPECT_EQ(beforeConfigure.wait().value().second, KestrimoState(std::nullopt, false));

    configure();
    // A cached copy under the name of a missing file: the Local request must still fail, which
    // shows that neither policy makes Local turn to the cache.
    cache->save(layout("cached"), UEMProvider::cacheKey("missing.json"));
    Completion<UVMDataResult<UVMAppType>> app;
    provider->requestUVMData<UVMAppType>("tabbar.json", UEMDataSource::Local,
                                         UEMDataPolicy::ReturnNetworkFallbackToCache, app.callback());
    ASSERT_TRUE(app.arrived());
    EXPECT_EQ(app.wait().value().first.appType(), "t");

    // fetchUEMFailure stands for a file that is missing, refused or not readable as text, and
    // decodeUEMFailure for text that does not yield the requested type. tabbar.json was just read
    // as a UVMAppType but fails here because a UVMRoot is asked for.
    const std::vector<std::pair<std::string, Kind>> failures{{"missing.json", Kind::fetchUEMFailure},
                                                             {"broken.json", Kind::decodeUEMFailure},
                                                             {"tabbar.json", Kind::decodeUEMFailure},
                                                             {"latin1.json", Kind::fetchUEMFailure},
                                                             {"../outside.json", Kind::fetchUEMFailure},
                                                             {"..\\outside.json", Kind::fetchUEMFailure},
                                                             {"/etc/hostname", Kind::fetchUEMFailure},
                                                             {"..", Kind::fetchUEMFailure},
                                                             {"", Kind::fetchUEMFailure}};
    for (const auto& [appId, kind] : failures) {
        Completion<RootResult> completion;
        provider->requestUVMData<UVMRoot>(appId, UEMDataSource::Local, UEMDataPolicy::ReturnCacheAndRefresh,
                                          completion.callback());
        ASSERT_TRUE(completion.arrived()) << appId;
        EXPECT_EQ(kestrimoKind(completion.wait().error()), kind) << appId;
    }
    EXPECT_EQ(cache->loads(), 0);
    EXPECT_EQ(cache->saves(), 1);  // only the test's own entry
    EXPECT_TRUE(network->requests().empty());
}

TEST_F(UEMProviderTest, CacheAndRefreshDeliversTheCachedCopyAtOnceAndRefreshesInTheBackground) {
    configure();
    cache->save(layout("old"), UEMProvider::cacheKey("Home"));
    scriptOrg(layout("new"));

    Completion<RootResult> first;
    provider->requestUVMData<UVMRoot>("Home", UEMDataSource::Org, UEMDataPolicy::ReturnCacheAndRefresh,
                                      first.callback());
    // The cached copy has to be there before the call returns; waiting first would hide a delivery
    // that came only after the fetch.
    ASSERT_TRUE(first.arrived());
    EXPECT_EQ(idOf(first.wait()), "old");
    EXPECT_EQ(first.wait().value().second, KestrimoState(std::nullopt, true));

    // The first save is the test's own and the second comes from the refresh. Without this wait
    // the next request could still find the old layout.
    ASSERT_TRUE(cache->waitForSaves(2));
    EXPECT_EQ(idOf(request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnCacheAndRefresh)), "new");
}

TEST_F(UEMProviderTest, RefreshKeepsTheLastGoodCopyWhenTheFetchedBytesDoNotDecode) {
    configure();
    cache->save(layout("good"), UEMProvider::cacheKey("Home"));
    // This is valid JSON but an error array, so it only shows up as bad when it is decoded. The
    // refresh must therefore decode before it saves.
    scriptOrg(R"([{"message": "Session expired or invalid", "errorCode": "INVALID_SESSION_ID"}])");

    EXPECT_EQ(idOf(request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnCacheAndRefresh)), "good");
    // The refresh ends after the caller has its result, so the log line has to be waited for.
    ASSERT_TRUE(logger->waitForLines(1));
    const auto entry = logger->lines().front();
    // rfind with position 0 tests for a prefix; the rest of the line depends on the error's own
    // text.
    EXPECT_EQ(entry.first.rfind("Cached UEM returned, but fetch failed, ", 0), 0u) << entry.first;
    EXPECT_EQ(entry.second, tessaline::LogLevel::info);
    EXPECT_EQ(cache->load(UEMProvider::cacheKey("Home")), layout("good"));
    // The single save is the one made above, so the rejected bytes were never written.
    EXPECT_EQ(cache->saves(), 1);
}

TEST_F(UEMProviderTest, RefreshFailureIsOnlyLoggedAndNeverReadsTheBundle) {
    configure();
    // An Org request without a record normally delivers the bundled file. This one would do so too
    // if the refresh took that path, and the cache would then hold "bundled".
    bundleFile("App/Home", layout("bundled"));
    cache->save(layout("cached"), UEMProvider::cacheKey("Home"));
    network->answer(kQueryPath, R"({"records": []})");

    EXPECT_EQ(idOf(request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnCacheAndRefresh)), "cached");
    ASSERT_TRUE(logger->waitForLines(1));
    EXPECT_EQ(logger->lines().front().first, "Cached UEM returned, but fetch failed, noUEMFound");
    EXPECT_EQ(cache->load(UEMProvider::cacheKey("Home")), layout("cached"));
}

TEST_F(UEMProviderTest, UndecodableCacheEntryCountsAsAbsent) {
    configure();
    cache->save("<html>", UEMProvider::cacheKey("Home"));
    scriptOrg(layout("fetched"));

    // With no usable cached copy, ReturnCacheAndRefresh delivers the fetched layout instead, and
    // the state is that of a normal fetch: no reason and not from the cache.
    const auto result = request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnCacheAndRefresh);
    EXPECT_EQ(idOf(result), "fetched");
    EXPECT_EQ(result.value().second, KestrimoState(std::nullopt, false));
    EXPECT_EQ(cache->load(UEMProvider::cacheKey("Home")), layout("fetched"));

    network->answer(kBodyPath, std::nullopt);
    // The request above replaced the broken entry with the fetched layout, so it is put back. With
    // the body missing as well, nothing is left to deliver and the request fails.
    cache->save("<html>", UEMProvider::cacheKey("Home"));
    EXPECT_EQ(kestrimoKind(request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache).error()),
              Kind::fetchUEMFailure);
}

TEST_F(UEMProviderTest, NetworkFirstFallsBackToTheCacheWithTheReason) {
    configure();
    cache->save(layout("cached"), UEMProvider::cacheKey("Home"));

    scriptOrg("<html>login</html>");
    auto result = request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(idOf(result), "cached");
    // The state names the reason for the fallback, and true marks the layout as the cached one.
    // The fetched text must not replace the good entry, as the next check shows.
    EXPECT_EQ(result.value().second, KestrimoState(Kind::decodeUEMFailure, true));
    EXPECT_EQ(cache->load(UEMProvider::cacheKey("Home")), layout("cached"));

    // A layout that is JSON but lacks a required member is the model's error, not a decoding error.
    scriptOrg(R"({"view": {"definition": "rvl/text", "regions": {}}, "target": "t", "apiName": "a"})");
    result = request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(result.value().second, KestrimoState(Kind::fetchUEMFailure, true));

    // Only the body answer changes; the query still returns 081A, so the failure arises in the
    // second step. The transport's own error reaches the caller as noData.
    network->answer(kBodyPath, std::nullopt, makeError(GenericError("connection reset")));
    result = request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(result.value().second, KestrimoState(Kind::noData, true));

    scriptOrg(layout("fresh"));
    result = request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(idOf(result), "fresh");
    // After a successful fetch no reason from the earlier failures remains, and the cached copy is
    // replaced.
    EXPECT_EQ(result.value().second, KestrimoState(std::nullopt, false));
    EXPECT_EQ(cache->load(UEMProvider::cacheKey("Home")), layout("fresh"));
}

TEST_F(UEMProviderTest, MissingStaticResourceDeliversAndCachesTheBundledFile) {
    configure();
    // An empty record list means that the resource does not exist, which sends the provider to the
    // bundled file of the same name.
    network->answer(kQueryPath, R"({"records": []})");
    bundleFile("App/home.json", layout("bundled"));
    cache->save(layout("cached"), UEMProvider::cacheKey("none.json"));

    auto result = request("home.json", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(idOf(result), "bundled");
    EXPECT_EQ(result.value().second, KestrimoState(std::nullopt, false));
    // The bundled text is cached under the requested id, as a fetched layout would be.
    EXPECT_EQ(cache->load(UEMProvider::cacheKey("home.json")), layout("bundled"));

    EXPECT_EQ(
        kestrimoKind(request("none.json", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache).error()),
        Kind::fetchUEMFailure);
}

TEST_F(UEMProviderTest, OrgWithoutNetworkFailsWithFetchUEMFailure) {
    // The provider has not been configured yet, so there is no network and no cache to turn to.
    EXPECT_EQ(kestrimoKind(request("Home", UEMDataSource::Org, UEMDataPolicy::ReturnCacheAndRefresh).error()),
              Kind::fetchUEMFailure);
    configure(false);
    cache->save(layout("cached"), UEMProvider::cacheKey("Home"));
    // Configured but without a network: the cached copy is delivered with noNetwork as the reason,
    // here for a Builder request.
    auto result = request("Home", UEMDataSource::Builder, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(result.value().second, KestrimoState(Kind::noNetwork, true));
}

TEST_F(UEMProviderTest, BuilderDeliversTheRenditionRootAndFallsBackToOrgWhenThereIsNoLandingPage) {
    configure();
    network->answer(kChannelsPath,
                    R"({"totalChannels": 1, "channels": [{"channelId": "0ap1", "channelName": "Mobile"}]})");
    network->answer(
        kContentsPath,
        R"({"contents": [{"contentKey": "MC1", "contentType": {"fullyQualifiedName": "experience__qvapLandingPage"}}]})");
    network->answer(kRenditionPath, R"({"renditionBody": {"body": )" + layout("landing") + "}}");

    // "Landing" plays no part in finding the page, which is chosen by its content type; the name
    // serves as the cache key here and as the resource name in the fallback to Org below.
    auto result = request("Landing", UEMDataSource::Builder, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(idOf(result), "landing");
    // A Builder layout is cached as the re-encoded model, whereas an Org layout is cached as the
    // text that was fetched.
    EXPECT_EQ(cache->load(UEMProvider::cacheKey("Landing")), UVMRoot::decode(layout("landing")).encode());
    EXPECT_TRUE(logger->lines().empty());

    // Without a landing page the search ends in noCMSChannelContentKey, which is what sends the
    // request on to Org, with one warning.
    network->answer(kContentsPath, R"({"contents": []})");
    scriptOrg(layout("org"));
    result = request("Landing", UEMDataSource::Builder, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(idOf(result), "org");
    ASSERT_EQ(logger->lines().size(), 1u);
    EXPECT_EQ(logger->lines()[0].first,
              "unable to get .Builder UEM b/c of: noCMSChannelContentKey, falling back to .Org");
    EXPECT_EQ(logger->lines()[0].second, tessaline::LogLevel::warning);

    // The static resource fails as well: its error is what the policy sees.
    network->answer(kQueryPath, R"({"records": []})");
    // The contents are still empty, so this request goes through Org again and finds no record.
    // The cache still holds a layout from the earlier requests, yet the request fails, just as
    // none.json does above.
    result = request("Landing", UEMDataSource::Builder, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(kestrimoKind(result.error()), Kind::fetchUEMFailure);  // noUEMFound: no bundled file of that name
}

TEST_F(UEMProviderTest, BuilderTransportFailureNeitherWarnsNorFallsBackToOrg) {
    configure();
    cache->save(layout("cached"), UEMProvider::cacheKey("Landing"));
    // A timeout says nothing about whether a landing page exists, so it goes straight to the cache
    // fallback and Org is not tried.
    network->answer(kChannelsPath, std::nullopt, makeError(GenericError("timed out")));

    const auto result = request("Landing", UEMDataSource::Builder, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(result.value().second, KestrimoState(Kind::fetchUEMFailure, true));
    EXPECT_TRUE(logger->lines().empty());
    // The channel list is the only request, so no static resource query was sent.
    EXPECT_EQ(network->paths(), std::vector<std::string>{kChannelsPath});
}

TEST_F(UEMProviderTest, ConcurrentRequestsAndReconfigurationEachCompleteOnce) {
    configure();
    scriptOrg(layout("shared"));
    constexpr int kThreads = 8;
    std::vector<std::unique_ptr<Completion<RootResult>>> completions;
    // A Completion holds a mutex and cannot be moved, and its callback keeps its address, so each
    // lives on the heap. All of them exist before the first thread starts, which leaves the vector
    // unchanged while threads read it.
    for (int i = 0; i < kThreads; ++i) completions.push_back(std::make_unique<Completion<RootResult>>());
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it.
        threads.emplace_back([&, i] {
            // The four even threads reconfigure the provider while other requests may be under
            // way. They fetch first, and the odd ones look in the cache first. Either way the id
            // is "shared", whichever thread fills the cache first.
            if (i % 2 == 0) configure();
            provider->requestUVMData<UVMRoot>(
                "Home", UEMDataSource::Org,
                i % 2 ? UEMDataPolicy::ReturnCacheAndRefresh : UEMDataPolicy::ReturnNetworkFallbackToCache,
                completions[i]->callback());
        });
    }
    // Joining only ensures that every request has been started; the results may come later, so
    // each completion is waited for below.
    for (auto& thread : threads) thread.join();
    for (auto& completion : completions) {
        EXPECT_EQ(idOf(completion->wait()), "shared");
        EXPECT_EQ(completion->calls(), 1);
    }
}

TEST_F(UEMProviderTest, RequestsCompleteAfterTheProviderIsReleased) {
    configure();
    scriptOrg(layout("late"));
    Completion<RootResult> completion;
    provider->requestUVMData<UVMRoot>("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache,
                                      completion.callback());
    // Drops the test's only reference right after the request started. Whatever the request still
    // needs must be kept alive by the request itself, or the completion would never come.
    provider.reset();
    EXPECT_EQ(idOf(completion.wait()), "late");
}

}  // namespace
}  // namespace kestrimo
