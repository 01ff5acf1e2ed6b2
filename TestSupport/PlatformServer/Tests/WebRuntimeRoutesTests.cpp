/*
 * Drives the web runtime routes of a local test server over a real session and checks the status,
 * headers and JSON that come back. Most tests start from a mapping request, which answers with an
 * index from specifier to module URL and with imports from bundle URL to members, and then fetch
 * those URLs in turn. Tests that need other behaviour change a fixture app and install it with
 * serveWebRuntimeApp before fetching; the rest use what the server answers once started.
 */
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/URLSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace testsupport {
namespace {

using platform::foundation::JSON;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::foundation::URLRequest;
using platform::net::Response;
using platform::net::URLSession;
using platform::net::URLSessionConfiguration;
using namespace std::chrono_literals;

// Ends in a slash so that a test can append percent-encoded specifiers and, if it wants, a query.
constexpr const char* kBundledMapping = "/vwr/v58.0/l/en_US/bi/3_A,B,O,S,EG,JLMT,C,D,F,H,I,K,N,P,Q,R/mp/";

class WebRuntimeRoutesTest : public ::testing::Test {
protected:
    // The server is started before anything is asked of it. Its certificate authority goes in as
    // an extra trust anchor so that the session can accept its certificate.
    void SetUp() override {
        server.start();
        URLSessionConfiguration configuration;
        configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
        session = URLSession::make(configuration);
    }

    // Turns the callback interface into a blocking call. Redirects come back as plain 302
    // responses, which the redirect tests depend on.
    Response fetch(const std::string& path) {
        std::promise<Result<Response>> promise;
        session->dataTask(URLRequest(URL::fromString(server.url(path)).value()),
                          [&](Result<Response> result) { promise.set_value(std::move(result)); });
        // The answer may arrive before this line runs: a promise keeps a value set before
        // get_future is called.
        auto future = promise.get_future();
        if (future.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no answer within 10 s");
        // The first get takes the Result out of the future, the second takes the Response out of
        // the Result.
        return future.get().get();
    }

    JSON fetchJSON(const std::string& path) {
        auto response = fetch(path);
        // Must be EXPECT, since ASSERT macros only compile in functions returning void. A wrong
        // status is therefore recorded and the body is still parsed.
        EXPECT_EQ(response.response.statusCode(), 200) << path;
        return platform::foundation::parseJSON(response.body).value();
    }

    // Declared before the session, so it is destroyed after it and outlives the client that talks
    // to it.
    PlatformServer server;
    std::shared_ptr<URLSession> session;
};

TEST_F(WebRuntimeRoutesTest, ManifestSetsPinningAndOtherCookie) {
    auto response = fetch(WebRuntimeApp::kManifestPath);
    ASSERT_EQ(response.response.statusCode(), 200);
    EXPECT_EQ(platform::foundation::parseJSON(response.body).value()["bootstrapModule"]["specifier"], "app/boot");
    std::vector<std::string> cookies;
    // Walks all header fields because Set-Cookie may occur more than once; the two cookies must
    // arrive as separate fields.
    for (const auto& [name, value] : response.response.allHeaderFields()) {
        if (platform::foundation::headerNamesEqual(name, "Set-Cookie")) cookies.push_back(value);
    }
    EXPECT_EQ(cookies.size(), 2u);
    EXPECT_EQ(fetch("/vwr/res/app.css").response.statusCode(), 200);
}

TEST_F(WebRuntimeRoutesTest, BundledMappingCoversDependenciesAndServesEveryBundleMember) {
    // %2F keeps the slash of app/boot inside one path segment. The query is there to show that the
    // route still answers with one attached.
    auto mapping = fetchJSON(std::string(kBundledMapping) + "app%2Fboot?a=1&b=2");
    auto app = WebRuntimeApp::fixture();
    // app/boot reaches everything except the worker bundle.
    for (const auto* specifier : {"app/boot", "app/core", "app/util", "app/lazy", "app/pre",
                                  "@quorvane/label/app.greeting", "@quorvane/resourceUrl/logo"}) {
        EXPECT_TRUE(mapping["index"].contains(specifier)) << specifier;
    }
    EXPECT_FALSE(mapping["index"].contains("app/worker"));
    EXPECT_EQ(mapping["imports"].size(), 4u);
    for (const auto& [bundleURL, members] : mapping["imports"].items()) {
        // The keys are absolute URLs, but fetchJSON wants a path. The percent-encoded form is
        // needed, as a decoded %2F would become a path separator.
        auto bundle = fetchJSON(URL::fromString(bundleURL).value().percentEncodedPath());
        EXPECT_EQ(bundle["modules"].size(), members.size()) << bundleURL;
    }
    auto greeting = fetchJSON(URL::fromString(mapping["index"]["@quorvane/label/app.greeting"].get<std::string>())
                                  .value()
                                  .percentEncodedPath());
    EXPECT_NE(greeting["code"].get<std::string>().find("Hello"), std::string::npos);
}

TEST_F(WebRuntimeRoutesTest, SecondLocaleServesItsOwnLabelsAndUnknownLocaleNone) {
    // The locale is the segment after /l/, and the specifier is encoded whole, so @ becomes %40
    // and / becomes %2F.
    auto french = fetchJSON("/vwr/v58.0/l/fr-fr/mp/%40quorvane%2Flabel%2Fapp.farewell");
    ASSERT_EQ(french["imports"].size(), 1u);
    const auto url = french["imports"].begin().key();
    // Searches for a part only, because the URL starts with the server's own address. The final 1
    // is the label's version.
    EXPECT_NE(url.find("/l/fr-fr/m/%40quorvane%2Flabel%2Fapp.farewell/1"), std::string::npos);
    auto module = fetchJSON(URL::fromString(url).value().percentEncodedPath());
    EXPECT_NE(module["code"].get<std::string>().find("Au revoir"), std::string::npos);
    // An unknown locale is not an error: the status is still 200, with no imports.
    EXPECT_TRUE(fetchJSON("/vwr/v58.0/l/de-de/mp/%40quorvane%2Flabel%2Fapp.farewell")["imports"].empty());
}

TEST_F(WebRuntimeRoutesTest, FailureModesAnswerAsAsked) {
    struct Case {
        WebRuntimeFailure failure;
        int status;
        bool hasBody;
    };
    // Each case pairs a failure with the status it must give and whether a body comes along.
    for (const auto& [failure, status, hasBody] :
         {Case{WebRuntimeFailure::notFoundWithoutBody, 404, false},
          Case{WebRuntimeFailure::serverErrorWithoutBody, 500, false},
          Case{WebRuntimeFailure::serverErrorWithBody, 503, true}, Case{WebRuntimeFailure::redirectLoop, 302, false}}) {
        // Starts from a new fixture each time, so no failure carries over from the case before.
        auto app = WebRuntimeApp::fixture();
        app.failures[WebRuntimeRoute::mapping] = failure;
        serveWebRuntimeApp(server, app);
        auto response = fetch("/vwr/v58.0/l/en_US/mp/app%2Futil");
        EXPECT_EQ(response.response.statusCode(), status);
        EXPECT_EQ(!response.body.empty(), hasBody);
        if (failure == WebRuntimeFailure::redirectLoop) {
            // The Location is the very URL that was asked for, so a client that follows it never
            // gets out.
            EXPECT_EQ(response.response.value("Location"), server.url("/vwr/v58.0/l/en_US/mp/app%2Futil"));
        }
        // The failure was set for the mapping route alone, so the manifest must go on answering.
        EXPECT_EQ(fetch(WebRuntimeApp::kManifestPath).response.statusCode(), 200);
    }
}

TEST_F(WebRuntimeRoutesTest, RefusedSpecifierFailsCombinedButNotSingleMappings) {
    auto app = WebRuntimeApp::fixture();
    app.refusedSpecifiers = {"app/missing"};
    serveWebRuntimeApp(server, app);
    // The bare comma separates two specifiers, and one refused specifier fails the whole request.
    // The next line asks for app/util alone to show that it was not the cause.
    EXPECT_EQ(fetch("/vwr/v58.0/l/en_US/mp/app%2Fmissing,app%2Futil").response.statusCode(), 404);
    EXPECT_EQ(fetch("/vwr/v58.0/l/en_US/mp/app%2Futil").response.statusCode(), 200);
}

TEST_F(WebRuntimeRoutesTest, ServerChangeMovesOneModuleAndRetiresItsOldURL) {
    auto app = WebRuntimeApp::fixture();
    // Both paths are built from the current versions, so they have to be saved before the version
    // changes.
    const auto oldPath = app.modulePath("app/util");
    const auto oldBundle = app.bundlePath("core");
    app.changeModuleVersion("app/util", "2");
    serveWebRuntimeApp(server, app);
    auto mapping = fetchJSON(std::string(kBundledMapping) + "app%2Futil");
    // Even a bundled mapping gives the single module's URL in its index.
    EXPECT_EQ(mapping["index"]["app/util"], server.url(app.modulePath("app/util")));
    EXPECT_EQ(fetchJSON(app.modulePath("app/util"))["version"], "2");
    // Old URLs must stop answering, for the module and for the bundle that holds it, rather than
    // serve the new content.
    EXPECT_EQ(fetch(oldPath).response.statusCode(), 404);
    EXPECT_EQ(fetch(oldBundle).response.statusCode(), 404);
    EXPECT_NE(app.bundlePath("core"), oldBundle);
}

TEST_F(WebRuntimeRoutesTest, RedirectChainsEndAtTheTarget) {
    // The number counts the hops left: 1 leads to 0, and 0 leads to the path behind it. Each hop
    // is fetched by hand so that its Location can be checked.
    auto first = fetch("/vwr/redirect/1/resource/1700000000000/logo.png");
    EXPECT_EQ(first.response.statusCode(), 302);
    EXPECT_EQ(first.response.value("Location"), server.url("/vwr/redirect/0/resource/1700000000000/logo.png"));
    auto last = fetch("/vwr/redirect/0/resource/1700000000000/logo.png");
    EXPECT_EQ(last.response.value("Location"), server.url("/resource/1700000000000/logo.png"));
    auto image = fetch("/resource/1700000000000/logo.png");
    EXPECT_EQ(image.response.statusCode(), 200);
    EXPECT_EQ(image.response.value("Cache-Control"), "max-age=600");
    EXPECT_FALSE(image.body.empty());
}

}  // namespace
}  // namespace testsupport
