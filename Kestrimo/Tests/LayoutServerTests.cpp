// The layout provider against the local platform server over HTTPS, through the host's real network
// provider and file cache.
#include "Kestrimo/Service/UEMProvider.h"

#include "Kestrimo/Tests/LayoutTestSupport.h"
#include "Kestrimo/UVM/UVMAppType.h"
#include "Kestrimo/UVM/UVMRoot.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/TessalineImplementation/FileCacheProvider.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrimo {
namespace {

using outside::quorvanesdk::QVNetworkConfiguration;
using outside::quorvanesdk::QVOAuthCredentials;
using outside::quorvanesdk::QVRestAPI;
using outside::quorvanesdk::QVUserAccount;
using outside::quorvanesdk::QVUserAccountManager;
using outside::tessalineimplementation::FileCacheProvider;
using outside::tessalineimplementation::NetworkProvider;
using platform::foundation::ApplicationData;
using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::URL;
using platform::foundation::URLRequest;
using testing::Completion;
using testing::kestrimoKind;
using testsupport::PlatformServer;
using testsupport::RecordingLogger;
using Kind = KestrimoError::Kind;

// Reads in binary mode so that the text can be compared byte for byte with cached data. A file
// that can't be opened gives an empty string, not an error.
std::string fixture(const std::string& name) {
    std::ifstream stream(PlatformServer::defaultFixturesFolder() / "Layouts" / name, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Gives each test its own folder, server, cache and logger, so request counts and log lines start
// from nothing. Requests run from the provider through the network provider and REST API to the
// current account, whose instance URL is the local server.
class LayoutServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrimo-server-XXXXXX").string();
        // mkdtemp writes the final name into the buffer it is given, so root can be taken from
        // pattern only after this call.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        ApplicationData::setRoot(root / "data");
        std::filesystem::create_directories(root / "App");
        platform::foundation::Bundle::setMain(root / "App");

        server.start();
        // The real network provider checks the server's HTTPS certificate, so the server's own
        // authority has to be trusted first.
        QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        // The first endpoint is the base against which the relative request paths resolve. The
        // token comes back in the Authorization header that a test below checks.
        auto credentials = std::make_shared<QVOAuthCredentials>(
            QVOAuthCredentials::Endpoints{URL::fromString(server.baseURL()), std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt},
            "instance-token");
        accounts.setCurrentUser(std::make_shared<QVUserAccount>("005B", "00DB", credentials));
        // Built here and not at its declaration because the folder name is known only after
        // mkdtemp.
        cache = std::make_shared<FileCacheProvider>(root / "cache");
        provider.configure(std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005B", tessaline::Org("00DB", std::nullopt), "user", "User", std::nullopt, std::nullopt),
            nullptr, network, cache, nullptr, nullptr, logger, nullptr));
    }
    // The trust anchor and data root are process-wide, so they are reset for tests that run later
    // in the same process.
    void TearDown() override {
        server.stop();
        QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
        ApplicationData::setRoot({});
        std::filesystem::remove_all(root);
    }

    // Makes the asynchronous request synchronous: it blocks until the completion delivers and then
    // checks that it ran once. With ReturnCacheAndRefresh and a cached copy it returns while the
    // background refresh may still be running.
    template <class T>
    UVMDataResult<T> request(const std::string& appId, UEMDataSource source, UEMDataPolicy policy) {
        Completion<UVMDataResult<T>> completion;
        provider.requestUVMData<T>(appId, source, policy, completion.callback());
        auto result = completion.wait();
        EXPECT_EQ(completion.calls(), 1);
        return result;
    }

    // Switches the failure mode of the server's layout routes.
    void layoutMode(const std::string& mode) {
        URLRequest request(URL::fromString("/test/layouts/mode/" + mode).value());
        request.setHTTPMethod("PUT");
        Completion<std::optional<Data>> done;
        // Goes through the same network provider as the layouts. Waiting for the answer makes sure
        // the new mode is in force before the test sends its next request.
        network->sendRequest(
            tessaline::NetRequest(request),
            [callback = done.callback()](std::optional<Data> data, ErrorPtr error, std::optional<HTTPURLResponse>) {
                EXPECT_EQ(error, nullptr);
                callback(std::move(data));
            });
        done.wait();
    }

    // Reads the cache directly, so it shows what is stored and not what the provider delivered.
    // Nothing means no entry; stored bytes that aren't a UVMRoot make decode throw, which fails
    // the test.
    std::optional<std::string> cachedId(const std::string& appId) {
        auto data = cache->load(UEMProvider::cacheKey(appId));
        if (!data) return std::nullopt;
        return UVMRoot::decode(*data).id;
    }

    std::filesystem::path root;
    PlatformServer server;
    // Members are initialised in declaration order: restAPI is built from accounts, and network
    // from restAPI, so these three must stay in this order.
    QVUserAccountManager accounts;
    QVRestAPI restAPI{accounts};
    std::shared_ptr<NetworkProvider> network = std::make_shared<NetworkProvider>(restAPI);
    std::shared_ptr<FileCacheProvider> cache;
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    UEMProvider provider;
};

