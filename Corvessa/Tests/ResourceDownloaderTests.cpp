/*
 * Checks what callers of ResourceDownloader receive for good answers, error statuses, redirect
 * chains and refused targets, using a local test server. A request passes from the downloader
 * through the instrumented host to the network test host and on to the server; the downloader and
 * the instrumented host write to one session, from which tests read activity records. The await
 * helper turns each callback into a blocking result. Two further groups need no server and cover
 * the wording of download errors and the parsing of response cookies.
 */
#include "Corvessa/Bootstrap/DownloadError.h"
#include "Corvessa/Bootstrap/ResourceDownloader.h"
#include "Corvessa/Bootstrap/ResponseCookies.h"
#include "Corvessa/Common/VSDKRequest.h"
#include "Corvessa/Instrumentation/InstrumentedHostApp.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "TestSupport/Host/NetworkTestHostApp.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Foundation/Clock.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace corvessa {
namespace {

using outside::observability::InMemoryInstrumentedSession;
using platform::foundation::HTTPURLResponse;
using platform::foundation::Result;
using platform::foundation::URL;
using testing::downloadError;
using testsupport::WebRuntimeApp;
using testsupport::WebRuntimeFailure;
using testsupport::WebRuntimeRoute;
using namespace std::chrono_literals;

const std::string kLogoPath = "/resource/1700000000000/logo.png";

// Runs a callback-style fetch and blocks until its first result. Promise and counter are shared
// with the callback, so one that arrives after the timeout still finds them alive.
template <class T>
Result<T> await(const std::function<void(ResourceDownloader::Completion<T>)>& start) {
    auto promise = std::make_shared<std::promise<Result<T>>>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    start([promise, calls](Result<T> result) {
        // Only the first call sets the promise; a second set_value would throw inside the
        // downloader's callback.
        if (calls->fetch_add(1) == 0) promise->set_value(std::move(result));
    });
    auto future = promise->get_future();
    // The exception fails the test at once, where get() would block for as long as no result came.
    if (future.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no completion within 10 s");
    return future.get();
}

class ResourceDownloaderTest : public ::testing::Test {
protected:
    // The server starts first, and the host is then built with that server's certificate authority
    // so it can accept its connections.
    void SetUp() override {
        server.start();
        host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
        instrumented = std::make_shared<InstrumentedHostApp>(host, session);
        // The closure reads the instrumented host at the time of each request, so a test can swap
        // in another host and keep using the same downloader.
        downloader = ResourceDownloader::make(
            [this](const auto& request, auto context, auto completion) {
                instrumented->sendRequest(request, std::move(context), std::move(completion));
            },
            session);
    }

    URL url(const std::string& path) const { return URL::fromString(server.url(path)).value(); }

    // Passes the shared store along, so cookies saved by one manifest fetch are available to the
    // next.
    Result<Manifest> fetchManifest() {
        return await<Manifest>([&](auto completion) {
            downloader->fetchManifest(url(WebRuntimeApp::kManifestPath), store, nullptr, completion);
        });
    }
    Result<std::string> fetchResource(const std::string& path) {
        return await<std::string>(
            [&](auto completion) { downloader->fetchResource(url(path), {}, nullptr, completion); });
    }
    // The 172800 seconds, two days, are the lifetime used when the response itself does not give
    // one.
    Result<BinaryData> fetchBinary(const URL& target) {
        return await<BinaryData>(
            [&](auto completion) { downloader->fetchBinaryData(target, 172800, nullptr, completion); });
    }

    std::vector<InMemoryInstrumentedSession::ActivityRecord> activities(const std::string& name) const {
        std::vector<InMemoryInstrumentedSession::ActivityRecord> result;
        for (auto& record : session->activities()) {
            if (record.name == name) result.push_back(record);
        }
        return result;
    }

    // Members are destroyed in reverse order: the downloader and both hosts go before the session
    // and the server they use, and the log recorder goes last.
    testing::LogRecorder logs;
    testsupport::PlatformServer server;
    std::shared_ptr<InMemoryInstrumentedSession> session = InMemoryInstrumentedSession::make();
    std::shared_ptr<testing::NetworkTestHostApp> host;
    std::shared_ptr<InstrumentedHostApp> instrumented;
    std::shared_ptr<ResourceDownloader> downloader;
    std::shared_ptr<testing::InMemoryKeyValueStore> store = std::make_shared<testing::InMemoryKeyValueStore>();
};

// The first fetch starts with an empty store and the second with the cookie saved by the first, so
// comparing the two recorded requests isolates the effect of saving it.
TEST_F(ResourceDownloaderTest, ManifestDecodesAndKeepsOnlyPinningCookiesForLaterRequests) {
    auto manifest = fetchManifest();
    ASSERT_TRUE(manifest.isSuccess()) << manifest.error()->description();
    EXPECT_EQ(manifest.value().bootstrapModule.specifier, "app/boot");
    auto cookies = store->cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "qvmz-stream");
    EXPECT_EQ(cookies[0].value, "pod-a1");
    EXPECT_TRUE(cookies[0].secure);
    auto lines = logs.lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const auto& line) {
                               return line.find("Extracted and cached server pinning cookies: [\"qvmz-stream\"]") !=
                                      std::string::npos;
                           }),
              lines.end());

    // A new host (its session keeps no cookies of its own) still sends the saved pinning cookie.
    host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
    // The wrapper has to be rebuilt because the old one still holds the previous host. The session
    // is reused, so the records of both fetches end up together.
    instrumented = std::make_shared<InstrumentedHostApp>(host, session);
    ASSERT_TRUE(fetchManifest().isSuccess());
    auto requests = server.requests(WebRuntimeApp::kManifestPath);
    ASSERT_EQ(requests.size(), 2u);
    // Nothing had been saved before the first request, so it carried no Cookie header.
    EXPECT_FALSE(requests[0].header("Cookie"));
    EXPECT_EQ(requests[1].header("Cookie"), "qvmz-stream=pod-a1");
    EXPECT_EQ(requests[1].header("Accept"), "application/json");
    EXPECT_EQ(requests[1].header("QVMZ-Velmora-SDK"), vsdkShortVersion());
    EXPECT_TRUE(requests[1].header("X-Trace-Id"));

    auto downloads = activities("ResourceDownload");
    ASSERT_EQ(downloads.size(), 2u);
    // A successful download leaves two steps, the start with its URL and the stop, with no error
    // step between them.
    ASSERT_EQ(downloads[0].steps.size(), 2u);
    EXPECT_EQ(downloads[0].steps[0].detail["url"], url(WebRuntimeApp::kManifestPath).absoluteString());
    EXPECT_EQ(downloads[0].steps[1].kind, "stop");
    // Each fetch also leaves one Http record, which is separate from its ResourceDownload record.
    EXPECT_EQ(activities("Http").size(), 2u);
}

