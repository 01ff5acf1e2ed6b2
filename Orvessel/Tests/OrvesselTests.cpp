/*
 * Follows an icon fetch from URL check through cache lookup, download and decoding to the answer,
 * once against doubles and once over HTTPS. In the first group the network holds requests until
 * the test answers them by index, so a test can cancel or release the service in between; an
 * in-memory cache and a recording logger show the side effects. The second group has the service
 * build its own IconNetwork, which depends on the process-wide current user and trust anchor that
 * the fixture sets before it and clears after it.
 */
#include "Orvessel/Classes/IconNetwork.h"
#include "Orvessel/Classes/Orvessel.h"
#include "Orvessel/Tests/Responses.h"
#include "Outside/Marrowind/StandardIcon.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/NetError.h"
#include "Platform/Security/SHA256.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/HeldNetwork.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/Bombs.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/PeakMemory.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvessel {
namespace {

using outside::marrowind::Color;
using outside::marrowind::qvdsIconStandard;
using outside::quorvanesdk::QVOAuthCredentials;
using outside::quorvanesdk::QVUserAccount;
using outside::quorvanesdk::QVUserAccountManager;
using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::URL;
using tessaline::LogLevel;
using testing::Responses;
using testsupport::HeldNetwork;
using testsupport::InMemoryCache;
using testsupport::PlatformServer;
using testsupport::RecordedRequest;
using testsupport::RecordingInstrumentation;
using testsupport::RecordingLogger;
using testsupport::ServerResponse;

// Real image bytes, because the service accepts only data that decodes. Each call draws the icon
// afresh and tests compare the results of separate calls, so the drawing must give identical bytes
// each time.
Data pngBytes() { return qvdsIconStandard(7, std::nullopt, Color{0, 1, 0, 1}, 4)->data(); }

class OrvesselTest : public ::testing::Test {
protected:
    // The service shares the fixture's cache and logger, so a test can look at what was saved and
    // logged. The network is a parameter, although the tests here pass the fixture's held one.
    std::shared_ptr<Orvessel> makeService(std::shared_ptr<tessaline::Network> network) {
        return Orvessel::make(cache, logger, std::make_shared<RecordingInstrumentation>(), std::move(network), 604800);
    }

    std::shared_ptr<InMemoryCache> cache = std::make_shared<InMemoryCache>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<HeldNetwork> network = std::make_shared<HeldNetwork>();
};

TEST_F(OrvesselTest, IdentifierAndCacheKey) {
    EXPECT_EQ(Orvessel::serviceIdentifier(), tessaline::ServiceIdentifier("Orvessel", 1));
    auto url = URL::fromString("https://h.example/icons/A.png?v=1").value();
    auto key = Orvessel::hashed256(url);
    // SHA-256 gives 32 bytes, which makes 64 hexadecimal characters, in lower case as checked
    // below. The hash covers the full URL with its query, so equal URLs share a cache entry.
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(key, platform::security::SHA256::hexHash("https://h.example/icons/A.png?v=1"));
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Orvessel::hashed256(URL::fromString("https://h.example/icons/A.png?v=1").value()), key);
    // Only the letter case of the file name differs, and that is enough for another key.
    EXPECT_NE(Orvessel::hashed256(URL::fromString("https://h.example/icons/a.png?v=1").value()), key);
}

