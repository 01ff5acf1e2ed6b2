/*
 * Puts the cache-aware adapter in front of a recording target and watches which side handles each
 * request. Records go into the binary cache through the fixture's manager, a request is sent, and
 * both callbacks gather in a shared answers object. Answers from the cache arrive once the main
 * queue is drained, while downloads from the test server are awaited by polling. A request handed
 * on shows up in the target's path list and in its token, so "served here" and "forwarded" can be
 * told apart without any reply from the target.
 */
#include "Corvessa/Binary/CacheAwareNetworkAdapter.h"
#include "Corvessa/Tests/BinaryCacheTestSupport.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Base64.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace corvessa {
namespace {

using dastrel::HTTPMethod;
using dastrel::NetworkError;
using dastrel::NetworkErrorType;
using dastrel::Request;
using dastrel::Response;
using platform::dispatch::MainQueue;
using testing::binaryRecord;
using testing::eventually;
using testsupport::RecordedRequest;
using testsupport::ServerResponse;

// The adapter behind the cache-aware one: records what reaches it and never answers.
class RecordingTargetAdapter : public dastrel::NetworkAdapter {
public:
    // Both handlers are dropped, so a forwarded request keeps an answer count of 0. Tokens are
    // numbered from the paths seen so far: the first request gets "target-1", and the "target-"
    // prefix is what the tests look for.
    std::string sendRequest(const Request& request, ResponseHandler, ErrorHandler) override {
        std::lock_guard lock(mutex_);
        paths_.push_back(request.path);
        return "target-" + std::to_string(paths_.size());
    }
    // Records the token as given, even one this target did not issue, so a test can see exactly
    // what was passed on.
    void cancelRequest(const std::string& token) override {
        std::lock_guard lock(mutex_);
        cancelled_.push_back(token);
    }
    // Returns a copy made under the lock, so a size taken before a send stays comparable with one
    // taken after it.
    std::vector<std::string> paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    std::vector<std::string> cancelled() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    // Mutable because the const getters have to lock it too.
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
    std::vector<std::string> cancelled_;
};

// Every answer one request got, by either callback.
struct AdapterAnswers {
    // The callbacks write and count() reads under this lock. Tests read the vectors directly only
    // after a drain or after count() has shown that the answer is in.
    std::mutex mutex;
    std::vector<Response> responses;
    std::vector<NetworkError> errors;
    // Written by the response callback alone, so it stays false for a request that got an error or
    // nothing.
    bool onMainQueue = false;

    // Adds both kinds, so a request answered by a response and an error counts 2 and fails a check
    // for exactly one answer.
    int count() {
        std::lock_guard lock(mutex);
        return static_cast<int>(responses.size() + errors.size());
    }
};

// Host and query deliberately differ from the cached URLs, which have the base URL's host and no
// "v=2". A cache hit therefore shows that neither of the two takes part in the lookup.
Request resourceRequest(const std::string& path, HTTPMethod method = HTTPMethod::GET) {
    return Request(method, std::string("other.example"), path, {{"v", "2"}}, {}, std::nullopt, std::nullopt,
                   std::nullopt, std::nullopt);
}

class CacheAwareNetworkAdapterTest : public testing::BinaryCacheTest {
protected:
    // Each call builds a new adapter over the same manager and target, so what the target has
    // recorded adds up over all adapters of one test.
    std::shared_ptr<CacheAwareNetworkAdapter> adapterFor(const std::string& baseURL) {
        return std::make_shared<CacheAwareNetworkAdapter>(manager, target, testing::url(baseURL));
    }

    // Sends `request` and returns its token; the answers land in `answers`.
    std::string send(dastrel::NetworkAdapter& adapter, const Request& request, const std::shared_ptr<AdapterAnswers>& answers) {
        // The callbacks capture the shared pointer by value, which keeps the answers alive however
        // late a callback runs.
        return adapter.sendRequest(
            request,
            [answers](const Response& response) {
                std::lock_guard lock(answers->mutex);
                answers->responses.push_back(response);
                // Asked inside the callback, since only there does it tell which queue delivered
                // the response.
                answers->onMainQueue = platform::dispatch::DispatchQueue::main()->isCurrent();
            },
            [answers](const NetworkError& error) {
                std::lock_guard lock(answers->mutex);
                answers->errors.push_back(error);
            });
    }

