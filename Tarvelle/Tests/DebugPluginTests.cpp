/*
 * Tests the debug plugin's model, its parser of page reference text and the playground screen
 * built on them. Recording doubles stand behind the platform API: the model obtains its data and
 * prefetch services from a manager in the service registry, and the tests read what arrived or
 * play the service by calling the callbacks it was given. Parse results reach the playground
 * through the main queue, so tests keep running it until the results they wait for are there. The
 * screen tests run the view in a host with a driver, whose clock they move forward to check
 * delays.
 */
#include "Corvessa/Prefetch/PrefetchService.h"
#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Gallowin/Domain/Service/GallowinRequesting.h"
#include "Outside/QuorvaneSDK/QVTrafficInspector.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Tarvelle/Sources/DebugPlugin/Model/DebugPluginModel.h"
#include "Tarvelle/Sources/DebugPlugin/Model/PageRefsPlayground.h"
#include "Tarvelle/Sources/DebugPlugin/Views/Language.h"
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsPlaygroundView.h"
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsView.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"
#include "Tarvelle/Tests/RecordBrowsingFixtures.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "Tessaline/PlatformAPI.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvelle {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using corvessa::PageRef;
using platform::foundation::JSON;

// Keeps the lifetimes it is given and confirms each at once.
class TTLRecordingDataService : public dastrel::DataServiceProtocol {
public:
    // Adapter calls that these tests do not study are answered at once with a failure, so a caller
    // that makes one is not left waiting.
    void invokeAdapter(const std::string&, const std::string&, const std::optional<dastrel::AdapterRequestContext>&,
                       dastrel::AdapterCallback callback) override {
        callback(unused());
    }
    void invokeAdapterWithMetadata(const std::string&, const std::string&, const dastrel::Metadata&,
                                   dastrel::AdapterCallback callback) override {
        callback(unused());
    }
    void invokeAdapterWithDraftToReplace(const std::string&, const std::string&, const std::string&,
                                         dastrel::AdapterCallback callback) override {
        callback(unused());
    }
    std::function<void()> subscribeToAdapter(const std::string&, const std::string&,
                                             const std::optional<dastrel::AdapterRequestContext>&,
                                             dastrel::AdapterCallback callback) override {
        callback(unused());
        return [] {};
    }
    // Unlike the other adapter calls, this one does not answer its callback; it just hands back a
    // function that does nothing.
    std::function<void()> executeAdapter(const std::string&, const std::string&,
                                         const std::optional<dastrel::AdapterRequestContext>&,
                                         ExecuteCallback) override {
        return [] {};
    }
    // The value is noted before the completion runs, so code in the completion already finds it in
    // calls. Both lifetimes share that one list, which keeps their order visible.
    void setUiApiRecordTTL(int ttl, std::function<void()> completion) override {
        calls.push_back("record " + std::to_string(ttl));
        completion();
    }
    void setMetadataTTL(int ttl, std::function<void()> completion) override {
        calls.push_back("metadata " + std::to_string(ttl));
        completion();
    }
    void createContentDocumentAndVersion(const dastrel::CreateContentDocumentAndVersionConfig&,
                                         const std::optional<dastrel::Metadata>&,
                                         dastrel::AdapterCallback callback) override {
        callback(unused());
    }
    void createContentVersion(const dastrel::CreateContentVersionConfig&, const std::optional<dastrel::Metadata>&,
                              dastrel::AdapterCallback callback) override {
        callback(unused());
    }

    std::vector<std::string> calls;

private:
    static dastrel::AdapterResult unused() {
        return dastrel::AdapterResult::failure(
            platform::foundation::makeError(platform::foundation::GenericError("not used")));
    }
};

// Keeps each request; the test reports progress through the kept configuration.
class ScriptedPrefetchService : public corvessa::PrefetchService {
public:
    struct Request {
        std::vector<PageRef> pageRefs;
        corvessa::PrefetchConfig config;
        std::optional<corvessa::Locale> locale;
    };