TEST_F(OrvesselTest, InvalidInputAnswersTheFallbackAsInfoSays) {
    auto service = makeService(network);
    struct Case {
        const char* label;
        std::string url;
        std::optional<DefaultImageInfo> info;
        std::optional<int> fallbackSide;
    };
    // A fallback needs an info that asks for it and a size above zero. Of the five cases only the
    // second has both, with size 24; the others lack the info, have size 0 or -3, or turn the
    // fallback off.
    const Case cases[] = {
        {"empty, no info", "", std::nullopt, std::nullopt},
        {"space, size 24", "https://h/a b.png", DefaultImageInfo(true, Color{1, 0, 0, 1}, 24), 24},
        {"size 0", "", DefaultImageInfo(true, std::nullopt, 0), std::nullopt},
        {"negative size", "", DefaultImageInfo(true, std::nullopt, -3), std::nullopt},
        {"returnOnError false", "", DefaultImageInfo(false, std::nullopt, 24), std::nullopt},
    };
    Responses responses;
    for (const auto& testCase : cases) service->fetchImageBy(testCase.url, testCase.info, responses.completion());
    ASSERT_TRUE(responses.waitFor(std::size(cases)));
    auto all = responses.all();
    // Fetches run concurrently, so answers are matched by their fallback, not by order.
    int withFallback = 0;
    for (const auto& response : all) {
        EXPECT_EQ(response.error, IconLoadError::invalidInput);
        EXPECT_FALSE(response.fromCache);
        if (response.icon) {
            ++withFallback;
            EXPECT_EQ(response.icon->standardIconType(), 30);
            EXPECT_EQ(response.icon->width(), 24);
        }
    }
    // Exactly one of the five answers carries an icon, which ties it to the size 24 case without
    // relying on the order of arrival.
    EXPECT_EQ(withFallback, 1);
    // Bad input is rejected before a request is made, and no entry stays behind in the table of
    // running requests.
    EXPECT_TRUE(network->requests().empty());
    EXPECT_TRUE(service->runningRequests().empty());
    EXPECT_TRUE(logger->contains("fetchImageBy(iconUrl:defaultImageInfo:completion:): iconUrl: ", LogLevel::info));
}

