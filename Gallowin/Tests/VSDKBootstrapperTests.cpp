// The runtime bootstrapper over a scripted boot manager on the hand-driven main queue: the test answers
// each download, worker boot and page request itself, then drains the main queue.
#include "Corvessa/Bootstrap/BootstrapError.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Setup/NetworkAdapterBacking.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace gallowin {
namespace {

using corvessa::BootstrapError;
using platform::dispatch::MainQueue;
using platform::foundation::ErrorPtr;
using platform::foundation::GenericError;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;

// Keeps every request of the bootstrapper until the test answers it.
class ScriptedBootstrap : public BootstrapProtocol {
public:
    // The context is dropped here; the one given to the worker boot is kept instead, for the
    // context test.
    void downloadApp(Context, corvessa::BootstrapManager::DownloadCompletion completion) override {
        downloads.push_back(std::move(completion));
    }
    // Builds one environment on first use and returns it on later calls, so a test can compare its
    // draft queue proxy with the one the bootstrapper holds. Assigning a new ScriptedBootstrap
    // clears it, and the next call builds another.
    std::shared_ptr<corvessa::WorkerEnvironment> workerEnvironment(const std::string& name) override {
        names.push_back(name);
        if (!environment) {
            environment = corvessa::WorkerEnvironment::make(*URL::fromString("https://org.example.test/"), {}, {}, {},
                                                            corvessa::WorkerEnvironmentState::startingState(),
                                                            nullptr, nullptr, false);
        }
        return environment;
    }
    void clearBootstrapData() override {}
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins() override { return {}; }
    // The contexts are stored apart from the completions and stay after an answer, so
    // workerContexts.front() is the context of the first boot, not of the oldest unanswered one.
    void bootstrapWorkerEnvironments(Context context, corvessa::BootstrapManager::ErrorCompletion completion) override {
        workerContexts.push_back(context);
        workerBoots.push_back(std::move(completion));
    }
    void webViewHTML(corvessa::BootstrapManager::PageCompletion completion) override {
        pages.push_back(std::move(completion));
    }
    void setAlternateLocale(std::optional<corvessa::Locale>, std::shared_ptr<platform::web::WebView>,
                            corvessa::BootstrapManager::ErrorCompletion) override {}
    std::shared_ptr<const corvessa::DebugConsoleView> debugConsoleView(
        std::optional<std::vector<corvessa::DebugConsoleAction>>) override {
        return nullptr;
    }

    // Answers the oldest request of `list`.
    template <class Completion, class Value>
    static void answer(std::vector<Completion>& list, Value value) {
        // A failed ASSERT leaves this helper but not the test that called it, so the test runs on
        // after an answer to an empty list.
        ASSERT_FALSE(list.empty());
        // The completion is moved out and its slot erased before it runs, because it may append a
        // new request to the same list. Calling it in place could leave it inside storage that the
        // append has just reallocated.
        auto completion = std::move(list.front());
        list.erase(list.begin());
        completion(std::move(value));
    }

    std::vector<corvessa::BootstrapManager::DownloadCompletion> downloads;
    std::vector<corvessa::BootstrapManager::ErrorCompletion> workerBoots;
    std::vector<Context> workerContexts;
    std::vector<corvessa::BootstrapManager::PageCompletion> pages;
    std::vector<std::string> names;
    std::shared_ptr<corvessa::WorkerEnvironment> environment;
};

// The base URL tells the two kinds of page apart: the app's page carries the instance URL, an
// error page has nullopt. The defaulted comparison lets whole load histories be compared as
// vectors.
struct LoadedPage {
    std::string html;
    std::optional<URL> baseURL;
    bool operator==(const LoadedPage&) const = default;
};

class RecordingWebView : public RuntimeWebView {
public:
    void loadHTMLString(const std::string& html, const std::optional<URL>& baseURL) override {
        loads.push_back({html, baseURL});
    }
    std::vector<LoadedPage> loads;
};

// Does nothing beyond holding its delegate. sendRequest drops its completion, so a test that
// waited for a response through this app would get none.
class StubApp : public GallowinAppProtocol {
public:
    std::vector<corvessa::WorkerPlugin> workerPlugins() const override { return {}; }
    void invalidateModule(const std::string&) override {}
    bool isNetworkAvailable() const override { return true; }
    std::shared_ptr<corvessa::KeyValueStore> cache(const std::string&) override { return nullptr; }
    void sendRequest(const platform::foundation::URLRequest&,
                     std::shared_ptr<const outside::observability::InstrumentationContext>, SendCompletion) override {}
    void logMessage(const std::string&, corvessa::LogLevel) override {}
    void onIdle(double) override {}
    // The delegate is held weakly, so this returns null once the bootstrapper is gone, and the
    // stub does not extend the bootstrapper's life.
    std::shared_ptr<GallowinAppDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<GallowinAppDelegate>& delegate) override { delegate_ = delegate; }
    std::shared_ptr<VSDKOnIdleProvider> onIdleProvider() const override { return nullptr; }
    void setOnIdleProvider(const std::weak_ptr<VSDKOnIdleProvider>&) override {}

private:
    std::weak_ptr<GallowinAppDelegate> delegate_;
};