    std::shared_ptr<RecordingTargetAdapter> target = std::make_shared<RecordingTargetAdapter>();
};

// A served path has lower-case "/resource/", exactly 13 digits and a non-empty rest, which may
// contain directories; 12 or 14 digits are forwarded. Dot segments, percent-encoded dots, slashes
// and backslashes, a raw backslash, "#" and a blank are forwarded too. The method makes no
// difference, as the POST row shows.
TEST_F(CacheAwareNetworkAdapterTest, OnlyPlainStaticResourcePathsAreServedFromTheCache) {
    struct Case {
        std::string path;
        HTTPMethod method;
        // True expects one answer from the cache and nothing at the target; false expects the
        // reverse.
        bool served;
    } cases[] = {
        {"/resource/1700000000000/app.css", HTTPMethod::GET, true},
        {"/resource/1700000000000/app.css", HTTPMethod::POST, true},
        {"/resource/1700000000000/dir/app.css", HTTPMethod::GET, true},
        {"/resource/170000000000/app.css", HTTPMethod::GET, false},
        {"/resource/17000000000000/app.css", HTTPMethod::GET, false},
        {"/resources/1700000000000/app.css", HTTPMethod::GET, false},
        {"/resource/1700000000000/", HTTPMethod::GET, false},
        {"/RESOURCE/1700000000000/app.css", HTTPMethod::GET, false},
        {"/services/data/v58.0/query", HTTPMethod::GET, false},
        {"/resource/1700000000000/../../services/data/v58.0/query", HTTPMethod::GET, false},
        {"/resource/1700000000000/%2E%2E/app.css", HTTPMethod::GET, false},
        {"/resource/1700000000000/dir%2Fapp.css", HTTPMethod::GET, false},
        {"/resource/1700000000000/dir%5Capp.css", HTTPMethod::GET, false},
        {"/resource/1700000000000/dir\\app.css", HTTPMethod::GET, false},
        {"/resource/1700000000000/app.css#x", HTTPMethod::GET, false},
        {"/resource/1700000000000/app css", HTTPMethod::GET, false},
    };
    auto adapter = adapterFor("https://127.0.0.1:8443/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Every path that makes a URL has a record in the cache: only the path rule decides.
        if (auto cachedURL = platform::foundation::URL::fromString("https://127.0.0.1:8443" + c.path))
            manager->cacheBinaryData(binaryRecord("body{}", "text/css", 600, false), *cachedURL);
        // The target is shared by all rows, so each row checks how much the list grew, not its
        // total length.
        const auto forwardedBefore = target->paths().size();
        auto answers = std::make_shared<AdapterAnswers>();
        const auto token = send(*adapter, resourceRequest(c.path, c.method), answers);
        EXPECT_EQ(target->paths().size() - forwardedBefore, c.served ? 0u : 1u);
        EXPECT_EQ(token.starts_with("target-"), !c.served);
        // Even a cache hit must not call back from within sendRequest: the answer is queued and
        // appears only after the drain below.
        EXPECT_EQ(answers->count(), 0);
        MainQueue::drain();
        ASSERT_EQ(answers->count(), c.served ? 1 : 0);
        if (c.served) {
            EXPECT_TRUE(answers->onMainQueue);
        }
    }
    // No row may reach the network: hits come from the cache and the rest stop at the recording
    // target.
    EXPECT_EQ(host->requestCount(), 0);
}

TEST_F(CacheAwareNetworkAdapterTest, ResourceURLIsHttpsOnTheBaseHostAndPortOnly) {
    struct Case {
        std::string baseURL;
        std::string cachedURL;
    } cases[] = {
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443/resource/1700000000000/a.css"},
        {"https://127.0.0.1/", "https://127.0.0.1/resource/1700000000000/a.css"},
        {"http://127.0.0.1:8443/some/path?q=1", "https://127.0.0.1:8443/resource/1700000000000/a.css"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseURL);
        // Leaves this row's record as the sole one in the store, so a hit proves that the adapter
        // built exactly this URL.
        cacheStore().removeAll();
        manager->cacheBinaryData(binaryRecord("body{}", "text/css", 600, false), testing::url(c.cachedURL));
        auto answers = std::make_shared<AdapterAnswers>();
        // The adapter is a temporary that the caller releases before the drain, so the answer must
        // not depend on the caller keeping it.
        send(*adapterFor(c.baseURL), resourceRequest("/resource/1700000000000/a.css"), answers);
        MainQueue::drain();
        EXPECT_EQ(answers->responses.size(), 1u);
    }
    EXPECT_EQ(host->requestCount(), 0);
}

TEST_F(CacheAwareNetworkAdapterTest, TextTypesAnswerAsUTF8TextAndOthersAsBase64) {
    const std::string path = "/resource/1700000000000/item";
    // The byte FF cannot occur in UTF-8, so the fresh download for the last row is as unreadable
    // as the cached copy.
    server.on("GET", path, [](const RecordedRequest&) { return ServerResponse::text("\xFF\xFE", 200, "text/plain"); });
    struct Case {
        std::string mimeType;
        std::string bytes;
        // The type match is case-sensitive but allows parameters: "text/html; charset=utf-8" is
        // text, while "Text/css" and an empty type come back as Base64.
        std::optional<std::string> body;  // none: "unable to generate response"
    } cases[] = {
        {"text/css", "body{}", "body{}"},
        {"text/html; charset=utf-8", "<p>\xC3\xA9</p>", "<p>\xC3\xA9</p>"},
        {"application/javascript", "let a;", "let a;"},
        {"application/x-javascript", "let b;", "let b;"},
        {"image/png", "\x89PNG\r\n", platform::foundation::base64Encoded("\x89PNG\r\n")},
        {"Text/css", "body{}", platform::foundation::base64Encoded("body{}")},
        {"", "raw", platform::foundation::base64Encoded("raw")},
        // Cached text that is no UTF-8 is downloaded again; the server's copy is no better.
        {"text/plain", "\xFF\xFE", std::nullopt},
    };
    auto adapter = adapterFor(server.baseURL());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mimeType);
        // All rows use one URL, so each record replaces the one before it.
        manager->cacheBinaryData(binaryRecord(c.bytes, c.mimeType, 600, false), serverURL(path));
        auto answers = std::make_shared<AdapterAnswers>();
        send(*adapter, resourceRequest(path), answers);
        MainQueue::drain();
        // Seven rows are answered by the drain; the last needs a download and is awaited here.
        ASSERT_TRUE(eventually([&] { return answers->count() == 1; }));
        if (!c.body) {
            ASSERT_EQ(answers->errors.size(), 1u);
            EXPECT_EQ(answers->errors[0], NetworkError(NetworkErrorType::unspecified, "unable to generate response"));
            continue;
        }
        ASSERT_EQ(answers->responses.size(), 1u);
        const auto& response = answers->responses[0];
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, c.body);
        // Content-Length counts the cached bytes, not the body: "raw" gives 3 although its Base64
        // text has 4 characters. The whole map is compared, so an extra header fails as well.
        EXPECT_EQ(response.headers, (std::map<std::string, std::string>{
                                        {"Content-Type", c.mimeType}, {"Content-Length", std::to_string(c.bytes.size())}}));
    }
    // The single request belongs to the unreadable text; the other seven rows were served without
    // the server.
    EXPECT_EQ(server.requests(path).size(), 1u);
}