TEST_F(OrvesselTest, DownloadIsSavedThenServedFromCache) {
    auto service = makeService(network);
    // The query carries a marker word that the log check at the end looks for. The request and the
    // cache key use the full URL, whereas log lines must leave the query out.
    const std::string url = "https://h.example/icons/a.png?sig=secret";
    Responses responses;
    auto id = service->fetchImageBy(url, responses.completion());
    // The fetch goes on after fetchImageBy has returned, so the request list may be read only once
    // the request has arrived.
    ASSERT_TRUE(network->waitForRequests(1));
    auto request = network->requests()[0];
    EXPECT_EQ(request.baseRequest.url().absoluteString(), url);
    EXPECT_EQ(request.baseRequest.httpMethod(), "GET");
    EXPECT_EQ(request.baseRequest.timeoutInterval(), 60.0);
    EXPECT_EQ(request.requiresAuthentication, true);
    // The download is still unanswered, so its id must be in the table. It is gone again by the
    // time the response has been delivered.
    EXPECT_EQ(service->runningRequests().count(id.uuidString()), 1u);

    network->answer(0, pngBytes());
    ASSERT_TRUE(responses.waitFor(1));
    EXPECT_FALSE(responses.all()[0].error);
    EXPECT_FALSE(responses.all()[0].fromCache);
    ASSERT_TRUE(responses.all()[0].icon);
    EXPECT_EQ(responses.all()[0].icon->data(), pngBytes());
    EXPECT_EQ(cache->load(Orvessel::hashed256(URL::fromString(url).value())), pngBytes());
    EXPECT_TRUE(service->runningRequests().empty());

    service->fetchImageBy(url, responses.completion());
    ASSERT_TRUE(responses.waitFor(2));
    EXPECT_TRUE(responses.all()[1].fromCache);
    EXPECT_EQ(responses.all()[1].icon->data(), pngBytes());
    // Still one request after two fetches: the second was answered from the cache and did not
    // reach the network.
    EXPECT_EQ(network->requests().size(), 1u);

    for (const auto& [line, level] : logger->lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_TRUE(logger->contains("save(url:imageData:): url: https://h.example/icons/a.png", LogLevel::info));
}

TEST_F(OrvesselTest, FailedDownloadsAnswerTheFallback) {
    auto service = makeService(network);
    const DefaultImageInfo info(true, Color{0, 0, 1, 1}, 16);
    struct Case {
        const char* label;
        std::optional<Data> data;
        ErrorPtr error;
        IconLoadError expected;
        const char* logLine;
    };
    // A transport error maps to the network error. With no transport error, both an undecodable
    // body and a missing one map to invalidResponse.
    const Case cases[] = {
        {"transport error", std::nullopt,
         platform::foundation::makeError(platform::net::NetError(platform::net::NetError::Kind::timeout)),
         IconLoadError::network, "fetchImage(with:iconUrl:defaultImageInfo:completion:): error: "},
        {"html page", Data("<html>404</html>"), nullptr, IconLoadError::invalidResponse,
         "fetchImage(with:iconUrl:defaultImageInfo:completion:): invalidResponse"},
        {"no data", std::nullopt, nullptr, IconLoadError::invalidResponse,
         "fetchImage(with:iconUrl:defaultImageInfo:completion:): invalidResponse"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        Responses responses;
        service->fetchImageBy("https://h.example/" + std::to_string(i) + ".png", info, responses.completion());
        // The held network keeps its requests across the loop, so round i waits for i + 1 of them
        // and answers the one at index i.
        ASSERT_TRUE(network->waitForRequests(i + 1));
        network->answer(i, cases[i].data, cases[i].error);
        ASSERT_TRUE(responses.waitFor(1));
        const auto response = responses.all()[0];
        EXPECT_EQ(response.error, cases[i].expected);
        ASSERT_TRUE(response.icon);
        EXPECT_EQ(response.icon->standardIconType(), 30);
        EXPECT_EQ(response.icon->width(), 16);
        EXPECT_TRUE(logger->contains(cases[i].logLine, LogLevel::error));
    }
    // None of the failures left anything in the cache, so a later fetch of the same URL would
    // download again.
    EXPECT_EQ(cache->size(), 0u);
    EXPECT_TRUE(service->runningRequests().empty());
}

// An answer whose image is over the decoder's bounds is refused from its header: no memory for its pixels,
// never cached (so no later display decodes it again), and the caller gets the fallback.
TEST_F(OrvesselTest, ImagesOverTheBoundsAreNeverCachedAndAnswerTheFallback) {
    auto service = makeService(network);
    const DefaultImageInfo info(true, Color{0, 0, 1, 1}, 16);
    const struct {
        const char* what;
        Data bytes;
    } cases[] = {
        {"a PNG of 12000 x 12000 pixels", testsupport::blackPNG(12000, 12000)},
        {"a BMP of 1 x 268435456 pixels", testsupport::tallBMP(268435456)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        Responses responses;
        service->fetchImageBy("https://h.example/big" + std::to_string(i) + ".png", info, responses.completion());
        ASSERT_TRUE(network->waitForRequests(i + 1));
        // Only the span from handing over the answer to the response is measured, as that is where
        // decoding would take place. The image bytes were built earlier and do not count.
        const auto growth = testsupport::peakResidentGrowth([&] {
            network->answer(i, cases[i].bytes);
            ASSERT_TRUE(responses.waitFor(1));
        });
        // 16 << 20 is 16 MiB, far below what the pixels of either image would take, so decoding
        // one of them in full would exceed it.
        EXPECT_LT(growth, 16 << 20);
        const auto response = responses.all()[0];
        EXPECT_EQ(response.error, IconLoadError::invalidResponse);
        ASSERT_TRUE(response.icon);
        EXPECT_EQ(response.icon->standardIconType(), 30);
    }
    EXPECT_EQ(cache->size(), 0u);
}

TEST_F(OrvesselTest, CancelledDownloadAnswersRequestClearedOnceAndCachesNothing) {
    auto service = makeService(network);
    Responses responses;
    std::shared_ptr<Orvessel> reentered = service;
    // A starting value that the service would not report here, so a 0 afterwards proves both that
    // the completion ran and that the table was already empty by then.
    std::size_t tableSizeSeenInCompletion = 99;
    auto id = service->fetchImageBy("https://h.example/c.png", [&](IconResponse response) {
        // Calling back into the service from the completion must not block.
        tableSizeSeenInCompletion = reentered->runningRequests().size();
        // A random id matches no running fetch, so this call changes nothing. It is made for its
        // locking: it would hang if the service ran completions while holding the lock that
        // cancelFetch needs.
        reentered->cancelFetch(platform::foundation::UUID::random());
        responses.completion()(std::move(response));
    });
    ASSERT_TRUE(network->waitForRequests(1));
    // The cancel comes before the answer, and the answer is a valid PNG. The image must therefore
    // be dropped because of the cancel and not because it failed to decode.
    service->cancelFetch(id);
    network->answer(0, pngBytes());
    ASSERT_TRUE(responses.waitFor(1));
    auto all = responses.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].error, IconLoadError::requestCleared);
    EXPECT_FALSE(all[0].icon);
    EXPECT_EQ(tableSizeSeenInCompletion, 0u);
    EXPECT_EQ(cache->size(), 0u);
    EXPECT_TRUE(
        logger->contains("fetchImage(with:iconUrl:defaultImageInfo:completion:): requestCleared", LogLevel::info));
    EXPECT_TRUE(logger->contains("clearRunningRequest(_:): uuid: " + id.uuidString(), LogLevel::info));
}

TEST_F(OrvesselTest, ReleasedServiceStillAnswersOnceWithoutSaving) {
    auto service = makeService(network);
    // A weak pointer lets the test see when the last owner has let go without keeping the service
    // alive itself.
    std::weak_ptr<Orvessel> weak = service;
    Responses responses;
    service->fetchImageBy("https://h.example/r.png", DefaultImageInfo(true, std::nullopt, 8), responses.completion());
    ASSERT_TRUE(network->waitForRequests(1));
    service.reset();
    // The fetch's work item may still hold the service for a moment after sending.
    for (int spins = 0; !weak.expired() && spins < 10'000'000; ++spins) std::this_thread::yield();
    ASSERT_TRUE(weak.expired());

    // The held network still has the completion of the fetch, so the answer reaches the caller
    // even though the service is gone.
    network->answer(0, "not an image");
    ASSERT_TRUE(responses.waitFor(1));
    EXPECT_EQ(responses.all()[0].error, IconLoadError::invalidResponse);
    // The info asks for a fallback of size 8, and a living service would supply one for the same
    // bad data. After release the caller gets the error alone.
    EXPECT_FALSE(responses.all()[0].icon);
    EXPECT_EQ(cache->size(), 0u);
}

TEST_F(OrvesselTest, MakeFromPlatformAPINeedsLoggerCacheAndInstrumentation) {
    auto user = tessaline::User("005", tessaline::Org("00D", std::nullopt), "u", "U", std::nullopt, std::nullopt);
    auto instrumentation = std::make_shared<RecordingInstrumentation>();
    // Builds an API in which the logger, the cache and the instrumentation can each be left out as
    // null, so that each one is missing in turn below.
    auto api = [&](bool withLogger, bool withCache, bool withInstrumentation) {
        return std::make_shared<tessaline::PlatformAPI>(user, nullptr, nullptr, withCache ? cache : nullptr,
                                                        withInstrumentation ? instrumentation : nullptr, nullptr,
                                                        withLogger ? logger : nullptr, nullptr);
    };
    EXPECT_FALSE(Orvessel::make(api(false, true, true), 604800));
    EXPECT_FALSE(Orvessel::make(api(true, false, true), 604800));
    EXPECT_FALSE(Orvessel::make(api(true, true, false), 604800));
    // The logger was present in two of the three refused calls, so this shows that make returns
    // null without logging.
    EXPECT_TRUE(logger->lines().empty());

    auto service = Orvessel::make(api(true, true, true), 604800);
    ASSERT_TRUE(service);
    EXPECT_EQ(service->cacheTimeout(), 604800);
    // No network was handed over directly, so the service must have made its own, and the cast
    // confirms that it is an IconNetwork.
    EXPECT_TRUE(std::dynamic_pointer_cast<IconNetwork>(service->iconNetwork()));
}

// The icon service end to end: IconNetwork over HTTPS against the local platform server.
class OrvesselServerTest : public ::testing::Test {
protected:
    // The server starts first because its URL goes into the user's endpoints. The current user and
    // the trust anchor are process-wide and are set before make, so they are in place whenever the
    // new service reads them.
    void SetUp() override {
        server.start();
        QVOAuthCredentials::Endpoints endpoints;
        endpoints.instanceUrl = URL::fromString(server.baseURL());
        auto credentials = std::make_shared<QVOAuthCredentials>(endpoints, "tok-9");
        QVUserAccountManager::shared().setCurrentUser(std::make_shared<QVUserAccount>("005", "00D", credentials));
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        auto api = std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "u", "U", std::nullopt, std::nullopt), nullptr,
            nullptr, cache, std::make_shared<RecordingInstrumentation>(), nullptr, logger, nullptr);
        service = Orvessel::make(api, 604800);
    }
    // The service goes before the server it talks to. The user and the trust anchor are reset
    // because they would otherwise carry over into later tests in the same process.
    void TearDown() override {
        service.reset();
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
        server.stop();
    }

    PlatformServer server;
    std::shared_ptr<InMemoryCache> cache = std::make_shared<InMemoryCache>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<Orvessel> service;
};