// The instance URL is the one part that varies; the user and organisation ids and the token are
// fixed.
std::shared_ptr<outside::quorvanesdk::QVUserAccount> userAt(const std::string& instance) {
    outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
    endpoints.instanceUrl = URL::fromString(instance);
    auto credentials = std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, "token");
    return std::make_shared<outside::quorvanesdk::QVUserAccount>("005A", "00DA", credentials);
}

class VSDKBootstrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The logger is fetched by name and shared between tests, so lines from an earlier test
        // would otherwise satisfy logged().
        logger->clear();
        bootstrapper = make(userAt("https://org.example.test/"));
        ASSERT_TRUE(bootstrapper);
    }
    // Requests left unanswered are running boots, which keep the bootstrapper alive: they fail here.
    void TearDown() override {
        MainQueue::drain();
        const auto over = makeError(GenericError("test over"));
        // Failing one request can start another: a failed cache boot, for example, still asks for
        // a background download. The loop therefore answers and drains in turn until the three
        // lists are empty together.
        while (!manager->downloads.empty() || !manager->workerBoots.empty() || !manager->pages.empty()) {
            if (!manager->downloads.empty()) ScriptedBootstrap::answer(manager->downloads, Result<bool>::failure(over));
            if (!manager->workerBoots.empty()) ScriptedBootstrap::answer(manager->workerBoots, over);
            if (!manager->pages.empty()) ScriptedBootstrap::answer(manager->pages, Result<std::string>::failure(over));
            MainQueue::drain();
        }
    }

    std::shared_ptr<VSDKBootstrapper> make(std::shared_ptr<outside::quorvanesdk::QVUserAccount> user) {
        // The provider captures a copy of the pointer rather than the fixture, so it stays valid
        // even if the bootstrapper outlives the fixture's members.
        auto view = webView;
        return VSDKBootstrapper::make(std::move(user), store, manager, app, session, nullptr, [view] { return view; });
    }

    // Boots and records the error each completion receives ("ok" for none) under `name`.
    void boot(bool fromCache, const std::string& name, VSDKBootstrapper::Context context = nullptr) {
        // Results are appended when the completion runs, so their order is the order of the
        // answers. The closure uses the fixture, which is why TearDown finishes open boots while
        // results still exists.
        bootstrapper->bootstrap(fromCache, std::move(context),
                                [this, name](ErrorPtr error) { results.push_back(name + ":" + describe(error)); });
    }
    static std::string describe(const ErrorPtr& error) { return error ? error->description() : "ok"; }

    // Matches the complete message, prefix and punctuation included, so rewording a log line in
    // the bootstrapper fails the tests that look for it.
    bool logged(const std::string& line) const {
        auto entries = logger->entries();
        return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.message == line; });
    }
    std::size_t loggedCount(const std::string& line) const {
        auto entries = logger->entries();
        return std::count_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.message == line; });
    }

    const std::shared_ptr<outside::quorvanesdk::QVSDKLogger> logger = outside::quorvanesdk::QVSDKLogger::shared("VSDKLogger");
    const std::shared_ptr<ScriptedBootstrap> manager = std::make_shared<ScriptedBootstrap>();
    const std::shared_ptr<StubApp> app = std::make_shared<StubApp>();
    const std::shared_ptr<outside::observability::InMemoryInstrumentedSession> session =
        outside::observability::InMemoryInstrumentedSession::make();
    const std::shared_ptr<RecordingWebView> webView = std::make_shared<RecordingWebView>();
    // GoogleTest builds a new fixture for each test, and the store lives in memory, so no records
    // pass from one test to the next.
    const std::shared_ptr<dastrel::SQLiteStore> store = dastrel::SQLiteStore::open(dastrel::SQLiteStore::Options(
        dastrel::SQLiteConnection::Storage::memory(),
        dastrel::SQLiteStore::EncryptionOption::key([](auto) { return platform::foundation::Data(32, '\x07'); })));
    // Equal to the instance URL of the user made in SetUp; the tests expect it as the base URL of
    // the app's page.
    const URL instance = *URL::fromString("https://org.example.test/");
    std::shared_ptr<VSDKBootstrapper> bootstrapper;
    std::vector<std::string> results;
};