    // The configuration is moved into the kept request because its callbacks are how a test
    // reports progress later. Identifiers count from one: the first call returns request-1.
    std::optional<std::string> prefetch(const std::vector<PageRef>& pageRefs, corvessa::PrefetchConfig config,
                                        const std::optional<corvessa::Locale>& additionalLocale) override {
        std::lock_guard lock(mutex);
        requests.push_back(Request{pageRefs, std::move(config), additionalLocale});
        return "request-" + std::to_string(requests.size());
    }
    void cancel(const std::string&) override {}

    std::mutex mutex;
    std::vector<Request> requests;
};

// The runtime service manager handing out the given services, or the given error for either.
class ServicesManager : public gallowin::GallowinRequesting {
public:
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    // Service and error are passed on together, so with prefetchError set the model still receives
    // a usable pointer beside it and has to let the error win.
    void requestPrefetchService(Callback<corvessa::PrefetchService> callback) override {
        callback(prefetchService, prefetchError);
    }
    void requestDataService(Callback<dastrel::DataServiceProtocol> callback) override {
        callback(dataService, dataError);
    }
    void requestDraftQueue(Callback<dastrel::DraftQueue> callback) override { callback(nullptr, nullptr); }
    void requestDraftManager(Callback<dastrel::DraftManagerProtocol> callback) override { callback(nullptr, nullptr); }

    std::shared_ptr<ScriptedPrefetchService> prefetchService = std::make_shared<ScriptedPrefetchService>();
    std::shared_ptr<TTLRecordingDataService> dataService = std::make_shared<TTLRecordingDataService>();
    platform::foundation::ErrorPtr prefetchError, dataError;
};

class DebugPluginModelTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::logger()->clear(); }
    void TearDown() override { registry->removeAll(); }

    // A registration lasts until TearDown, so api(false) leaves the manager out only if no earlier
    // call in the same test has added it.
    std::shared_ptr<tessaline::PlatformAPI> api(bool withManager = true, bool withNavigation = true) {
        if (withManager) registry->add(tessaline::ServiceIdentifier("GallowinManager", 1), manager);
        return std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), withNavigation ? navigation : nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, registry);
    }
    static std::vector<std::string> logs() { return testing::loggedMessages(DebugPluginModel::kLogType); }

    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<ServicesManager> manager = std::make_shared<ServicesManager>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    // Has the type, action name and record that make it a destination navigate accepts, unlike the
    // bare record page used further down.
    const PageRef hello{"standard__quickAction", {{"actionName", "Account.Hello"}},
                        {{"recordId", "001002003004005006"}, {"objectApiName", "Account"}}};
};

TEST_F(DebugPluginModelTest, SetTTLSendsMillisecondsInOrderAndSkipsOrRefusesTheRest) {
    struct Case {
        std::optional<std::int64_t> metadata, record;
        std::vector<std::string> calls;
        std::vector<std::string> logged;
    };
    // The last accepted value is 2147483 seconds: 2147483000 milliseconds still fit a 32-bit int,
    // the type the data service takes, and 2147484000 would not.
    const std::int64_t tooLarge = DebugPluginModel::kMaxTTLSeconds + 1;
    // Null, zero and negative values are passed over without a log line, while too large ones are
    // refused with one. The largest 64-bit number shows that the range is checked on the seconds,
    // since multiplying it by 1000 would overflow.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}, {}},
        {0, 0, {}, {}},
        {-5, -5, {}, {}},
        {60, std::nullopt, {"metadata 60000"}, {"Metadata TTL set to 60 secs"}},
        {5, 7, {"metadata 5000", "record 7000"}, {"Metadata TTL set to 5 secs", "Record Data TTL set to 7 secs"}},
        {tooLarge, 9223372036854775807, {}, {"Metadata TTL out of range: " + std::to_string(tooLarge) + " secs",
                                             "Record Data TTL out of range: 9223372036854775807 secs"}},
        {DebugPluginModel::kMaxTTLSeconds, std::nullopt, {"metadata 2147483000"},
         {"Metadata TTL set to " + std::to_string(DebugPluginModel::kMaxTTLSeconds) + " secs"}},
    };
    const auto model = DebugPluginModel::make(api());
    for (const auto& testCase : cases) {
        manager->dataService->calls.clear();
        AppLogger::logger()->clear();
        model->setTTL(testCase.metadata, testCase.record);
        EXPECT_EQ(manager->dataService->calls, testCase.calls);
        EXPECT_EQ(logs(), testCase.logged);
    }
    // Sending lifetimes does not touch the model's own two fields, which still hold zero after all
    // the cases.
    EXPECT_EQ(model->metadataTTL.get(), 0);
    EXPECT_EQ(model->recorddataTTL.get(), 0);
}