TEST_F(ResourceDownloaderTest, ResourcesArriveAsText) {
    auto script = fetchResource("/vwr/res/app.js");
    ASSERT_TRUE(script.isSuccess());
    EXPECT_EQ(script.value(), WebRuntimeApp::fixture().resources.at("/vwr/res/app.js"));
}

// An error answer never becomes a manifest or a script, whatever its body.
TEST_F(ResourceDownloaderTest, ErrorStatusesFailBeforeAnyBodyIsRead) {
    // The list includes an error with a body and errors without one, so the outcome must depend on
    // the status alone.
    for (auto failure : {WebRuntimeFailure::notFoundWithoutBody, WebRuntimeFailure::serverErrorWithoutBody,
                         WebRuntimeFailure::serverErrorWithBody, WebRuntimeFailure::redirectLoop}) {
        auto app = WebRuntimeApp::fixture();
        app.failures[WebRuntimeRoute::manifest] = failure;
        app.failures[WebRuntimeRoute::resource] = failure;
        // The altered app is served anew in each round, and manifest and resource fail in the same
        // way.
        testsupport::serveWebRuntimeApp(server, app);
        // The redirect loop is expected to surface as its own 302: these two fetches report a
        // redirect as a request error, while the binary fetch follows it.
        const int expected = failure == WebRuntimeFailure::notFoundWithoutBody      ? 404
                             : failure == WebRuntimeFailure::serverErrorWithoutBody ? 500
                             : failure == WebRuntimeFailure::serverErrorWithBody    ? 503
                                                                                    : 302;
        auto manifest = fetchManifest();
        ASSERT_TRUE(manifest.isFailure());
        EXPECT_EQ(downloadError(manifest.error()),
                  DownloadError::requestError(url(WebRuntimeApp::kManifestPath), expected));
        auto script = fetchResource("/vwr/res/app.js");
        ASSERT_TRUE(script.isFailure());
        EXPECT_EQ(downloadError(script.error()), DownloadError::requestError(url("/vwr/res/app.js"), expected));
    }
    // A failed download adds an error step between start and stop; the stop must still come, or
    // the activity would stay open.
    for (const auto& record : activities("ResourceDownload")) {
        ASSERT_EQ(record.steps.size(), 3u);
        EXPECT_EQ(record.steps[1].kind, "error");
        EXPECT_EQ(record.steps[2].kind, "stop");
    }
}