// This error is treated apart from the other cache boot failures tested here: it turns the boot
// into a download instead of reaching the completion.
const ErrorPtr kManifestMissing = makeError(BootstrapError::manifestMissing());

// Follows a cache boot from start to end: the worker boot succeeds, the completion is answered
// through the main queue, then a page request and a background download are both open. The page
// may be answered first, as here, because it does not wait for the download.
TEST_F(VSDKBootstrapperTest, CacheHitAnswersThenLoadsThePageAndDownloadsInTheBackground) {
    boot(true, "cache");
    ASSERT_EQ(manager->workerBoots.size(), 1u);
    ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
    EXPECT_TRUE(results.empty()) << "answered on the main queue";
    MainQueue::drain();
    EXPECT_EQ(results, (std::vector<std::string>{"cache:ok"}));
    EXPECT_EQ(manager->downloads.size(), 1u) << "the background download";
    // By now the bootstrapper has handed its draft queue plugin the proxy of the environment that
    // was requested under the name "worker".
    EXPECT_EQ(bootstrapper->draftQueuePlugin()->draftQueue(), manager->environment->draftQueueProxy());
    EXPECT_EQ(manager->names.front(), "worker");

    ScriptedBootstrap::answer(manager->pages, Result<std::string>::success("<p>app</p>"));
    MainQueue::drain();
    EXPECT_EQ(webView->loads, (std::vector<LoadedPage>{{"<p>app</p>", instance}}));
    EXPECT_TRUE(bootstrapper->isVWRBootstrapped());
    // The first load used up the pending page, so this call finds nothing to show and the count
    // stays at one.
    bootstrapper->loadCachedHTML();
    MainQueue::drain();
    EXPECT_EQ(webView->loads.size(), 1u) << "a pending page is loaded once";

    // The value true means the app changed, which selects the log line below. No drain is needed:
    // the line is written within the answer itself.
    ScriptedBootstrap::answer(manager->downloads, Result<bool>::success(true));
    EXPECT_TRUE(logged("[Gallowin] App changed and new version downloaded in background."));
}

// The caller's completion stays open across both worker boots. The first ends with the missing
// manifest and starts a download; the second follows that download and yields the single
// "cache:ok".
TEST_F(VSDKBootstrapperTest, MissingManifestSwitchesToADownloadInTheSameCall) {
    boot(true, "cache");
    ScriptedBootstrap::answer(manager->workerBoots, kManifestMissing);
    MainQueue::drain();
    ASSERT_EQ(manager->downloads.size(), 1u);
    // Even false, meaning no change, is followed by a worker boot, because the caller is still
    // waiting for a running worker.
    ScriptedBootstrap::answer(manager->downloads, Result<bool>::success(false));
    ASSERT_EQ(manager->workerBoots.size(), 1u) << "the boot after the download";
    ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
    MainQueue::drain();
    EXPECT_EQ(results, (std::vector<std::string>{"cache:ok"}));
    EXPECT_TRUE(manager->downloads.empty()) << "no background download after a download";
    EXPECT_TRUE(logged("[Gallowin] Bootman downloaded app"));
    EXPECT_TRUE(logged("[Gallowin] Bootman finished with error: nil"));
}