TEST_F(DebugPluginModelTest, WithoutServiceManagerOnlyNavigationWorks) {
    const auto model = DebugPluginModel::make(api(false));
    EXPECT_EQ(logs(), (std::vector<std::string>{"Gallowin is not available"}));
    bool updated = false;
    // The update callback is not called at all, so a caller gets no sign through it that the
    // prefetch service is absent.
    model->prefetch({hello}, std::nullopt, [&](const std::string&, bool) { updated = true; });
    EXPECT_FALSE(updated);
    model->setTTL(60, 60);
    EXPECT_EQ(logs().back(), "Data service is not available.");
    model->navigate(hello);
    ASSERT_EQ(navigation->pageReferences().size(), 1u);
    EXPECT_EQ(navigation->pageReferences()[0], JSON(hello));
}

TEST_F(DebugPluginModelTest, AFailedServiceRequestLeavesOnlyThatServiceAbsent) {
    // Two ways to fail: the prefetch request brings an error, the data request brings neither
    // service nor error. The second one is turned into dataServiceNotAvailable.
    manager->prefetchError = std::make_shared<platform::foundation::GenericError>("worker gone");
    manager->dataService = nullptr;
    const auto model = DebugPluginModel::make(api());
    EXPECT_FALSE(model->hasPrefetchService());
    EXPECT_FALSE(model->hasDataService());
    EXPECT_EQ(logs(), (std::vector<std::string>{"Retrieving prefetch service", "Fail to request prefetch service: worker gone",
                                                "Prefetch service retrieved with error: other(error: worker gone)",
                                                "Retrieving data service", "data service is NOT available",
                                                "Data service retrieved with error: dataServiceNotAvailable"}));

    manager->prefetchError = nullptr;
    // Services are asked for while the model is made, so a second model is needed to see the
    // mended manager.
    const auto second = DebugPluginModel::make(api());
    EXPECT_TRUE(second->hasPrefetchService());
    EXPECT_FALSE(second->hasDataService());
}

TEST_F(DebugPluginModelTest, PrefetchReportsBareDescriptionsWithTheirKind) {
    const auto model = DebugPluginModel::make(api());
    std::vector<std::pair<std::string, bool>> updates;
    model->prefetch({hello}, corvessa::Locale("fr-FR"),
                    [&](const std::string& text, bool address) { updates.emplace_back(text, address); });
    ASSERT_EQ(manager->prefetchService->requests.size(), 1u);
    auto& request = manager->prefetchService->requests[0];
    EXPECT_EQ(request.config.maxConcurrent, 10u);
    EXPECT_FALSE(request.config.highVolumePriming);
    EXPECT_TRUE(request.config.usePhaseGrouping && request.config.usePromisifiedHold);
    EXPECT_EQ(request.locale, corvessa::Locale("fr-FR"));
    // The test now acts as the service. Each text joins the state with its details, here an empty
    // list or the page type, and the flag is true for a page's status and false for that of the
    // whole request.
    request.config.onStateChanged(corvessa::PrefetchStatus{corvessa::PrefetchStatusState::running, std::nullopt, std::nullopt});
    request.config.onAddressProcessed(corvessa::AddressStatus{corvessa::AddressStatusState::completed, hello, std::nullopt});
    EXPECT_EQ(updates, (std::vector<std::pair<std::string, bool>>{{"running-[]", false},
                                                                   {"completed-standard__quickAction", true}}));
    EXPECT_EQ(logs().back(), "Prefetch address status: completed-standard__quickAction");
}

