// Record browsing and the playground over the real stack: the local HTTPS platform server, the SDK's REST
// client and encrypted document store of the signed-in user, and the runtime service manager that boots
// the fixture application.
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Outside/QuorvaneSDK/VaultlynSDKManager.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Tarvelle/Sources/DebugPlugin/Model/DebugPluginModel.h"
#include "Tarvelle/Sources/DebugPlugin/Views/Language.h"
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsPlaygroundView.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/KObjectViewModel.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/MRUListModel.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/QuickActionModel.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"
#include "Tarvelle/Sources/Providers/RecordBrowsingProviders.h"
#include "Tarvelle/Tests/RecordBrowsingFixtures.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "TestSupport/Priming/PrimingStack.h"
#include "Tessaline/PlatformAPI.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvelle {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using outside::quorvanesdk::QVVaultlyn;
using platform::foundation::JSON;

// Members are built before the constructor body and destroyed after the destructor body, so the
// store is opened and closed while the priming stack exists. GoogleTest makes a new fixture for
// each test, and the log is cleared and the shared stores are removed around each one.
class RecordBrowsingStackTest : public ::testing::Test {
protected:
    RecordBrowsingStackTest() {
        AppLogger::logger()->clear();
        outside::quorvanesdk::VaultlynSDKManager::initializeSDK();
        store = QVVaultlyn::sharedStore(QVVaultlyn::kDefaultVaultlynName);
        // The tests register no soups themselves, so these three are set up before a model can
        // fetch. The first test later counts the rows of KObjects directly.
        store->registerSoup("KObjects", {"name"});
        store->registerSoup("Records", {"id", "type"});
        store->registerSoup("QuickActions", {"id", "objectType"});
    }
    ~RecordBrowsingStackTest() override {
        // The playground test puts the stack's manager into this registry. Emptying it here lets
        // go of that manager while `stack` is still alive, as members are destroyed after this
        // body.
        registry->removeAll();
        store.reset();
        QVVaultlyn::removeSharedStores();
    }

    // Waits until the model's log shows `message` (a prefix) once more than `before` lines were logged.
    static void awaitLog(const char* type, const std::string& prefix) {
        // Any entry of that type starting with the prefix ends the wait, including one logged
        // before the call. Clearing the log in the constructor keeps the lines of an earlier test
        // from ending it too soon.
        testing::drainUntil(
            [&] {
                // The messages are fetched anew on each check, so lines logged during the wait are
                // seen.
                const auto messages = testing::loggedMessages(type);
                return std::any_of(messages.begin(), messages.end(),
                                   [&](const std::string& message) { return message.starts_with(prefix); });
            },
            prefix);
    }
    void putMode(const std::string& mode) {
        // The callback holds `answered` by value because it may run after the lambda that sends
        // the request has returned. The main thread then waits up to 30 s for the answer.
        auto done = testsupport::futureOf<bool>([&](auto answered) {
            outside::quorvanesdk::QVRestAPI::shared().send(
                outside::quorvanesdk::QVRestRequest::requestWithMethod(outside::quorvanesdk::QVRestMethod::PUT,
                                                                       "/test/recordbrowsing/mode/" + mode),
                [answered](auto result) { answered(result.isSuccess()); });
        });
        // A failed ASSERT returns from this helper, not from the calling test, which goes on with
        // the failure recorded.
        ASSERT_TRUE(testsupport::awaitOnMain(std::move(done), std::chrono::seconds(30), "mode switch"));
    }

    // Declared first, so it is built before the store, registry and API below and destroyed after
    // them.
    testsupport::PrimingStack stack{"RecordBrowsingStack."};
    std::shared_ptr<QVVaultlyn> store;
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    // The API gets the same navigation and registry objects that the fixture keeps. A test can
    // therefore add a service after the API is built, and can read the recorded page references
    // afterwards.
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005Q", tessaline::Org("00DQ", std::nullopt), "u", "U", std::nullopt, std::nullopt), navigation,
        nullptr, nullptr, nullptr, nullptr, nullptr, registry);
};

