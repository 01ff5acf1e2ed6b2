// The boot manager made with its running-system parts against the local platform server: the local
// HTTPS server serving static resources through the binary cache (token, certificate, resume on a new
// port), the binary cache pass-throughs, and the module plugin answering a real worker from the cache.
#include "Corvessa/Module/ModuleManagementPlugin.h"
#include "Corvessa/Tests/BootstrapManagerTestSupport.h"
#include "Platform/Foundation/ApplicationNotifications.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "TestSupport/TestImages.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvessa {
namespace {

using platform::foundation::NotificationCenter;
using platform::foundation::Result;
using namespace std::chrono_literals;

// The same path is asked of the platform server and of the local server, so the number of platform
// requests recorded for it tells whether an answer came from the cache.
const std::string kLogoPath = "/resource/1700000000000/logo.png";

// A default-made value stands for no HTTP answer at all: `connected` is false and `status` 0, so a
// failed connection can't be taken for a refusal such as 403.
struct LocalAnswer {
    bool connected = false;
    int status = 0;
    std::string body;
    std::string contentType;
};

// GET `target` from https://localhost:<port>, trusting only `certificatePEM`.
LocalAnswer getFromLocalServer(int port, const std::string& target, const std::string& userAgent,
                               const std::string& certificatePEM) {
    httplib::SSLClient client("localhost", port);
    X509_STORE* store = X509_STORE_new();
    // The BIO reads the caller's bytes in place without copying them, so `certificatePEM` has to
    // stay alive until BIO_free below.
    BIO* bio = BIO_new_mem_buf(certificatePEM.data(), static_cast<int>(certificatePEM.size()));
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    // The store takes its own reference to the certificate, which is why this function still frees
    // the one it got from the PEM reader.
    X509_STORE_add_cert(store, certificate);
    X509_free(certificate);
    BIO_free(bio);
    // The client takes over the store here, so there is no X509_STORE_free in this function;
    // adding one would free it twice.
    client.set_ca_cert_store(store);
    // Verification covers the host name too, so a connection succeeds only with a certificate that
    // is valid for localhost.
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5s);
    auto result = client.Get(target.c_str(), httplib::Headers{{"User-Agent", userAgent}});
    if (!result) return {};
    return {true, result->status, result->body, result->get_header_value("Content-Type")};
}

class BootstrapManagerPartsTests : public ::testing::Test {
protected:
    // A first manager downloads and promotes the application, so the managers the tests make later
    // from the same host start with a production copy. The host has to exist before makeManager(),
    // which passes it on. If the download fails, the ASSERT ends SetUp and gtest skips the test
    // body.
    void SetUp() override {
        server.start();
        testsupport::serveWebRuntimeApp(server, app);
        server.on("GET", kLogoPath, [](const testsupport::RecordedRequest&) {
            return testsupport::ServerResponse::text(testsupport::kTwoByThreePNG, 200, "image/png");
        });
        host = std::make_shared<testing::NetworkTestHostApp>(server.certificateAuthorityPEM());
        auto downloader = makeManager();
        ASSERT_TRUE(testing::downloadApp(*downloader).isSuccess());
        downloader->promoteCachesIfReady();
    }
    void TearDown() override { ConsoleCapture::destroyDebugConsoleLoggers(); }

    // A manager with the running system's parts; the proxy is wanted from API v59 on.
    std::shared_ptr<BootstrapManager> makeManager(ServerAPIVersion version = ServerAPIVersion::v58) {
        // The version decides the last argument as well: v59 passes true, the default v58 passes
        // false.
        return BootstrapManager::make(host, session,
                                      testing::serverConfiguration(server, version, version == ServerAPIVersion::v59));
    }

    std::size_t platformRequests(const std::string& path) const { return server.requests(path).size(); }

    // Members are destroyed in reverse order, so the data root outlives the server, host and
    // session declared below it.
    testing::TemporaryDataRoot root;
    testsupport::PlatformServer server;
    testsupport::WebRuntimeApp app = testsupport::WorkerFixture::load().app();
    std::shared_ptr<testing::NetworkTestHostApp> host;
    std::shared_ptr<outside::observability::InMemoryInstrumentedSession> session =
        outside::observability::InMemoryInstrumentedSession::make();
};