TEST_F(CacheAwareNetworkAdapterTest, UncachedResourceIsDownloadedIntoTheCacheAndLaterServedOffline) {
    auto adapter = adapterFor(server.baseURL());
    auto downloaded = std::make_shared<AdapterAnswers>();
    send(*adapter, resourceRequest(kLogoPath), downloaded);
    ASSERT_TRUE(eventually([&] { return downloaded->count() == 1; }));
    ASSERT_EQ(downloaded->responses.size(), 1u);
    EXPECT_EQ(downloaded->responses[0].body, platform::foundation::base64Encoded(logoBytes()));
    EXPECT_EQ(downloaded->responses[0].headers.at("Content-Type"), "image/png");
    EXPECT_TRUE(stored(cacheStore(), serverURL(kLogoPath).absoluteString()));

    // With the server gone a second download cannot succeed, so the next answer has to come from
    // the stored record.
    server.stop();
    auto offline = std::make_shared<AdapterAnswers>();
    send(*adapter, resourceRequest(kLogoPath), offline);
    MainQueue::drain();
    ASSERT_EQ(offline->responses.size(), 1u);
    EXPECT_EQ(offline->responses[0].body, downloaded->responses[0].body);
    // A cache miss is downloaded by the manager and is not handed to the target.
    EXPECT_TRUE(target->paths().empty());
}

TEST_F(CacheAwareNetworkAdapterTest, FailedDownloadAnswersTheManagersErrorText) {
    auto answers = std::make_shared<AdapterAnswers>();
    send(*adapterFor(server.baseURL()), resourceRequest("/resource/1700000000000/missing.png"), answers);
    ASSERT_TRUE(eventually([&] { return answers->count() == 1; }));
    ASSERT_EQ(answers->errors.size(), 1u);
    EXPECT_EQ(answers->errors[0], NetworkError(NetworkErrorType::unspecified, "Binary data download failed!"));
    // A failed download must leave no record behind.
    EXPECT_TRUE(cacheStore().isEmpty());
}

// Requests served here are neither merged nor cancellable: each downloads and each is answered once.
TEST_F(CacheAwareNetworkAdapterTest, ConcurrentRequestsEachDownloadAndCancelOnlyReachesTheTarget) {
    auto adapter = adapterFor(server.baseURL());
    // Holding the responses keeps the first download open while the second request is sent;
    // otherwise the second could be served from the record the first had stored.
    server.holdRequests(kLogoPath);
    auto first = std::make_shared<AdapterAnswers>();
    auto second = std::make_shared<AdapterAnswers>();
    const auto token = send(*adapter, resourceRequest(kLogoPath), first);
    send(*adapter, resourceRequest(kLogoPath), second);
    ASSERT_TRUE(server.waitForHeldRequests(2));
    adapter->cancelRequest(token);
    // The token is passed on although the target did not issue it, and the request it names is
    // still answered below.
    EXPECT_EQ(target->cancelled(), std::vector<std::string>{token});
    server.releaseHeldRequests();
    ASSERT_TRUE(eventually([&] { return first->count() == 1 && second->count() == 1; }));
    EXPECT_EQ(first->responses.size(), 1u);
    EXPECT_EQ(second->responses.size(), 1u);
    EXPECT_EQ(server.requests(kLogoPath).size(), 2u);
    // Runs anything still queued, so a late duplicate answer would raise the total above 2.
    MainQueue::drain();
    EXPECT_EQ(first->count() + second->count(), 2);
}

}  // namespace
}  // namespace corvessa
