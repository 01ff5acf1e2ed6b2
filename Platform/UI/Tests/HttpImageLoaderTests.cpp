/*
 * Runs HttpImageLoader against local servers, a PlatformServer over HTTPS and a small httplib
 * server over plain HTTP, and compares the answers with the requests those servers recorded. The
 * fixture starts the server, makes a loader that accepts its certificate authority, and passes
 * completions from ImageLoadAnswers to load(). Completions run only when the test thread drains
 * the main queue, so a test waits for a name before reading its answer. Query strings such as ?1
 * or ?step=0 make a URL distinct, so that the cache can't answer in place of the server. The last
 * test needs no server and covers the shared loader.
 */
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/HttpImageLoader.h"
#include "Platform/UI/Testing/FakeImageLoader.h"
#include "Platform/UI/Tests/ImageLoadAnswers.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/ServerThread.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace platform::ui {
namespace {

using namespace std::chrono_literals;
using tests::ImageLoadAnswers;
using testsupport::PlatformServer;

// The flag permits cookies but doesn't force one: a load still carries only those set for its own
// host, and none over plain HTTP.
constexpr RemoteImageOptions kWithCookies{true};
constexpr RemoteImageOptions kWithoutCookies{false};

// A plain-HTTP server on 127.0.0.1 that serves the platform server's photo and records the Cookie
// header of each request.
class PlainImageServer {
public:
    PlainImageServer() {
        // Read once, in binary mode so that no byte is translated; the handler keeps its own copy
        // and doesn't touch the disk again.
        std::ifstream file(PlatformServer::defaultFixturesFolder() / "Images" / "photo.png", std::ios::binary);
        std::stringstream photo;
        photo << file.rdbuf();
        server_.Get("/images/photo.png",
                    [this, bytes = photo.str()](const httplib::Request& request, httplib::Response& response) {
                        // The handler runs on a server thread while the test thread may be in
                        // cookies(), so both take the mutex. One entry is added per request, so
                        // the vector's length is also the request count.
                        std::lock_guard lock(mutex_);
                        cookies_.push_back(request.has_header("Cookie") ? request.get_header_value("Cookie") : "");
                        response.set_content(bytes, "image/png");
                    });
        server_.set_keep_alive_max_count(1);  // stop() need not wait for an idle connection
        // The system picks a free port. Binding comes before the listening thread, so url() is
        // complete once the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = testsupport::listenInBackground(server_);
    }
    // Both steps must come before the members go. mutex_ and cookies_ are declared after server_
    // and so are destroyed before it, though the handler uses them, and destroying a thread that
    // is still joinable terminates the program.
    ~PlainImageServer() {
        server_.stop();
        thread_.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/images/photo.png"; }
    // The Cookie header of each request ("" when there was none).
    std::vector<std::string> cookies() const {
        std::lock_guard lock(mutex_);
        return cookies_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> cookies_;
};

class HttpImageLoaderTest : public ::testing::Test {
protected:
    HttpImageLoaderTest() {
        server.start();
        loader = makeLoader();
    }

    // The extra trust anchor lets the HTTPS handshake accept the test server's certificate. The
    // default of 256 images is far more than a test here loads, so nothing is pushed out unless a
    // test asks for a small cache.
    std::shared_ptr<HttpImageLoader> makeLoader(std::size_t cachedImages = 256) {
        net::URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
        return std::make_shared<HttpImageLoader>(configuration, cachedImages);
    }

    // Loads `url` as `name` and waits for its answer.
    std::optional<Image> loadNow(const std::string& name, const std::string& url, RemoteImageOptions options = {}) {
        // `name` must be new within the test: for a name that has answered before, waitFor()
        // returns at once and the earlier image could be taken for this one.
        loader->load(url, options, answers.completion(name));
        EXPECT_TRUE(answers.waitFor({name})) << name;
        return answers.only(name);
    }

    // Destruction runs upwards from the loader: loads it drops may still post answers,
    // ImageLoadAnswers then drains the queue while its map exists, and the server goes last.
    PlatformServer server;
    ImageLoadAnswers answers;
    std::shared_ptr<HttpImageLoader> loader;
};

TEST_F(HttpImageLoaderTest, DefaultHeadersGoEverywhereTheCookieOnlyOverHttpsToItsHostWhenAsked) {
    PlainImageServer plain;
    loader->setDefaultHeader("User-Agent", "TestClient/1.0");
    loader->setDefaultHeader("user-agent", "TestClient/2.0");  // replaces, whatever the letter case
    loader->setCookie("127.0.0.1", "sid", "token-1", 3600s);
    struct Case {
        const char* name;
        std::string url;
        RemoteImageOptions options;
        std::optional<std::string> cookie;
    };
    // Each later request changes one thing from the first (the flag, the host name, then the
    // scheme with the plain server below), so a cookie that leaks points to one rule.
    const std::vector<Case> cases{
        {"https, the cookie's host, asked", server.url("/images/photo.png?1"), kWithCookies, "sid=token-1"},
        {"https, the cookie's host, not asked", server.url("/images/photo.png?2"), kWithoutCookies, std::nullopt},
        {"https, another name of the same server", server.url("/images/photo.png?3", "localhost"), kWithCookies,
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto image = loadNow(c.name, c.url, c.options);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size(), (Size{3, 2})) << c.name;
        // Loads run one at a time here, so the last recorded request is this case's own. The
        // ASSERT above ends the test before back() could be called on an empty list.
        const auto seen = server.imageRequests().back();
        EXPECT_EQ(seen.cookie, c.cookie) << c.name;
        EXPECT_EQ(seen.userAgent, "TestClient/2.0") << c.name;
    }
    ASSERT_TRUE(loadNow("http, the cookie's host, asked", plain.url(), kWithCookies));
    // A single empty entry shows two things: the plain server was asked exactly once, and no
    // Cookie header came with it.
    EXPECT_EQ(plain.cookies(), std::vector<std::string>{""});
    answers.expectEachAnsweredOnce();
}

TEST_F(HttpImageLoaderTest, CookiesAreReplacedByNameExpireOnTheDispatchClockAndClear) {
    foundation::ManualClock clock;
    // Cookie lifetimes follow this clock, so a minute passes without waiting. The ten-second limit
    // in waitFor() reads steady_clock and isn't used up by advance().
    dispatch::setClock(clock);
    struct Step {
        const char* name;
        std::function<void()> change;
        std::optional<std::string> cookie;
    };
    // The steps build on each other, so their order matters. After 61 s the 60 s sid is gone while
    // lang, set for 3600 s, remains. The refused value leaves the earlier sid=new in place, and
    // lang comes before sid in the header although it was set later.
    const std::vector<Step> steps{
        {"first", [&] { loader->setCookie("localhost", "sid", "old", 60s); }, "sid=old"},
        {"same name and host replaces, whatever the letter case",
         [&] { loader->setCookie("LocalHost", "sid", "new", 60s); }, "sid=new"},
        {"another host's cookie stays there", [&] { loader->setCookie("127.0.0.1", "sid", "other", 60s); }, "sid=new"},
        {"another name adds", [&] { loader->setCookie("localhost", "lang", "en", 3600s); }, "lang=en; sid=new"},
        {"a value that would add a cookie is refused",
         [&] { loader->setCookie("localhost", "sid", "x; admin=1", 60s); }, "lang=en; sid=new"},
        {"expired ones are left out", [&] { clock.advance(61s); }, "lang=en"},
        {"clearing forgets all", [&] { loader->clearCookies(); }, std::nullopt},
    };
    int index = 0;
    for (const auto& step : steps) {
        step.change();
        // A fresh query per step forces a request; a cached image would leave the previous step's
        // header as the last one recorded.
        ASSERT_TRUE(loadNow(step.name, server.url("/images/photo.png?step=" + std::to_string(index++), "localhost"),
                            kWithCookies));
        EXPECT_EQ(server.imageRequests().back().cookie, step.cookie) << step.name;
    }
    dispatch::resetClock();
}

TEST_F(HttpImageLoaderTest, FailuresAndNonHttpTextsAnswerOnceWithNone) {
    struct Case {
        const char* name;
        std::string url;
        bool reachesServer;
    };
    // The two status cases send a real picture, so only the status can turn them down, whereas the
    // text case has a good status and must fail in decoding.
    const std::vector<Case> cases{
        {"404 with a picture as body", server.url("/images/status/404"), true},
        {"503 with a picture as body", server.url("/images/status/503"), true},
        {"200 with text", server.url("/images/not-an-image.png"), true},
        {"missing", server.url("/images/missing.png"), true},
        {"refused connection", "https://127.0.0.1:1/images/photo.png", false},
        {"ftp", "ftp://127.0.0.1/images/photo.png", false},
        {"file", "file:///etc/hostname", false},
        {"no host", "https:///images/photo.png", false},
        {"not a URL", "two words", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) loader->load(c.url, kWithCookies, answers.completion(c.name));
    std::vector<std::string> names;
    for (const auto& c : cases) names.push_back(c.name);
    ASSERT_TRUE(answers.waitFor(names));
    for (const auto& c : cases) EXPECT_EQ(answers.only(c.name), std::nullopt) << c.name;
    // Four of the ten cases reach this server. A retry, or a second request for one of them, would
    // raise the total above 4.
    EXPECT_EQ(server.imageRequests().size(),
              std::count_if(cases.begin(), cases.end(), [](const Case& c) { return c.reachesServer; }));
    answers.expectEachAnsweredOnce();
}

TEST_F(HttpImageLoaderTest, ConcurrentLoadsShareOneRequestAndCancelAnswersOnlyTheCancelled) {
    // Holding the response keeps the first request open while all four threads call load(), so the
    // later calls meet a load in progress and not a cached image.
    server.holdRequests("/images/photo.png");
    const std::string url = server.url("/images/photo.png");
    std::vector<std::thread> callers;
    std::map<std::string, ImageLoadToken> tokens;
    std::mutex tokensMutex;
    for (const char* name : {"a", "b", "c", "d"}) {
        callers.emplace_back([&, name] {
            const auto token = loader->load(url, kWithoutCookies, answers.completion(name));
            std::lock_guard lock(tokensMutex);
            tokens[name] = token;
        });
    }
    // After the joins no thread writes to `tokens`, so the rest of the test reads it without the
    // mutex.
    for (auto& caller : callers) caller.join();
    ASSERT_TRUE(server.waitForHeldRequests(1));
    loader->cancel(tokens["b"]);
    // Cancelling twice is deliberate: the second call must not add another answer, which the final
    // check would report.
    loader->cancel(tokens["b"]);
    ASSERT_TRUE(answers.waitFor({"b"}));
    EXPECT_EQ(answers.only("b"), std::nullopt);
    EXPECT_FALSE(answers.answered("a"));

    server.releaseHeldRequests();
    ASSERT_TRUE(answers.waitFor({"a", "c", "d"}));
    for (const char* name : {"a", "c", "d"}) EXPECT_TRUE(answers.only(name)) << name;
    loader->cancel(tokens["a"]);  // finished: nothing happens
    EXPECT_EQ(server.imageRequests().size(), 1u);
    answers.expectEachAnsweredOnce();
}

TEST_F(HttpImageLoaderTest, CancellingEveryLoadOrTheLoaderAnswersNone) {
    server.holdRequests("/images/photo.png");
    const auto cancelled = loader->load(server.url("/images/photo.png"), {}, answers.completion("cancelled"));
    ASSERT_TRUE(server.waitForHeldRequests(1));
    loader->cancel(cancelled);
    ASSERT_TRUE(answers.waitFor({"cancelled"}));

    // The other query makes this a separate load. The server still holds the first request
    // although its load was cancelled, hence the wait for 2.
    loader->load(server.url("/images/photo.png?again"), {}, answers.completion("dropped with its loader"));
    ASSERT_TRUE(server.waitForHeldRequests(2));
    // Drops the fixture's reference while the request is open. The wait comes before the release,
    // so the answer can't stem from the server's response.
    loader.reset();
    ASSERT_TRUE(answers.waitFor({"dropped with its loader"}));
    server.releaseHeldRequests();
    EXPECT_EQ(answers.only("cancelled"), std::nullopt);
    EXPECT_EQ(answers.only("dropped with its loader"), std::nullopt);
    answers.expectEachAnsweredOnce();
}

TEST_F(HttpImageLoaderTest, CachedImageAnswersOnTheNextMainQueueTurnWithoutARequest) {
    const std::string url = server.url("/images/photo.png");
    const auto first = loadNow("first", url);
    ASSERT_TRUE(first);
    loader->load(url, {}, answers.completion("cached"));
    // Even a cache hit must not call back from inside load(); the answer waits in the queue until
    // the drain.
    EXPECT_FALSE(answers.answered("cached"));
    dispatch::MainQueue::drain();
    ASSERT_TRUE(answers.answered("cached"));
    EXPECT_TRUE(answers.only("cached")->isSameObject(*first));
    EXPECT_EQ(server.imageRequests().size(), 1u);

    loader->clearCookies();  // the images may have been fetched as the user who leaves
    ASSERT_TRUE(loadNow("after clearing the cookies", url));
    EXPECT_EQ(server.imageRequests().size(), 2u);
}

TEST_F(HttpImageLoaderTest, CacheKeepsTheMostRecentlyUsedImages) {
    struct Case {
        std::size_t capacity;
        std::string loads;  // one letter per image
        std::size_t requests;
    };
    // The request count is the number of misses. With room for 2, "ABCA" costs 4 because C pushes
    // A out, while "ABACA" costs 3; dropping the oldest loaded image instead would make that 4 as
    // well.
    const std::vector<Case> cases{
        {0, "AA", 2},   {1, "ABA", 3}, {2, "ABA", 2}, {2, "ABACA", 3},  // A was used after B, so C pushes B out
        {2, "ABCA", 4},
    };
    int run = 0;
    for (const auto& c : cases) {
        // A new loader starts with an empty cache, but the server's record outlives the case and
        // has to be cleared.
        loader = makeLoader(c.capacity);
        server.clearRequests();
        for (char letter : c.loads) {
            const auto url = server.url("/images/photo.png?image=" + std::string(1, letter));
            ASSERT_TRUE(loadNow(std::to_string(run++), url));
        }
        EXPECT_EQ(server.imageRequests().size(), c.requests) << c.capacity << " " << c.loads;
    }
}

TEST(ImageLoaderTest, SharedIsAnHttpLoaderUntilReplaced) {
    const auto original = ImageLoader::shared();
    EXPECT_NE(std::dynamic_pointer_cast<HttpImageLoader>(original), nullptr);
    EXPECT_EQ(ImageLoader::shared(), original);
    auto fake = std::make_shared<FakeImageLoader>();
    ImageLoader::setShared(fake);
    EXPECT_EQ(ImageLoader::shared(), fake);
    // Null brings back an HTTP loader, so the fake doesn't stay shared for tests that run later in
    // the process.
    ImageLoader::setShared(nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<HttpImageLoader>(ImageLoader::shared()), nullptr);
}

}  // namespace
}  // namespace platform::ui