TEST_F(OrvesselServerTest, IconsAreServedFromCacheAfterOneDownload) {
    const std::string url = server.url("/icons/action.png");
    // Holding the requests keeps both fetches in flight together. Without it the first could
    // finish and fill the cache, and the second would then be answered from there.
    server.holdRequests("/icons/action.png");
    Responses responses;
    service->fetchImageBy(url, responses.completion());
    service->fetchImageBy(url, responses.completion());
    ASSERT_TRUE(server.waitForHeldRequests(2));
    server.releaseHeldRequests();
    ASSERT_TRUE(responses.waitFor(2));
    for (const auto& response : responses.all()) {
        EXPECT_FALSE(response.error);
        EXPECT_FALSE(response.fromCache);
        EXPECT_TRUE(response.icon);
    }
    auto requests = server.requests("/icons/action.png");
    // Fetches of the same URL that overlap are not merged, so each makes its own download, and
    // neither answer is marked as coming from the cache.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-9");
    // The key is computed from the URL string directly, which checks independently of hashed256
    // where the service stored the icon.
    auto cached = cache->load(platform::security::SHA256::hexHash(url));
    ASSERT_TRUE(cached);
    EXPECT_TRUE(outside::marrowind::Image::decode(*cached));

    service->fetchImageBy(url, responses.completion());
    ASSERT_TRUE(responses.waitFor(3));
    EXPECT_TRUE(responses.all()[2].fromCache);
    EXPECT_EQ(responses.all()[2].icon->data(), *cached);
    // The count stays at two, so the third fetch used the cached bytes and sent nothing.
    EXPECT_EQ(server.requests("/icons/action.png").size(), 2u);
}