// Asking for the page starts the local server. The test then sends it five requests, takes the
// application through inactive and active again, and repeats the logo request with the token and
// certificate it saved before the pause.
TEST_F(BootstrapManagerPartsTests, TheLocalServerServesStaticResourcesThroughTheBinaryCacheAndMovesAtResume) {
    auto manager = makeManager(ServerAPIVersion::v59);
    const auto& local = manager->localServer();
    EXPECT_FALSE(local->isRunning());
    auto page = testing::webViewHTML(*manager);
    ASSERT_TRUE(page.isSuccess()) << testing::outcome(page);
    ASSERT_TRUE(local->isRunning());
    // The page learns the port from this script variable, so its text has to match the port the
    // server is really listening on.
    EXPECT_NE(page.value().find("window.localhostProxyPort = " + std::to_string(local->port())), std::string::npos);

    const auto token = local->permissionUserAgentValue();
    const auto certificate = local->certificatePEM();
    // The token is put in the middle of a longer user agent, so the 200 answers below show that it
    // is recognised inside the value and need not be the whole of it.
    const auto agent = "Mozilla/5.0 AppleWebKit/605.1.15" + token + "Mobile";
    struct Case {
        std::string name, target, userAgent;
        int status;
    };
    // The order matters. The first request fetches the logo from the platform and the second finds
    // it cached. The third is refused with 403 although the logo is cached by then, so the cache
    // does not get round the token check. The last two carry the token and still get 404.
    const Case cases[] = {
        {"with the token", kLogoPath, agent, 200},
        {"again, from the cache", kLogoPath, agent, 200},
        {"without the token", kLogoPath, "Mozilla/5.0 AppleWebKit/605.1.15", 403},
        {"not a static resource", "/vwr/res/fixture.js", agent, 404},
        {"not on the platform", "/resource/1700000000000/absent.png", agent, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = getFromLocalServer(local->port(), c.target, c.userAgent, certificate);
        ASSERT_TRUE(answer.connected);
        EXPECT_EQ(answer.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(answer.body, testsupport::kTwoByThreePNG);
            EXPECT_EQ(answer.contentType, "image/png");
        }
    }
    // Fetched once, and cached under the platform URL the worker's cache-aware adapter also uses.
    EXPECT_EQ(platformRequests(kLogoPath), 1u);
    // The logo is the one entry, so the targets answered with 404 left nothing in the cache.
    EXPECT_EQ(manager->cachedBinaryDataURLs(), std::vector<platform::foundation::URL>{testing::url(server.url(kLogoPath))});

    std::vector<int> announced;
    auto& center = NotificationCenter::defaultCenter();
    // The lambda holds a reference to the local `announced`, and the default center outlives this
    // test, so the observer has to be removed before the function ends.
    auto observer = center.addObserver(BootstrapManager::kLocalProxyPortDidChange, [&announced](const auto& note) {
        announced.push_back(note.userInfo[BootstrapManager::kLocalProxyPortKey].template get<int>());
    });
    center.post(platform::foundation::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(local->isRunning());
    center.post(platform::foundation::kApplicationDidBecomeActiveNotification);
    center.removeObserver(observer);
    // The vector is read straight after the posts, without waiting, so the server must have
    // restarted and announced itself while the notification was being delivered. It holds exactly
    // one port, the one now in use; whether that differs from the earlier port is not checked.
    ASSERT_EQ(announced, std::vector<int>{local->port()});
    // Token and certificate survive the restart. A client that kept the old ones needs nothing but
    // the new port, as the next request shows.
    EXPECT_EQ(local->permissionUserAgentValue(), token);
    EXPECT_EQ(local->certificatePEM(), certificate);
    auto afterResume = getFromLocalServer(announced.front(), kLogoPath, agent, certificate);
    EXPECT_EQ(afterResume.status, 200);
    EXPECT_EQ(platformRequests(kLogoPath), 1u);
    // There is no wait here: the callback has to run before webViewHTML returns, or the optional
    // is still empty at the assertion. Even then the page must name the port announced after the
    // resume, not the one it was first made with.
    std::optional<Result<std::string>> cachedPage;
    manager->webViewHTML([&cachedPage](auto result) { cachedPage = std::move(result); });
    ASSERT_TRUE(cachedPage && cachedPage->isSuccess());
    EXPECT_NE(cachedPage->value().find("window.localhostProxyPort = " + std::to_string(announced.front())),
              std::string::npos);
}

TEST_F(BootstrapManagerPartsTests, TheBinaryCachePassThroughsReachTheBinaryDataManager) {
    auto manager = makeManager();
    const auto& binaries = *manager->binaryDataManager();
    auto at = [this](const std::string& path) { return testing::url(server.url(path)); };
    const auto expired = platform::foundation::Date::fromSecondsSince1970(1);
    const auto fresh = platform::foundation::Clock::system().now().addingSeconds(3600);
    // This raw entry has neither a URL as its key nor a record as its value. It is counted, which
    // makes 1 + 3 = 4 below, but left out of the URL list, which has three.
    binaries.cache()->setValue("not a record", "not a URL");
    manager->binaryDataManager()->cacheBinaryData(BinaryData(platform::foundation::Data{'a'}, "image/png", fresh, false),
                                                  at("/img/a.png"));
    manager->binaryDataManager()->cacheBinaryData(BinaryData(platform::foundation::Data{'b'}, "image/png", expired, false),
                                                  at("/img/b.png"));
    manager->binaryDataManager()->cacheBinaryData(BinaryData(platform::foundation::Data{'c'}, "image/png", fresh, false),
                                                  at("/img/c.png"));
    EXPECT_EQ(manager->cachedBinaryDataCount(), 4);
    auto urls = manager->cachedBinaryDataURLs();
    // Sorting makes the comparison independent of the order in which the cache lists its entries.
    std::sort(urls.begin(), urls.end(), [](const auto& l, const auto& r) { return l.absoluteString() < r.absoluteString(); });
    EXPECT_EQ(urls, (std::vector<platform::foundation::URL>{at("/img/a.png"), at("/img/b.png"), at("/img/c.png")}));

    struct Case {
        std::string path;
        bool success, fromCache;
    };
    // The three outcomes in turn: a.png is answered from the cache, the logo is fetched from the
    // platform, and a path the platform does not serve fails. `fromCache` means nothing for the
    // failure and is not compared.
    const Case cases[] = {{"/img/a.png", true, true}, {kLogoPath, true, false}, {"/img/absent.png", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::promise<Result<BinaryDataWithCacheStatus>> promise;
        auto future = promise.get_future();
        manager->binaryDataWithCacheStatus(at(c.path), [&promise](auto result) { promise.set_value(std::move(result)); });
        auto result = testing::awaitOnMain(std::move(future));
        ASSERT_EQ(result.isSuccess(), c.success);
        if (c.success) {
            EXPECT_EQ(result.value().fromCache, c.fromCache);
        }
    }

    // The expired b.png goes here, then a.png, then c.png and the logo. The one entry left is the
    // raw one, which neither expiry nor deletion by URL removes; deleteAllBinaryData clears it
    // too.
    manager->deleteExpiredBinaryData();
    EXPECT_FALSE(binaries.cachedBinaryData(at("/img/b.png")));
    EXPECT_TRUE(manager->deleteBinaryData(at("/img/a.png")));
    // The second call returns false because the entry is already gone: the result tells whether
    // there was something to delete.
    EXPECT_FALSE(manager->deleteBinaryData(at("/img/a.png")));
    manager->deleteBinaryData(std::vector<platform::foundation::URL>{at("/img/c.png"), at(kLogoPath)});
    EXPECT_EQ(manager->cachedBinaryDataCount(), 1);
    manager->deleteAllBinaryData();
    EXPECT_EQ(manager->cachedBinaryDataCount(), 0);
    EXPECT_TRUE(manager->cachedBinaryDataURLs().empty());
}

// Runs `script` (which sets globalThis.__probe later) in the worker, then waits for __probe.
std::string probeWorker(WorkerContext& context, const std::string& script) {
    context.queue()->sync([&context, &script] { EXPECT_TRUE(context.evaluate(script, std::nullopt).isSuccess()); });
    // "undefined" is what String() gives until the script sets __probe, so it doubles as the sign
    // to keep polling. The limit is 2000 rounds of 5 ms, about 10 seconds; after that "undefined"
    // is returned and matches no expected outcome. The sleep is outside the worker's queue,
    // leaving the queue free to settle the promise.
    std::string probe = "undefined";
    for (int i = 0; i < 2000 && probe == "undefined"; ++i) {
        std::this_thread::sleep_for(5ms);
        probe = context.queue()->sync([&context] {
            auto value = context.evaluate("String(globalThis.__probe)", std::nullopt);
            // A failed evaluation gives a text other than "undefined", which ends the loop at once
            // instead of using up the whole wait.
            return value.isSuccess() && value.value() ? value.value()->toString() : std::string("no value");
        });
    }
    return probe;
}

TEST_F(BootstrapManagerPartsTests, TheModulePluginServesARealWorkerFromTheCacheWithThePlatformServerStopped) {
    auto manager = makeManager();
    // The module plugin is expected last in the list. With another plugin there the cast gives
    // null and the next line stops the test.
    auto modulePlugin = std::dynamic_pointer_cast<ModuleManagementPlugin>(manager->plugins().back());
    ASSERT_TRUE(modulePlugin);
    // Stopped before the workers boot, so whatever they load must come from the copy promoted in
    // SetUp.
    server.stop();

    ASSERT_FALSE(testing::bootstrapWorkers(*manager));
    auto environment = manager->workerEnvironment("worker");
    // The context may be bound only after bootstrapWorkers has returned, so it is polled for up to
    // about 10 seconds.
    for (int i = 0; i < 2000 && !environment->boundContext(); ++i) std::this_thread::sleep_for(5ms);
    auto context = environment->boundContext();
    ASSERT_TRUE(context);
    auto activities = session->activities();
    auto recorded = [&activities](const std::string& name) {
        return std::any_of(activities.begin(), activities.end(), [&](const auto& a) { return a.name == name; });
    };
    EXPECT_TRUE(recorded("ModuleURLLoad"));
    EXPECT_TRUE(recorded("ModuleLoad"));

    struct Case {
        std::string specifier, outcome;
    };
    const Case cases[] = {
        {"@quorvane/label/app", "loaded"},
        {"c/absent", "failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.specifier);
        // __probe is reset first, since both cases run in the same worker; otherwise the second
        // would read the "loaded" left by the first. A rejection adds its error text after
        // "failed: ", hence the prefix comparison below.
        auto probe = probeWorker(*context, "globalThis.__probe = undefined; define.requireModule('" + c.specifier +
                                               "').then(function () { globalThis.__probe = 'loaded'; },"
                                               " function (e) { globalThis.__probe = 'failed: ' + e; });");
        EXPECT_TRUE(probe.starts_with(c.outcome)) << probe;
    }

    // A plugin whose manager is gone answers every call with its error.
    std::weak_ptr<BootstrapManager> weakManager = manager;
    std::weak_ptr<ModuleManager> weakModules = manager->moduleManager();
    // The test lets go of its own context and environment before the manager. The manager must
    // then expire at once, which shows that the plugin, still held here, does not keep it alive.
    context.reset();
    environment.reset();
    manager.reset();
    EXPECT_TRUE(weakManager.expired());
    // Work the worker started, already answered, may hold the module manager a moment longer.
    for (int i = 0; i < 2000 && !weakModules.expired(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(weakModules.expired());
    // The error callback has to run inside getModuleURL, as nothing waits for it; an optional left
    // empty would not equal the expected text.
    std::optional<std::string> error;
    modulePlugin->getModuleURL("c/recordWorker", [](const std::string&) {}, [&error](const std::string& text) { error = text; });
    EXPECT_EQ(error, ModuleManagementPlugin::kManagerUnavailable);
}

}  // namespace
}  // namespace corvessa