TEST_F(DebugPluginModelTest, NavigateWithoutNavigationOrDestinationDoesNothing) {
    DebugPluginModel::make(api(true, false))->navigate(hello);
    EXPECT_EQ(logs().back(), "Could not obtain navigation.");
    // A record page without attributes names no destination, so although navigation is present
    // here nothing is visited.
    DebugPluginModel::make(api())->navigate(PageRef{"standard__recordPage", {}, {}});
    EXPECT_TRUE(navigation->visits().empty());
}

// ---- The playground ----

TEST(PageRefsParseTest, AcceptsAnArrayOrOnePageReferenceOfTexts) {
    const std::string one = R"({"type":"t","attributes":{"a":"1"},"state":{"s":"2"},"other":3})";
    struct Case {
        std::string text;
        std::optional<std::size_t> count;
    };
    // Attribute values must be texts and state must be present, while an unknown key such as other
    // is ignored. An empty array is a valid list of none, but one bad element spoils the whole
    // array. No count means the text is refused.
    const Case cases[] = {
        {"", std::nullopt},
        {"[]", 0},
        {one, 1},
        {"[" + one + "]", 1},
        {"[" + one + "," + one + "]", 2},
        {R"({"type":"t","attributes":{}})", std::nullopt},
        {R"({"type":"t","attributes":{"a":1},"state":{}})", std::nullopt},
        {"[" + one + R"(,{"type":"t"}])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto parsed = PageRefsParse::of(testCase.text);
        ASSERT_EQ(parsed.pageRefs.has_value(), testCase.count.has_value()) << testCase.text;
        if (testCase.count) {
            EXPECT_EQ(parsed.pageRefs->size(), *testCase.count) << testCase.text;
        }
        EXPECT_EQ(parsed.error.empty(), testCase.count.has_value()) << testCase.text;
    }
    // An array with a malformed element reports the single-object reading's failure.
    const std::string mixed = "[" + one + R"(,{"type":"t"}])";
    // The expected message is made by reading the whole array as a single page reference, which
    // throws; it is compared with the parser's error so that no library wording is written down
    // here.
    std::string singleError;
    try {
        (void)JSON::parse(mixed).get<PageRef>();
    } catch (const std::exception& error) {
        singleError = error.what();
    }
    EXPECT_EQ(PageRefsParse::of(mixed).error, singleError);
    EXPECT_EQ(PageRefsPlaygroundView::kExamplePageRef.size(), 181u);
    EXPECT_EQ(PageRefsParse::of(PageRefsPlaygroundView::kExamplePageRef).pageRefs->at(0).attributes.at("actionName"),
              "Account.Hello");
}

TEST(PageRefsPlaygroundTest, ResultsAreStoredOnTheMainQueueInTheOrderOfTheChanges) {
    const auto playground = PageRefsPlayground::make();
    EXPECT_TRUE(playground->canPrime());  // the empty list, until the first parse arrives
    std::vector<bool> outcomes;
    auto subscription = playground->pageRefs.publisher().sink([&](const PageRefsParse& parsed) {
        EXPECT_TRUE(platform::dispatch::MainQueue::isMainThread());
        outcomes.push_back(parsed.pageRefs.has_value());
    });
    // Drops what the subscription delivered on being made. The first real parse is not lost, as it
    // comes through the main queue, which is not drained until later.
    outcomes.clear();
    std::vector<bool> expected{false};  // the initial empty text
    // Every third text from 0 to 39 is valid, so with the initial empty one 41 outcomes are due,
    // 14 of them good. A lost, merged or swapped result would break the comparison.
    for (int i = 0; i < 40; ++i) {
        playground->pageRefText.set(i % 3 == 0 ? "[]" : "nope");
        expected.push_back(i % 3 == 0);
    }
    testing::drainUntil([&] { return outcomes.size() == expected.size(); }, "the parses");
    EXPECT_EQ(outcomes, expected);
    EXPECT_TRUE(playground->canPrime());  // the last text was "[]"
    // An empty list can be primed but holds nothing to open, so asking for the reference to
    // navigate to throws.
    EXPECT_FALSE(playground->canNavigate());
    EXPECT_THROW(playground->navigablePageRef(), platform::foundation::GenericError);
}

class PlaygroundScreenTest : public DebugPluginModelTest {
protected:
    // The driver settles after the first render, but the seed's parse may still be under way, so
    // tests that depend on it wait for a button state before they tap.
    void show(std::optional<std::string> seed) {
        model = DebugPluginModel::make(api());
        host = std::make_unique<d::Host>(d::component<PageRefsPlaygroundView>(
            kestrimo::UVMView("testharness/pagerefs", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt)), monitor,
            model, std::move(seed), [this] { ++dismissals; }));
        driver = std::make_unique<d::Driver>(*host, scope.clock());
        host->render();
        driver->settle();
    }
    std::string statusLines() { return driver->text(driver->find("prime_status")); }
    // Parsing happens outside the driver's clock, so this waits in real time: settle, test, sleep
    // a millisecond. After ten seconds it throws, which fails the test instead of leaving it
    // hanging.
    void settleUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (driver->settle(); !done(); driver->settle()) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the screen did not settle");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool enabled(const char* title) { return driver->isEnabled(driver->findText(title)); }
    // Prime is already enabled before the first parse, since the empty list can be primed. Waiting
    // for true therefore proves something only after a wait for false; tests seeded with one valid
    // reference wait for navigation instead.
    void waitForParse(bool primeable) { settleUntil([&] { return enabled("page-ref-action-prime") == primeable; }); }
    // The seed holds one page reference: navigation opens once it is parsed.
    void waitForNavigable() { settleUntil([&] { return enabled("page-ref-action-navigate"); }); }

    // Members are destroyed in reverse order, so the driver goes before the host it refers to, the
    // monitor before the inspector, and the application scope after them all.
    ui::testing::ApplicationScope scope;
    outside::quorvanesdk::QVTrafficInspector inspector;
    std::shared_ptr<NetworkMonitor> monitor = std::make_shared<NetworkMonitor>(inspector);
    std::shared_ptr<DebugPluginModel> model;
    std::unique_ptr<d::Host> host;
    std::unique_ptr<d::Driver> driver;
    int dismissals = 0;
};