TEST_F(ResourceDownloaderTest, UndecodableManifestIsInvalidDataAndLogsTheText) {
    // Status 200 gets the page past the status check, so it is the decoding that has to reject it.
    server.on("GET", WebRuntimeApp::kManifestPath, [](const testsupport::RecordedRequest&) {
        return testsupport::ServerResponse::text("<html>maintenance</html>", 200, "text/html");
    });
    auto manifest = fetchManifest();
    ASSERT_TRUE(manifest.isFailure());
    EXPECT_EQ(downloadError(manifest.error()), DownloadError::invalidData());
    auto lines = logs.lines();
    // The error value carries no details, so the log line with the received text is what lets
    // someone diagnose the problem.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const auto& line) {
                               return line.find("Unable to decode: <html>maintenance</html>") != std::string::npos;
                           }),
              lines.end());
}

// The number in the path is one less than the redirects it causes: 5 counts down to 0 and then
// leads to the logo, which makes six. With 6 there are seven, one more than allowed.
TEST_F(ResourceDownloaderTest, BinaryDataFollowsSixRedirectsAndFailsOnTheSeventh) {
    auto six = fetchBinary(url("/vwr/redirect/5" + kLogoPath));
    ASSERT_TRUE(six.isSuccess()) << six.error()->description();
    EXPECT_EQ(six.value().mimeType, "image/png");
    EXPECT_FALSE(six.value().data.empty());
    EXPECT_EQ(six.value().supportsIgnoreQuery, false);
    // max-age=600 wins over the default of two days.
    EXPECT_LT(six.value().expiryDate.secondsSince1970(),
              platform::foundation::Clock::system().now().secondsSince1970() + 172800);

    // Clearing the log keeps the six redirects of the first fetch out of the counts below.
    logs.clear();
    const auto first = url("/vwr/redirect/6" + kLogoPath);
    auto seven = fetchBinary(first);
    ASSERT_TRUE(seven.isFailure());
    // The error names the URL the caller asked for, not the point where the chain was cut off.
    EXPECT_EQ(downloadError(seven.error()), DownloadError::tooManyRedirects(first));
    auto lines = logs.lines();
    // The seventh redirect is still logged before the limit stops it, so there are seven lines and
    // not six.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const auto& line) { return line.find("Binary data download redirect: ") != std::string::npos; }),
              7);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) { return line.find("redirect count exceeded") != std::string::npos; }),
              1);
}

// In contrast to the redirect limit, a failing status is reported with the URL that returned it,
// here the target reached after the redirects.
TEST_F(ResourceDownloaderTest, BinaryFailuresNameTheLastRequest) {
    auto missing = fetchBinary(url("/vwr/redirect/1/resource/1700000000000/none.png"));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(downloadError(missing.error()),
              DownloadError::requestError(url("/resource/1700000000000/none.png"), 404));

    // 304 lies in the redirect range, but this answer has no Location to follow, so it ends as a
    // request error with its own status.
    server.on("GET", "/not-modified",
              [](const testsupport::RecordedRequest&) { return testsupport::ServerResponse::text("", 304); });
    auto notModified = fetchBinary(url("/not-modified"));
    ASSERT_TRUE(notModified.isFailure());
    EXPECT_EQ(downloadError(notModified.error()), DownloadError::requestError(url("/not-modified"), 304));
}

// Covers an http address given by the caller and one reached through a redirect. Both are turned
// down before sending, so the error has no status code.
TEST_F(ResourceDownloaderTest, RefusesPlainHTTPTargetsWithoutSendingThem) {
    const auto plain = URL::fromString("http://example.com/app.js").value();
    auto refused =
        await<std::string>([&](auto completion) { downloader->fetchResource(plain, {}, nullptr, completion); });
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(downloadError(refused.error()), DownloadError::requestError(plain, std::nullopt));
    // A count of zero shows that the refusal came before the host was involved.
    EXPECT_EQ(host->requestCount(), 0);

    // Points at the same server and an existing file, so only the http scheme can be the reason
    // for the refusal.
    const auto downgrade = "http://127.0.0.1:" + std::to_string(server.port()) + kLogoPath;
    server.on("GET", "/downgrade", [downgrade](const testsupport::RecordedRequest&) {
        return testsupport::ServerResponse::redirect(downgrade);
    });
    auto redirected = fetchBinary(url("/downgrade"));
    ASSERT_TRUE(redirected.isFailure());
    EXPECT_EQ(downloadError(redirected.error()),
              DownloadError::requestError(URL::fromString(downgrade).value(), std::nullopt));
    // The single request is the one that received the redirect; the http target was never asked
    // for.
    EXPECT_EQ(host->requestCount(), 1);
}