TEST_F(VSDKBootstrapperTest, OverlappingDownloadsShareOneDownloadAndOneOutcome) {
    struct Case {
        std::string name;
        // Each script answers one download and at most one worker boot. If the three callers did
        // not share them, requests would remain and the final emptiness check would fail.
        std::function<void(ScriptedBootstrap&)> script;
        std::string outcome;
        // Pages are not shared: each of the three successful callers asks for its own, hence 3,
        // while a failure at either step asks for none.
        std::size_t pages;
    };
    const Case cases[] = {
        {"success",
         [](ScriptedBootstrap& m) {
             ScriptedBootstrap::answer(m.downloads, Result<bool>::success(true));
             ScriptedBootstrap::answer(m.workerBoots, ErrorPtr());
         },
         "ok", 3},
        {"download fails",
         [](ScriptedBootstrap& m) {
             ScriptedBootstrap::answer(m.downloads,
                                       Result<bool>::failure(makeError(BootstrapError::failedManifestDownload())));
         },
         BootstrapError::failedManifestDownload().description(), 0},
        {"worker boot fails",
         [](ScriptedBootstrap& m) {
             ScriptedBootstrap::answer(m.downloads, Result<bool>::success(true));
             ScriptedBootstrap::answer(m.workerBoots, makeError(GenericError("worker died")));
         },
         "worker died", 0},
    };
    for (const auto& c : cases) {

        *manager = ScriptedBootstrap();
        // The manager is reset by assigning into the same object, since the bootstrapper keeps its
        // pointer to it. The results must be cleared as well, or the earlier case's answers would
        // stand in front of this one's.
        results.clear();
        // The three calls are made before anything is answered, so b and c arrive while a's
        // download is still running and join it.
        for (const auto* name : {"a", "b", "c"}) boot(false, name);
        ASSERT_EQ(manager->downloads.size(), 1u) << c.name;
        c.script(*manager);
        MainQueue::drain();
        EXPECT_EQ(results, (std::vector<std::string>{"a:" + c.outcome, "b:" + c.outcome, "c:" + c.outcome})) << c.name;
        EXPECT_EQ(manager->pages.size(), c.pages) << c.name;
        EXPECT_TRUE(manager->workerBoots.empty() && manager->downloads.empty()) << c.name;
    }
}

TEST_F(VSDKBootstrapperTest, ACompletionStartingADownloadStartsAFreshOne) {
    // The nested boot runs inside the completion of a download that has just failed. That download
    // must already count as finished by then; if the new call joined it, no further request would
    // appear and the list would be empty.
    bootstrapper->bootstrap(false, nullptr, [this](ErrorPtr) { boot(false, "again"); });
    ScriptedBootstrap::answer(manager->downloads, Result<bool>::failure(makeError(BootstrapError::failedAppUpdate())));
    MainQueue::drain();
    EXPECT_EQ(manager->downloads.size(), 1u);
}

// Two kinds of sharing are checked. Cache boots that overlap wait for one worker boot, while a
// background download is shared over a longer time: it blocks another one until it ends, even when
// later boots have their own worker boot.
TEST_F(VSDKBootstrapperTest, CacheBootsShareOneWorkerBootAndOneBackgroundDownload) {
    boot(true, "first");
    boot(true, "second");
    EXPECT_EQ(manager->workerBoots.size(), 1u) << "overlapping cache boots are coalesced";
    ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
    MainQueue::drain();
    EXPECT_EQ(results, (std::vector<std::string>{"first:ok", "second:ok"}));

    // The earlier worker boot has finished, so this call gets a new one. Its background download
    // is skipped because the first is unanswered, which leaves the count at one.
    boot(true, "third");  // while the background download runs
    ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
    MainQueue::drain();
    EXPECT_EQ(manager->downloads.size(), 1u);
    EXPECT_TRUE(logged("[Gallowin] downloadInBackground returned with no-op as already downloading in progress"));
    // A failed background download still counts as ended, so the fourth boot below can start
    // another.
    ScriptedBootstrap::answer(manager->downloads, Result<bool>::failure(makeError(BootstrapError::failedAppUpdate())));
    EXPECT_TRUE(logged("[Gallowin] downloadInBackground returned. No App changes detected."));

    boot(true, "fourth");
    ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
    MainQueue::drain();
    EXPECT_EQ(manager->downloads.size(), 1u) << "a new background download after the last one ended";
}