TEST_F(PlaygroundScreenTest, PrimeLinesAccumulateAndTheChosenLocaleIsPrimedToo) {
    show(PageRefsPlaygroundView::kExamplePageRef);
    waitForNavigable();
    driver->tap(driver->findText("page-ref-action-prime"));
    driver->select(driver->find("locale_picker"), d::AnyValue(std::optional<Language>(Language::french)));
    driver->tap(driver->findText("page-ref-action-prime"));
    auto& requests = manager->prefetchService->requests;
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].locale, std::nullopt);
    EXPECT_EQ(requests[1].locale, corvessa::Locale("fr-FR"));

    // The service reports on its own thread.
    std::thread([&] {
        requests[0].config.onStateChanged(corvessa::PrefetchStatus{corvessa::PrefetchStatusState::running, {}, {}});
        requests[0].config.onAddressProcessed(
            corvessa::AddressStatus{corvessa::AddressStatusState::rejected, requests[0].pageRefs[0], {{"Offline"}}});
        requests[1].config.onStateChanged(corvessa::PrefetchStatus{corvessa::PrefetchStatusState::done, {}, {}});
    }).join();
    // The reporting thread is joined already, so all three updates have been made; the screen
    // still has to take them in. Lines of both requests end up in one text, in the order they were
    // reported.
    settleUntil([&] { return !statusLines().empty(); });
    EXPECT_EQ(statusLines(), "running-[]\nrejected-standard__quickAction-[Offline]\ndone-[]\n");

    driver->select(driver->find("locale_picker"), d::AnyValue(std::optional<Language>()));
    driver->tap(driver->findText("page-ref-action-prime"));
    EXPECT_EQ(requests.at(2).locale, std::nullopt);
}