// A caller must hear back even if the downloader goes away while its request is under way;
// otherwise it would wait forever.
TEST_F(ResourceDownloaderTest, BinaryDownloadOutlivingItsDownloaderStillCompletes) {
    server.holdRequests(kLogoPath);
    auto promise = std::make_shared<std::promise<Result<BinaryData>>>();
    // The fetch is started directly and not through await, because the test has to act while the
    // request is still pending.
    downloader->fetchBinaryData(url(kLogoPath), 60, nullptr,
                                [promise](Result<BinaryData> result) { promise->set_value(std::move(result)); });
    // Waiting until the request has reached the server makes sure the reset hits a download in
    // flight, not one that has yet to be sent.
    ASSERT_TRUE(server.waitForHeldRequests(1));
    downloader.reset();
    server.releaseHeldRequests();
    auto future = promise->get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    auto result = future.get();
    ASSERT_TRUE(result.isFailure());
    // The answer arrives after the downloader is gone, so even a good response is reported as a
    // request error. Just the kind is compared.
    EXPECT_EQ(downloadError(result.error()).kind(), DownloadError::Kind::requestError);
}

TEST(DownloadErrorTest, DescriptionsAndLogLines) {
    const auto url = URL::fromString("https://h.example/a.js").value();
    // URL and code are both optional, and each appears in the text only if it is present.
    EXPECT_EQ(DownloadError::requestError(std::nullopt, std::nullopt).description(), "Request error!");
    EXPECT_EQ(DownloadError::requestError(std::nullopt, 404).description(), "Request error! (code=404)");
    EXPECT_EQ(DownloadError::requestError(url, 500).description(), "Request error! https://h.example/a.js (code=500)");
    EXPECT_EQ(DownloadError::tooManyRedirects(url).description(),
              "Too many redirects when downloading https://h.example/a.js!");
    EXPECT_EQ(DownloadError::invalidEndpoint(Endpoint(url, std::nullopt)).description(),
              "Invalid endpoint: https://h.example/a.js!");
    EXPECT_EQ(DownloadError::invalidData().description(), "Invalid data!");
    // Equality takes the status code into account, so a missing code differs from 404.
    EXPECT_NE(DownloadError::requestError(url, std::nullopt), DownloadError::requestError(url, 404));

    testing::LogRecorder logs;
    const platform::foundation::GenericError error("offline");
    logDownloadError(&error, url, Logger::Subsystem::bootstrap);
    // A null error is allowed and logged with a general wording, and the URL may be missing as
    // well.
    logDownloadError(nullptr, std::nullopt, Logger::Subsystem::binary);
    auto lines = logs.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Download failed! ->https://h.example/a.js ->offline"), std::string::npos);
    EXPECT_NE(lines[1].find("Unknown download error!"), std::string::npos);
}

// Cookies are read in relation to the response URL, which supplies the domain and path that a
// header leaves out.
TEST(ResponseCookiesTest, ParsesForTheResponseURL) {
    struct Case {
        std::string header;
        std::optional<platform::net::Cookie> expected;
    };
    const auto url = URL::fromString("https://pod.example.com/vwr/app/manifest").value();
    // Without a Path the directory of the URL applies: /vwr/app/manifest gives /vwr/app. Without a
    // Domain the host is used; a given one is lowercased and keeps its leading dot. Spaces around
    // name and value are trimmed. A domain that does not cover the host, a header without "=" and
    // an empty name each yield no cookie.
    const std::vector<Case> cases = {
        {"qvmz-stream=a1; Path=/; Secure", platform::net::Cookie{"qvmz-stream", "a1", "pod.example.com", "/", true}},
        {" trellis-stream = b2 ", platform::net::Cookie{"trellis-stream", "b2", "pod.example.com", "/vwr/app"}},
        {"c=3; Domain=.Example.com; HttpOnly",
         platform::net::Cookie{"c", "3", ".example.com", "/vwr/app", false, true}},
        {"d=4; Domain=other.com", std::nullopt},
        {"novalue", std::nullopt},
        {"=5", std::nullopt},
    };
    for (const auto& [header, expected] : cases) {
        // The header name is written in lower case here, so finding it must not depend on the
        // usual capitals.
        auto cookies = cookiesSetBy(HTTPURLResponse(url, 200, {{"set-cookie", header}}));
        if (expected) {
            ASSERT_EQ(cookies.size(), 1u) << header;
            EXPECT_EQ(cookies[0], *expected) << header;
        } else {
            EXPECT_TRUE(cookies.empty()) << header;
        }
    }
}

}  // namespace
}  // namespace corvessa