TEST_F(LayoutServerTest, StaticResourcesDecodeIntoBothDocumentTypesAndAreCached) {
    auto page = request<UVMRoot>("Home.page.json", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    ASSERT_TRUE(page.isSuccess()) << page.error()->description();
    EXPECT_EQ(page.value().first.id, "home-page");
    EXPECT_EQ(page.value().first.view.regions.components->components.size(), 2u);
    // A fresh copy has no error kind and false; a copy delivered from the cache has true, as the
    // tests below expect.
    EXPECT_EQ(page.value().second, KestrimoState(std::nullopt, false));
    // The key holds the full app id although the query uses just "Home". The stored bytes equal
    // the fixture, so an Org layout is cached as received and not encoded again.
    EXPECT_EQ(cache->load(UEMProvider::cacheKey("Home.page.json")), fixture("home.json"));

    const auto queries = server.requests("/services/data/v56.0/query");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].queryValue("q"), "SELECT Id FROM StaticResource WHERE Name = 'Home'");
    EXPECT_EQ(queries[0].header("Authorization"), "Bearer instance-token");

    // Nothing is cached for "TabBar" yet, so this policy has to wait for the network here as well.
    auto app = request<UVMAppType>("TabBar", UEMDataSource::Org, UEMDataPolicy::ReturnCacheAndRefresh);
    ASSERT_TRUE(app.isSuccess());
    EXPECT_EQ(app.value().first.routes().size(), 2u);
    EXPECT_EQ(app.value().first.routes()[0].pageRef()->type(), "standard__namedPage");

    auto shelved = request<UVMRoot>("Shelved", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    ASSERT_TRUE(shelved.isSuccess());
    // The record id behind "Shelved" contains "/", "?" and "=", which must reach the server as one
    // encoded segment.
    EXPECT_EQ(server.requests("/services/data/v56.0/kobjects/StaticResource/081%2Fshelved%3Fv%3D1/body").size(), 1u);
}