// Unlike a missing manifest, these errors go to the caller unchanged, whether they are a
// BootstrapError or a generic error. The background download is started all the same, but no page
// is requested.
TEST_F(VSDKBootstrapperTest, ACacheBootFailureOfAnyTypeReachesTheCompletionAndStillDownloadsInTheBackground) {
    const ErrorPtr errors[] = {makeError(BootstrapError::resourceMissing("app.js")),
                               makeError(GenericError("TypeError: late"))};
    for (const auto& error : errors) {
        *manager = ScriptedBootstrap();
        results.clear();
        boot(true, "cache");
        ScriptedBootstrap::answer(manager->workerBoots, error);
        MainQueue::drain();
        EXPECT_EQ(results, (std::vector<std::string>{"cache:" + error->description()}));
        EXPECT_EQ(manager->downloads.size(), 1u) << error->description();
        EXPECT_TRUE(manager->pages.empty()) << "no page over a failed worker";
        EXPECT_TRUE(logged("[Gallowin] bootstrapWorkerEnvironments failed with " + error->description() + "!"));
        // The bootstrapper is kept for the next error, so its background download has to end here.
        // Left running, it would make the next pass skip its own download, and the count of one
        // would fail.
        ScriptedBootstrap::answer(manager->downloads, Result<bool>::success(false));
    }
}

// The boot itself succeeds and the failure comes later, while the page is generated. The error
// text is then shown as HTML, so its special characters are escaped: < becomes &lt;, the
// apostrophe &#39; and the final & becomes &amp;. Such a page does not count as bootstrapped.
TEST_F(VSDKBootstrapperTest, ThePageFailureShowsAnEscapedErrorPageWithoutBaseURL) {
    boot(false, "download");
    ScriptedBootstrap::answer(manager->downloads, Result<bool>::success(true));
    ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
    MainQueue::drain();
    ScriptedBootstrap::answer(manager->pages,
                              Result<std::string>::failure(makeError(GenericError("<img src=x onerror='go()'>&"))));
    MainQueue::drain();
    EXPECT_EQ(webView->loads,
              (std::vector<LoadedPage>{
                  {"<html><body><h1>&lt;img src=x onerror=&#39;go()&#39;&gt;&amp;</h1></body></html>", std::nullopt}}));
    EXPECT_FALSE(bootstrapper->isVWRBootstrapped());
}

TEST_F(VSDKBootstrapperTest, BootLoadsThePendingPageOrReDownloadsAfterAnInvalidation) {
    int calls = 0;
    // With no pending page, no page loaded before and no invalidation, boot() starts nothing and
    // leaves its completion uncalled; calls is still zero at the end of the test.
    bootstrapper->boot([&](ErrorPtr) { ++calls; });
    MainQueue::drain();
    EXPECT_TRUE(manager->downloads.empty() && manager->workerBoots.empty() && webView->loads.empty());

    struct Case {
        std::string name;
        // A null error marks the successful case and makes the loop answer the worker boot as
        // well.
        ErrorPtr downloadError;
        std::string outcome;
        std::vector<LoadedPage> loads;
    };
    const Case cases[] = {
        {"success", nullptr, "ok", {}},
        {"failure", makeError(GenericError("<b>offline</b>")), "<b>offline</b>",
         {{"<html><body><h1>&lt;b&gt;offline&lt;/b&gt;</h1></body></html>", std::nullopt}}},
    };
    for (const auto& c : cases) {
        webView->loads.clear();
        results.clear();
        bootstrapper->setModulesInvalidated(true);
        bootstrapper->boot([&](ErrorPtr error) { results.push_back(describe(error)); });
        // The flag is cleared when the download starts, not when it succeeds, so it is already
        // false here and stays false if the download fails.
        EXPECT_FALSE(bootstrapper->modulesInvalidated()) << c.name;
        ASSERT_EQ(manager->downloads.size(), 1u) << c.name;
        if (c.downloadError) {
            ScriptedBootstrap::answer(manager->downloads, Result<bool>::failure(c.downloadError));
        } else {
            ScriptedBootstrap::answer(manager->downloads, Result<bool>::success(true));
            ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
        }
        MainQueue::drain();
        EXPECT_EQ(results, (std::vector<std::string>{c.outcome})) << c.name;
        EXPECT_EQ(webView->loads, c.loads) << c.name;
        // Drops the page request left open by the successful case, so that it does not carry over
        // into the next one.
        manager->pages.clear();
    }
    EXPECT_EQ(calls, 0);
    // The line appears once over the three boots of this test.
    EXPECT_EQ(loggedCount("[Gallowin] Runtime loaded on WebView"), 1u);
}