TEST_F(PlaygroundScreenTest, NavigateClosesFirstAndOpensTheDestinationAQuarterSecondLater) {
    show(PageRefsPlaygroundView::kExamplePageRef);
    waitForNavigable();
    driver->tap(driver->findText("page-ref-action-navigate"));
    EXPECT_EQ(dismissals, 1);
    // The delay is 0.25 seconds on the driver's clock: nothing is visited after 0.24, and the last
    // 0.01 completes it. The dismissal has been counted before any of that time passes.
    driver->advance(ui::Seconds{0.24});
    EXPECT_TRUE(navigation->visits().empty());
    driver->advance(ui::Seconds{0.01});
    ASSERT_EQ(navigation->pageReferences().size(), 1u);
    EXPECT_EQ(navigation->pageReferences()[0]["attributes"]["actionName"], "Account.Hello");
}

TEST_F(PlaygroundScreenTest, InvalidTextDisablesBothActionsAndTwoReferencesOnlyPrime) {
    // An empty object is valid JSON but lacks the type, attributes and state, so it fails as a
    // page reference.
    show(std::string("{}"));
    waitForParse(false);
    EXPECT_FALSE(enabled("page-ref-action-navigate"));
    const std::string one = R"({"type":"t","attributes":{},"state":{}})";
    driver->replaceText(driver->find("pageref_editor"), "[" + one + "," + one + "]");
    waitForParse(true);
    EXPECT_FALSE(enabled("page-ref-action-navigate"));
    // A tap on the disabled button must have no effect; a started navigation would have raised
    // dismissals.
    driver->tap(driver->findText("page-ref-action-navigate"));
    EXPECT_EQ(dismissals, 0);
}

TEST_F(PlaygroundScreenTest, ClearedShowsForThreeSecondsAndTheLoggerToggles) {
    show(std::nullopt);
    driver->tap(driver->findText("Start Logger"));
    EXPECT_TRUE(inspector.isRecording());
    EXPECT_NO_THROW(driver->findText("Stop Logger"));
    // Gives the clear button something to remove, so the empty list checked below means more than
    // that nothing was recorded.
    inspector.record(outside::quorvanesdk::QVTrafficRecord{"GET", "https://o.example/a", 200, 0, 1, 0, 0},
                     inspector.epoch());
    driver->tap(driver->findText("Clear Network Requests"));
    EXPECT_TRUE(inspector.records().empty());
    EXPECT_NO_THROW(driver->findText("Cleared"));
    // 2.9 seconds leave the message standing, and 0.1 more reach the three seconds at which the
    // first title returns.
    driver->advance(ui::Seconds{2.9});
    EXPECT_NO_THROW(driver->findText("Cleared"));
    driver->advance(ui::Seconds{0.1});
    EXPECT_NO_THROW(driver->findText("Clear Network Requests"));
}

TEST_F(PlaygroundScreenTest, ThePageRefsButtonOpensThePlaygroundWithTheExample) {
    model = DebugPluginModel::make(api());
    host = std::make_unique<d::Host>(d::component<PageRefsView>(
        kestrimo::UVMView("testharness/pagerefs", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt)), std::nullopt,
        model));
    driver = std::make_unique<d::Driver>(*host, scope.clock());
    host->render();
    driver->tap(driver->findText("prime-page-ref"));
    // Navigation opens once a single reference is parsed, so this wait also shows that the example
    // text was handed to the playground.
    waitForNavigable();
    EXPECT_EQ(driver->presented().size(), 1u);
    driver->tap(driver->find("close"));
    driver->settle();
    EXPECT_TRUE(driver->presented().empty());
}

}  // namespace
}  // namespace tarvelle