TEST_F(LayoutServerTest, UnknownStaticResourceFallsBackToTheBundledFile) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // request reads it.
    std::ofstream(root / "App" / "Offline.json") << fixture("home.json");
    auto page = request<UVMRoot>("Offline.json", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    ASSERT_TRUE(page.isSuccess());
    EXPECT_EQ(page.value().first.apiName, "HomePage");
    // The bundled copy is expected in the cache as well, under the same key as a fetched one.
    EXPECT_EQ(cachedId("Offline.json"), "home-page");

    // With neither a static resource nor a bundled file, the caller sees fetchUEMFailure and not
    // the executor's noUEMFound.
    auto missing = request<UVMRoot>("Nowhere.json", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(kestrimoKind(missing.error()), Kind::fetchUEMFailure);
}

TEST_F(LayoutServerTest, ErrorPagesAndExpiredSessionsNeverReplaceTheLastGoodLayout) {
    // Stores the good copy that both failure modes below must leave in place.
    ASSERT_TRUE(request<UVMRoot>("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache).isSuccess());

    layoutMode("expiredSession");
    auto refreshed = request<UVMRoot>("Home", UEMDataSource::Org, UEMDataPolicy::ReturnCacheAndRefresh);
    // The cached copy is delivered before the refresh has ended, so its state can't carry the
    // refresh's failure. That shows up in the log alone.
    EXPECT_EQ(refreshed.value().second, KestrimoState(std::nullopt, true));
    // The refresh ends on a background thread. Without this wait the log and cache checks below
    // could run before it has failed.
    ASSERT_TRUE(logger->waitForLines(1));
    // rfind with position 0 tests for a prefix; the reason that follows it in the line is left
    // open.
    EXPECT_EQ(logger->lines()[0].first.rfind("Cached UEM returned, but fetch failed, ", 0), 0u);
    EXPECT_EQ(cachedId("Home"), "home-page");

    layoutMode("errorPage");
    auto fallBack = request<UVMRoot>("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
    EXPECT_EQ(fallBack.value().first.id, "home-page");
    // The error page arrives as bytes, so the fetch itself succeeds and decoding is what fails.
    // The cached copy then comes with that reason.
    EXPECT_EQ(fallBack.value().second, KestrimoState(Kind::decodeUEMFailure, true));
    EXPECT_EQ(cachedId("Home"), "home-page");
}

TEST_F(LayoutServerTest, ServerFailuresDeliverTheCachedCopyWithTheirReason) {
    ASSERT_TRUE(request<UVMRoot>("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache).isSuccess());
    // Both sources use the same cache key for "Home", so this request and the one before it fill a
    // single entry, which serves both in the loop.
    ASSERT_TRUE(
        request<UVMRoot>("Home", UEMDataSource::Builder, UEMDataPolicy::ReturnNetworkFallbackToCache).isSuccess());
    const std::vector<std::pair<PlatformServer::FailureMode, const char*>> modes{
        {PlatformServer::FailureMode::internalServerError, "500"},
        {PlatformServer::FailureMode::unauthorized, "401"},
        {PlatformServer::FailureMode::dropConnection, "dropped"}};
    for (const auto& [mode, name] : modes) {
        server.setFailureMode(mode);
        auto org = request<UVMRoot>("Home", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
        // The executor ignores the status and transport error, so all three modes look alike to
        // it: no usable record list, hence noData.
        EXPECT_EQ(org.value().second, KestrimoState(Kind::noData, true)) << name;
        auto builder = request<UVMRoot>("Home", UEMDataSource::Builder, UEMDataPolicy::ReturnNetworkFallbackToCache);
        // The same outages carry a different kind when they come through the Builder source.
        EXPECT_EQ(builder.value().second, KestrimoState(Kind::fetchUEMFailure, true)) << name;
        // "TabBar" was never fetched in this test and has no bundled file, so there is nothing to
        // fall back to and the request fails.
        auto uncached = request<UVMRoot>("TabBar", UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache);
        EXPECT_EQ(kestrimoKind(uncached.error()), Kind::fetchUEMFailure) << name;
    }
}

TEST_F(LayoutServerTest, ContentDeliveryServesTheFirstLandingPageAndReportsDuplicates) {
    auto page = request<UVMRoot>("Landing", UEMDataSource::Builder, UEMDataPolicy::ReturnNetworkFallbackToCache);
    ASSERT_TRUE(page.isSuccess()) << page.error()->description();
    EXPECT_EQ(page.value().first.id, "landing-page");
    EXPECT_EQ(page.value().second, KestrimoState(std::nullopt, false));

    // Looks into the stored JSON because the decoded page need not reveal a key its type has no
    // member for.
    auto cached = platform::foundation::parseJSON(cache->load(UEMProvider::cacheKey("Landing")).value()).value();
    EXPECT_FALSE(cached.contains("extra"));
    EXPECT_EQ(cached["view"]["properties"]["weights"], platform::foundation::JSON::array({1.0, 2.5}));

    // The channel id "0ap/beta" must also travel as one encoded segment. This channel is searched
    // even though the first one already has a landing page, which is how the duplicate is found.
    EXPECT_EQ(server.requests("/services/data/v58.0/connect/cms/delivery/channels/0ap%2Fbeta/contents").size(), 1u);
    EXPECT_EQ(server.requests("/services/data/v58.0/connect/cms/contents/MCLANDING01/renditions/mobile").size(), 1u);
    // The duplicate is reported, but its content must not be fetched.
    EXPECT_TRUE(server.requests("/services/data/v58.0/connect/cms/contents/MCLANDING02/renditions/mobile").empty());
    // Read without waiting, so the warning has to be logged before the completion runs.
    const auto entries = logger->lines();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first,
              "There is an duplicate content key for the Qvap Landing page MCLANDING02 in channel "
              "'Mobile Beta'. However, only the first one MCLANDING01, in channel 'Mobile' will be used.");
}

TEST_F(LayoutServerTest, ContentDeliveryWithoutALandingPageFallsBackToTheStaticResource) {
    // Pairs the mode set on the server with the reason expected in the log line.
    const std::vector<std::pair<std::string, std::string>> modes{{"noChannels", "noCMSChannelFound"},
                                                                 {"noLandingPage", "noCMSChannelContentKey"}};
    for (const auto& [mode, reason] : modes) {
        layoutMode(mode);
        // Drops the mode switch and the previous round's requests, so the count of one query below
        // belongs to this round.
        server.clearRequests();
        auto page = request<UVMRoot>("Home", UEMDataSource::Builder, UEMDataPolicy::ReturnCacheAndRefresh);
        ASSERT_TRUE(page.isSuccess()) << mode;
        EXPECT_EQ(page.value().first.id, "home-page") << mode;
        EXPECT_EQ(server.requests("/services/data/v56.0/query").size(), 1u) << mode;
        // The logger keeps its lines across rounds, so the last line is the one for this mode.
        EXPECT_EQ(logger->lines().back().first,
                  "unable to get .Builder UEM b/c of: " + reason + ", falling back to .Org");
        // A copy left here would answer the next round at once from the cache, and the query count
        // could be read before the refresh had sent anything.
        cache->remove(UEMProvider::cacheKey("Home"));
    }
}

TEST_F(LayoutServerTest, CacheKeysNeverBecomePaths) {
    // The query uses the part before the first ".", so the server still finds "Home", while the
    // cache key keeps the whole string. Used as a path, "UEMCacheKey_Home./../../escaped" under
    // root/cache would climb to root/escaped.
    const std::string appId = "Home./../../escaped";
    ASSERT_TRUE(request<UVMRoot>(appId, UEMDataSource::Org, UEMDataPolicy::ReturnNetworkFallbackToCache).isSuccess());
    EXPECT_EQ(cachedId(appId), "home-page");
    // Scans from root and not just the cache folder, because that is where such a path would end
    // up.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        EXPECT_EQ(entry.path().filename().string().find("escaped"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(cache->fileFor(UEMProvider::cacheKey(appId)).parent_path(), root / "cache");
}

}  // namespace
}  // namespace kestrimo