TEST_F(RecordBrowsingStackTest, ObjectTypesRecordsAndQuickActionsComeFromTheServerIntoTheStore) {
    const auto providers = RecordBrowsingProviders::defaults();
    auto kobjects = std::make_shared<KObjectViewModel>(providers.rest, providers.store);
    kobjects->fetchKObjects();
    // The result is read only after the model has logged its success; straight after the fetch
    // call the list could still be empty.
    awaitLog(KObjectViewModel::kLogType, "Successfully loaded kobject list");
    std::vector<std::string> names;
    for (const auto& kobject : kobjects->kobjects.get()) names.push_back(kobject.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Account", "Gadget__c", "Opportunity"}));
    // This asks the store and not the model: three rows for the three names above show that the
    // types were saved as well as listed.
    EXPECT_EQ(store->query("select count(*) from {KObjects}", {}), (QVVaultlyn::Rows{{3}}));

    auto records = std::make_shared<MRUListModel>(providers.rest, providers.store);
    records->fetch("Account");
    awaitLog(MRUListModel::kLogType, "MRU fetch complete: finished");
    // A record whose name cannot be decoded stays in the list without a name, so it still counts
    // towards the three.
    ASSERT_EQ(records->records.get().size(), 3u);
    EXPECT_EQ(records->records.get()[0], (MruRecord{"001002003004005006", "Account", "Edge & Sons"}));
    EXPECT_EQ(records->records.get()[2].name, std::nullopt);  // "Pyramid 100%" holds a malformed escape

    auto actions = std::make_shared<QuickActionModel>(providers.rest, providers.store);
    actions->fetch("Account");
    awaitLog(QuickActionModel::kLogType, "Fetching quick actions complete: finished");
    ASSERT_EQ(actions->quickActions.get().size(), 1u);
    EXPECT_EQ(actions->quickActions.get()[0], (QuickAction{"LogACall", "Log a Call", "Account.LogACall", "Account"}));
}

TEST_F(RecordBrowsingStackTest, TheServersErrorListBecomesTheRecordsMessage) {
    // The mode has to be switched before the fetch, since the server's answer depends on it.
    putMode("serverError");
    const auto providers = RecordBrowsingProviders::defaults();
    auto records = std::make_shared<MRUListModel>(providers.rest, providers.store);
    records->fetch("Account");
    awaitLog(MRUListModel::kLogType, "MRU fetch complete: failure");
    EXPECT_FALSE(records->isDataReady.get());
    // No string table here: the format key shows itself.
    EXPECT_EQ(records->errorMessage.get(), "error_code_message");
    // An error raised on the client carries no error list from a server, so there is no message to
    // take from it. The temporary shared pointer lives until the whole expression ends, which
    // keeps the reference valid during the call.
    EXPECT_EQ(MRUListModel::getErrorMessageFromUnderlyingError(*std::make_shared<outside::quorvanesdk::RestClientError>(
                  outside::quorvanesdk::RestClientError::notSignedIn())),
              std::nullopt);
}

TEST_F(RecordBrowsingStackTest, ThePlaygroundPrimesAndNavigatesWithTheBootedRuntime) {
    // The runtime is booted before its manager is registered, so the playground finds a manager
    // that is ready for use.
    stack.boot();
    registry->add(tessaline::ServiceIdentifier("GallowinManager", 1), stack.manager());
    ui::testing::ApplicationScope scope;
    outside::quorvanesdk::QVTrafficInspector inspector;
    int dismissals = 0;
    d::Host host(d::component<PageRefsPlaygroundView>(
        kestrimo::UVMView("testharness/pagerefs", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt)),
        std::make_shared<NetworkMonitor>(inspector), DebugPluginModel::make(api), PageRefsPlaygroundView::kExamplePageRef,
        [&] { ++dismissals; }));
    d::Driver driver(host, scope.clock());
    host.render();
    // Settles the view at least once before the first check, then repeats every 2 ms for up to 60
    // s of real time. The throw ends the whole test, where an ASSERT in this lambda would only
    // leave the lambda.
    const auto settleUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (driver.settle(); !done(); driver.settle()) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the playground did not settle");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    // Looks the element up on each call, so the text comes from the current view tree and not from
    // an earlier one.
    const auto status = [&] { return driver.text(driver.find("prime_status")); };
    settleUntil([&] { return driver.isEnabled(driver.findText("page-ref-action-navigate")); });

    driver.tap(driver.findText("page-ref-action-prime"));
    // Either outcome ends the wait. What the test requires is the shape of the report checked
    // below, not that the priming succeeds.
    settleUntil([&] { return status().find("done") != std::string::npos || status().find("error") != std::string::npos; });
    const auto firstRun = status();
    EXPECT_TRUE(firstRun.starts_with("running-[]\n")) << firstRun;
    EXPECT_NE(firstRun.find("-standard__quickAction"), std::string::npos) << firstRun;
    EXPECT_TRUE(firstRun.ends_with("\n")) << firstRun;

    driver.select(driver.find("locale_picker"), d::AnyValue(std::optional<Language>(Language::spanish)));
    driver.tap(driver.findText("page-ref-action-prime"));
    settleUntil([&] { return status().size() > firstRun.size() && status().ends_with("]\n") &&
                             (status().rfind("done") > firstRun.size() || status().rfind("error") > firstRun.size()); });
    // The second run appends to the report: the text of the first run must still stand unchanged
    // at its start.
    EXPECT_TRUE(status().starts_with(firstRun));

    driver.tap(driver.findText("page-ref-action-navigate"));
    EXPECT_EQ(dismissals, 1);
    // The dismissal is counted right after the tap, but the page reference is checked only once
    // the test clock has moved on by 0.25 s.
    driver.advance(ui::Seconds{0.25});
    ASSERT_EQ(navigation->pageReferences().size(), 1u);
    EXPECT_EQ(navigation->pageReferences()[0],
              JSON::parse(R"({"type":"standard__quickAction","attributes":{"actionName":"Account.Hello"},
                             "state":{"recordId":"001002003004005006","objectApiName":"Account"}})"));
}

}  // namespace
}  // namespace tarvelle
