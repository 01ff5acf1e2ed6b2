/*
 * Feeds scripted HTTP answers to a module downloader and checks what it makes of them: mappings
 * with their fallback to single requests, redirects, status codes, refused plain HTTP and bundles.
 * A test hands a responder to makeDownloader, which creates the host that answers with it and a
 * downloader that sends through that host. The fetch helpers turn the callback interface into a
 * blocking call, so results can be checked in sequence. Tests then look at the host, the log or
 * the session for what happened on the way.
 */
#include "Corvessa/Bootstrap/DownloadError.h"
#include "Corvessa/Module/ModuleDownloader.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"
#include "Corvessa/Tests/ScriptedHostApp.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>

namespace corvessa {
namespace {

using platform::foundation::URL;
using testing::await;
using testing::downloadError;
using testing::ScriptedHostApp;
using testing::ScriptedResponse;
using testing::url;

// Joins the text without escaping, so the specifier must not need any. `extra` lands directly
// after the "code" member and therefore has to begin with a comma, as in `, "x": 1`.
std::string moduleJSON(const std::string& specifier, const std::string& extra = "") {
    return R"({"specifier": ")" + specifier + R"(", "version": "1", "format": "amd", "minified": false, "code": "c")" +
           extra + "}";
}

class ModuleDownloaderTests : public ::testing::Test {
protected:
    // Replaces `host`, so request counts start again with each downloader a test makes. The lambda
    // holds its own shared pointer in `app`; the downloader thus keeps the host it was made with,
    // even after a later call has changed the member.
    std::shared_ptr<ModuleDownloader> makeDownloader(ScriptedHostApp::Responder responder, bool bundling = false) {
        host = std::make_shared<ScriptedHostApp>(std::move(responder));
        auto app = host;
        return ModuleDownloader::make(
            [app](const platform::foundation::URLRequest& request, ModuleDownloader::Context context,
                  HostApp::SendCompletion completion) { app->sendRequest(request, context, std::move(completion)); },
            session, bundling);
    }

    // The completion captures the local promise by reference, so it must have run before this
    // returns, which is what waiting on the future is for. It must also run only once, because a
    // second set_value would throw.
    platform::foundation::Result<ModuleDownloader::MappingFetch> fetchMapping(ModuleDownloader& downloader,
                                                                              const std::set<std::string>& specifiers) {
        std::promise<platform::foundation::Result<ModuleDownloader::MappingFetch>> promise;
        auto future = promise.get_future();
        downloader.fetchMapping(endpoint, specifiers, {}, nullptr,
                                [&promise](auto result) { promise.set_value(std::move(result)); });
        return await(future);
    }

    // Waits in the same way as fetchMapping. The result itself tells success from failure, so no
    // Result is wrapped around it.
    ModuleFetchResult fetchModule(ModuleDownloader& downloader, const URL& moduleURL) {
        std::promise<ModuleFetchResult> promise;
        auto future = promise.get_future();
        downloader.fetchModule(moduleURL, {}, nullptr,
                               [&promise](ModuleFetchResult result) { promise.set_value(result); });
        return await(future);
    }