TEST_F(VSDKBootstrapperTest, BootAfterThePageWasLoadedGeneratesItAgainForTheCurrentWebView) {
    boot(true, "cache");
    ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
    MainQueue::drain();
    ScriptedBootstrap::answer(manager->pages, Result<std::string>::success("<p>app</p>"));
    MainQueue::drain();
    ASSERT_EQ(webView->loads.size(), 1u);

    // A second view, so its loads can be told from those of the view that already shows the page.
    auto containerView = std::make_shared<RecordingWebView>();
    bootstrapper->setWebView(containerView);
    int calls = 0;
    bootstrapper->boot([&](ErrorPtr) { ++calls; });
    // The page is requested within boot() itself, so it can be answered without a drain; the load
    // that follows does need one.
    ScriptedBootstrap::answer(manager->pages, Result<std::string>::success("<p>app again</p>"));
    MainQueue::drain();
    EXPECT_EQ(containerView->loads, (std::vector<LoadedPage>{{"<p>app again</p>", instance}}));
    EXPECT_EQ(webView->loads.size(), 1u);
    EXPECT_EQ(calls, 0) << "the page reports its own readiness";

    // A second boot over the view that has the page loads nothing: a new load would end what the page
    // was asked meanwhile (a route in flight).
    bootstrapper->boot([&](ErrorPtr) { ++calls; });
    MainQueue::drain();
    EXPECT_TRUE(manager->pages.empty()) << "no page generated again";
    EXPECT_EQ(containerView->loads.size(), 1u);
    EXPECT_EQ(calls, 0);
}

// With a null context the bootstrapper opens an activity of its own and passes that activity's
// context to the worker boot. The activity stays open until the worker boot has been answered and
// the main queue drained.
TEST_F(VSDKBootstrapperTest, ABootWithoutContextRunsUnderARootActivityAndKeepsItsContext) {
    boot(true, "cache");
    auto context = bootstrapper->vwrO11yContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(manager->workerContexts.front(), context);
    auto activities = session->activities();
    ASSERT_EQ(activities.size(), 1u);
    EXPECT_EQ(activities[0].name, "OfflineApp runtime");
    EXPECT_FALSE(activities[0].stopped);
    EXPECT_TRUE(logged("[Gallowin] vwrO11yContext in Gallowin Bootstrap = " + context->traceId));
    ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
    MainQueue::drain();
    // Fetched again because activities above is a copy, taken while the activity was still
    // running.
    EXPECT_TRUE(session->activities()[0].stopped);

    auto given = std::make_shared<const outside::observability::InstrumentationContext>(
        outside::observability::InstrumentationContext{"trace-1", "parent-1", true});
    // A given context is used as it is, the same pointer, and no second activity is opened.
    boot(true, "given", given);
    EXPECT_EQ(bootstrapper->vwrO11yContext(), given);
    EXPECT_EQ(session->activities().size(), 1u);
}

TEST_F(VSDKBootstrapperTest, ABootFromAnotherThreadStartsOnTheMainQueue) {
    // Joining before the checks means that the call has returned, so an empty list proves the boot
    // was queued rather than merely late. The drain then runs it on the test's thread.
    std::thread([&] { boot(true, "background"); }).join();
    EXPECT_TRUE(manager->workerBoots.empty());
    MainQueue::drain();
    ASSERT_EQ(manager->workerBoots.size(), 1u);
    ScriptedBootstrap::answer(manager->workerBoots, ErrorPtr());
    MainQueue::drain();
    EXPECT_EQ(results, (std::vector<std::string>{"background:ok"}));
}

// The order is fixed, store first and network second. Both calls return the same store, but each
// makes its own network adapter, so one environment's adapter is not handed to another.
TEST_F(VSDKBootstrapperTest, WorkerPluginsAreTheStoreThenANewNetworkBackingEachCall) {
    auto first = bootstrapper->workerEnvironmentPlugins();
    auto second = bootstrapper->workerEnvironmentPlugins();
    for (const auto* plugins : {&first, &second}) {
        ASSERT_EQ(plugins->size(), 2u);
        ASSERT_TRUE((*plugins)[0].asCustom());
        EXPECT_EQ((*plugins)[0].asCustom()->plugin, bootstrapper->sqliteStore());
        ASSERT_TRUE((*plugins)[1].asNetwork());
        EXPECT_TRUE(std::dynamic_pointer_cast<NetworkAdapterBacking>((*plugins)[1].asNetwork()->networkAdapter));
    }
    EXPECT_NE(first[1].asNetwork()->networkAdapter, second[1].asNetwork()->networkAdapter);
}