TEST_F(OrvesselServerTest, StatusIsIgnoredOnlyTheBodyCounts) {
    // A valid PNG under status 500, the reverse of the missing icon fetched first. It is accepted
    // because the service judges the body by whether it decodes and does not look at the status.
    server.on("GET", "/icons/error-with-png",
              [](const RecordedRequest&) { return ServerResponse::text(pngBytes(), 500, "image/png"); });
    Responses responses;
    service->fetchImageBy(server.url("/icons/missing.png"), responses.completion());
    ASSERT_TRUE(responses.waitFor(1));
    EXPECT_EQ(responses.all()[0].error, IconLoadError::invalidResponse);

    service->fetchImageBy(server.url("/icons/error-with-png"), responses.completion());
    ASSERT_TRUE(responses.waitFor(2));
    EXPECT_FALSE(responses.all()[1].error);
    ASSERT_TRUE(responses.all()[1].icon);
    EXPECT_EQ(responses.all()[1].icon->data(), pngBytes());
}

TEST_F(OrvesselServerTest, WithoutCurrentUserEveryDownloadIsAnInvalidResponse) {
    // The fixture has signed a user in, so the user is removed before a second service is made.
    // The user given to the API below does not replace it: credentials come from the account
    // manager's current user.
    QVUserAccountManager::shared().setCurrentUser(nullptr);
    auto api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u", "U", std::nullopt, std::nullopt), nullptr,
        nullptr, cache, std::make_shared<RecordingInstrumentation>(), nullptr, logger, nullptr);
    auto signedOut = Orvessel::make(api, 604800);
    Responses responses;
    signedOut->fetchImageBy(server.url("/icons/action.png"), responses.completion());
    ASSERT_TRUE(responses.waitFor(1));
    // Without a user the IconNetwork completes with neither data nor error, and the service
    // reports that as an invalid response instead of a network error.
    EXPECT_EQ(responses.all()[0].error, IconLoadError::invalidResponse);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace orvessel