    testing::LogRecorder log;
    std::shared_ptr<outside::observability::InMemoryInstrumentedSession> session =
        outside::observability::InMemoryInstrumentedSession::make();
    // Null until makeDownloader has run; afterwards it belongs to the downloader made last.
    std::shared_ptr<ScriptedHostApp> host;
    Endpoint endpoint{url("https://h.example/mp/"), std::nullopt};
};

TEST_F(ModuleDownloaderTests, RefusedCombinedMappingFallsBackOneByOneAndReportsWhichAnswered404) {
    struct Case {
        int status;
        std::optional<std::string> body;
        bool fallsBack;
    };
    // The status decides whether the combined request is split up: 404 and 500 are, 503 and 401
    // are not. The 401 case carries a well-formed mapping to show that the body does not rescue an
    // error answer.
    for (const auto& test : std::vector<Case>{{404, std::nullopt, true},
                                              {500, "<html>oops</html>", true},
                                              {503, std::nullopt, false},
                                              {401, "{\"imports\": {}}", false}}) {
        auto downloader = makeDownloader([&test](const platform::foundation::URLRequest& request) -> ScriptedResponse {
            // Matching the end of the URL keeps the requests apart: ".../mp/a,b,c" does not end
            // with "/mp/a". Specifier c has no line of its own and gets the final 500.
            const auto& text = request.url().absoluteString();
            if (text.ends_with("/mp/a,b,c")) return {test.status, {}, test.body};
            if (text.ends_with("/mp/a")) return {200, {}, R"({"imports": {"/m/a": ["a"]}})"};
            if (text.ends_with("/mp/b")) return {404, {}, std::nullopt};
            return {500, {}, std::nullopt};
        });
        auto result = fetchMapping(*downloader, {"a", "b", "c"});
        if (!test.fallsBack) {
            ASSERT_TRUE(result.isFailure());
            // Without the fallback the error names the combined URL, not that of a single
            // specifier.
            EXPECT_EQ(downloadError(result.error()),
                      DownloadError::requestError(url("https://h.example/mp/a,b,c"), test.status));
            continue;
        }
        ASSERT_TRUE(result.isSuccess()) << test.status;
        EXPECT_EQ(result.value().mapping.importMap.at("/m/a"), std::vector<std::string>{"a"});
        EXPECT_FALSE(result.value().mapping.indexMap);
        // The order in which single requests fail is not part of the contract, so the list is
        // sorted before it is compared.
        auto failed = result.value().failedSpecifiers;
        std::sort(failed.begin(), failed.end());
        EXPECT_EQ(failed, (std::vector<std::string>{"b", "c"}));
        // b answered 404 and c answered 500: both have failed, but only b is known not to exist.
        EXPECT_EQ(result.value().notFoundSpecifiers, std::vector<std::string>{"b"});
    }
}

TEST_F(ModuleDownloaderTests, SingleSpecifierRefusalFailsAndUndecodableMappingIsInvalidData) {
    auto downloader = makeDownloader([](const platform::foundation::URLRequest& request) -> ScriptedResponse {
        // With one specifier there is nothing to split, so the same 404 that triggers the fallback
        // for three is a plain failure here.
        if (request.url().absoluteString().ends_with("/mp/a")) return {404, {}, std::nullopt};
        return {200, {}, "<html>not json</html>"};
    });
    auto refused = fetchMapping(*downloader, {"a"});
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(downloadError(refused.error()).statusCode(), 404);

    auto undecodable = fetchMapping(*downloader, {"x"});
    ASSERT_TRUE(undecodable.isFailure());
    EXPECT_EQ(downloadError(undecodable.error()), DownloadError::invalidData());
    // The error says only that the data is invalid; the text that could not be decoded is found in
    // the last log line.
    EXPECT_NE(log.lines().back().find("Unable to decode: <html>not json</html>"), std::string::npos);
}

TEST_F(ModuleDownloaderTests, OneByOneWhereNothingSucceedsStillSucceeds) {
    auto downloader = makeDownloader([](const platform::foundation::URLRequest&) -> ScriptedResponse {
        return {0, {}, std::nullopt, true};
    });
    std::promise<ModuleDownloader::MappingFetch> promise;
    auto future = promise.get_future();
    // This completion takes a bare MappingFetch with no error case, so failures show only in its
    // lists. No answer had status 404 here, which is why both specifiers are failed and neither is
    // "not found".
    downloader->fetchMappingOneByOne(endpoint, {"a", "b"}, {}, nullptr,
                                     [&promise](ModuleDownloader::MappingFetch fetch) { promise.set_value(fetch); });
    auto fetch = await(future);
    EXPECT_TRUE(fetch.mapping.importMap.empty());
    EXPECT_FALSE(fetch.mapping.indexMap);
    EXPECT_EQ(fetch.failedSpecifiers.size(), 2u);
    EXPECT_TRUE(fetch.notFoundSpecifiers.empty());
}

TEST_F(ModuleDownloaderTests, RedirectsAreFollowedFiveTimesAtMost) {
    // With 5, hops 0 to 4 redirect and /m/5 delivers the module. With 6, /m/5 redirects once more
    // and that sixth redirect is refused. Either way /m/0 to /m/5 are requested, six URLs in all.
    for (int redirects : {5, 6}) {
        auto downloader =
            makeDownloader([redirects](const platform::foundation::URLRequest& request) -> ScriptedResponse {
                int hop = std::stoi(request.url().lastPathComponent());
                // The header name is in lower case and its value is a bare path, so the downloader
                // has to ignore case and resolve the path against the current URL.
                if (hop < redirects) return {302, {{"location", "/m/" + std::to_string(hop + 1)}}, "moved"};
                return {200, {}, moduleJSON("a")};
            });
        auto result = fetchModule(*downloader, url("https://h.example/m/0"));
        if (redirects == 5) {
            ASSERT_TRUE(result.isSuccess());
            EXPECT_EQ(result.url(), url("https://h.example/m/5"));
            EXPECT_FALSE(result.fromCache());
        } else {
            ASSERT_FALSE(result.isSuccess());
            // The error names the URL whose redirect was not followed, not the target it pointed
            // to.
            EXPECT_EQ(downloadError(result.error()), DownloadError::tooManyRedirects(url("https://h.example/m/5")));
        }
        EXPECT_EQ(host->requestedURLs().size(), 6u);
    }
}

TEST_F(ModuleDownloaderTests, OnlySuccessfulAnswersAreDecoded) {
    struct Case {
        int status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<std::string> body;
        std::optional<int> expectedStatus;  // of the request error; nothing: success
    };
    std::vector<Case> cases{
        {200, {}, moduleJSON("a"), std::nullopt},
        {500, {}, moduleJSON("a"), 500},  // an error answer is never taken for a module
        {404, {}, "<html>Not found</html>", 404},
        {304, {}, std::nullopt, 304},           // no "Location": not a redirect
        {200, {}, std::nullopt, std::nullopt},  // handled below: no body is a request error
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& test = cases[i];
        auto downloader = makeDownloader([&test](const platform::foundation::URLRequest&) -> ScriptedResponse {
            return {test.status, test.headers, test.body};
        });
        auto result = fetchModule(*downloader, url("https://h.example/m/a"));
        // The last case has no expected status and no body either, so both are needed to tell it
        // from a success. Its request error then carries status 200.
        bool expectSuccess = !test.expectedStatus && test.body;
        ASSERT_EQ(result.isSuccess(), expectSuccess) << i;
        if (expectSuccess) {
            EXPECT_EQ(result.modules().at(0).specifier, "a");
        } else {
            EXPECT_EQ(downloadError(result.error()),
                      DownloadError::requestError(url("https://h.example/m/a"), test.status))
                << i;
        }
    }
    // `host` is the one from the last round of the loop, which is enough because the headers do
    // not depend on the answer.
    auto request = host->requests().front();
    EXPECT_EQ(request.value("Accept"), "application/json");
    EXPECT_EQ(request.value("Content-Type"), "application/json");
}

TEST_F(ModuleDownloaderTests, PlainHTTPAndRedirectsToItAreRefused) {
    auto downloader = makeDownloader([](const platform::foundation::URLRequest&) -> ScriptedResponse {
        return {301, {{"Location", "http://evil.example/m"}}, std::nullopt};
    });
    auto direct = fetchModule(*downloader, url("http://h.example/m/a"));
    EXPECT_FALSE(direct.isSuccess());
    // The scheme is checked before anything is sent, so the host has seen no request.
    EXPECT_TRUE(host->requestedURLs().empty());

    auto redirected = fetchModule(*downloader, url("https://h.example/m/a"));
    ASSERT_FALSE(redirected.isSuccess());
    // The failed result carries the refused target rather than the URL asked for, and the count of
    // one shows that the target was never requested.
    EXPECT_EQ(redirected.url(), url("http://evil.example/m"));
    EXPECT_EQ(host->requestedURLs().size(), 1u);
}

TEST_F(ModuleDownloaderTests, BundlesDecodeAndRecordTheBundleMessage) {
    auto downloader = makeDownloader(
        [](const platform::foundation::URLRequest&) -> ScriptedResponse {
            // An empty list is still a valid bundle, so the fetch succeeds with no modules.
            return {200, {}, R"({"modules": []})"};
        },
        true);
    auto result = fetchModule(*downloader, url("https://h.example/b/1"));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_TRUE(result.modules().empty());
    auto activities = session->activities();
    ASSERT_EQ(activities.size(), 1u);
    EXPECT_EQ(activities[0].name, "ModuleDownload");
    EXPECT_TRUE(activities[0].stopped);
    // The assertion on the steps guards the indexing below it. The first step must be the message
    // that carries the bundle's URL.
    ASSERT_FALSE(activities[0].steps.empty());
    EXPECT_EQ(activities[0].steps[0].kind, "message");
    EXPECT_NE(activities[0].steps[0].detail.dump().find("https://h.example/b/1"), std::string::npos);
}

}  // namespace
}  // namespace corvessa