TEST_F(VSDKBootstrapperTest, ModuleInvalidationsReachTheListenersInOrder) {
    std::vector<std::string> heard;
    bootstrapper->registerOnModuleInvalidation([&](const std::string& name) { heard.push_back("1:" + name); });
    bootstrapper->registerOnModuleInvalidation([&](const std::string& name) { heard.push_back("2:" + name); });
    // The bootstrapper registered itself as the app's delegate when it was made, so this reaches
    // it the way the app would.
    app->delegate()->onModuleInvalidation("c/app");
    EXPECT_EQ(heard, (std::vector<std::string>{"1:c/app", "2:c/app"}));
    EXPECT_TRUE(logged("[Gallowin] Received invalidate Module for: c/app."));
    // Hearing of an invalidation does not set the flag, so a later boot() would not download on
    // that account alone.
    EXPECT_FALSE(bootstrapper->modulesInvalidated());
}

// A web view may only go on the main thread, even when a block on another queue holds the last reference.
TEST_F(VSDKBootstrapperTest, ABootstrapperDroppedOffTheMainThreadLetsItsWebViewGoOnTheMainThread) {
    struct ThreadNotingWebView : RuntimeWebView {
        explicit ThreadNotingWebView(std::shared_ptr<std::optional<bool>> onMain) : onMain(std::move(onMain)) {}
        ~ThreadNotingWebView() override { *onMain = MainQueue::isMainThread(); }
        void loadHTMLString(const std::string&, const std::optional<URL>&) override {}
        // Shared with the test because the view is gone by the time it is read. It has three
        // states: unset while the view lives, then true or false for the thread that destroyed it.
        std::shared_ptr<std::optional<bool>> onMain;
    };
    auto destroyedOnMain = std::make_shared<std::optional<bool>>();
    auto dropped = VSDKBootstrapper::make(userAt("https://org.example.test/"), store, manager, app, session, nullptr,
                                          [destroyedOnMain] { return std::make_shared<ThreadNotingWebView>(destroyedOnMain); });
    // Makes sure a view exists; otherwise its destructor would not run and the checks below would
    // say nothing.
    ASSERT_TRUE(dropped->webView());
    // The pointer is moved into the closure, so the test keeps no reference and reset() gives up
    // the last one on the other thread. The lambda is mutable because reset() changes the captured
    // pointer.
    std::thread([dropped = std::move(dropped)]() mutable { dropped.reset(); }).join();
    EXPECT_FALSE(destroyedOnMain->has_value()) << "still waiting for the main queue";
    MainQueue::drain();
    EXPECT_EQ(*destroyedOnMain, std::optional<bool>(true));
}

TEST_F(VSDKBootstrapperTest, MadeOnlyForAnHttpsInstanceAndBootedThroughItsWeakBooter) {
    for (const auto* instance : {"http://org.example.test/", "file:///tmp/app"}) {
        // Cleared for each instance, so the line found below comes from this attempt and not from
        // the one before.
        logger->clear();
        EXPECT_FALSE(make(userAt(instance))) << instance;
        EXPECT_TRUE(logged("[Gallowin] Failed to initialize Bootman due to missing instance url")) << instance;
    }
    EXPECT_FALSE(make(nullptr));
    // The refused attempts above did not replace the delegate; it is still the bootstrapper from
    // SetUp.
    EXPECT_EQ(app->delegate(), bootstrapper);

    auto booter = bootstrapper->mhcBooter();
    // Without the flag, boot() would have nothing to do here, and the forwarding could not be
    // seen.
    bootstrapper->setModulesInvalidated(true);
    booter->boot([](ErrorPtr) {});
    EXPECT_EQ(manager->downloads.size(), 1u) << "forwarded to the bootstrapper";
    // A running boot keeps the bootstrapper alive. The download is ended and the queue drained
    // first, so that the reset below really destroys it.
    ScriptedBootstrap::answer(manager->downloads, Result<bool>::failure(makeError(BootstrapError::failedAppUpdate())));
    MainQueue::drain();

    bootstrapper.reset();
    std::vector<std::string> outcome;
    // The booter holds the bootstrapper weakly, so it can outlast it. It then answers with an
    // error directly, without a drain, instead of leaving the caller waiting.
    booter->boot([&](ErrorPtr error) { outcome.push_back(describe(error)); });
    EXPECT_EQ(outcome, (std::vector<std::string>{"The runtime is gone."}));
}

}  // namespace
}  // namespace gallowin
