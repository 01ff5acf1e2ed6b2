// The runtime service manager end to end: a signed-in SDK user whose instance is the local HTTPS platform
// server boots the worker fixture application from an empty cache (a download), answers records, object
// descriptions and list queries through the worker and the encrypted record store, hands out the draft
// queue after the worker's ready report, loads its page into a hybrid container's web view, re-boots after
// a module invalidation, and, with the server gone, boots a second time from the cache.
#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Worker/WorkerContext.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Gallowin/Domain/Runtime/PlatformRuntimeWebView.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Outside/Observability/InMemoryInstrumentedSession.h"
#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/Tests/WebViewTestSupport.h"
#include "Ravensel/Providers/Parsers/ObjectListGraphQLParser.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/Worker/FixtureRecordWorker.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace gallowin {
namespace {

using outside::quorvanesdk::QVUserAccountManager;
using platform::foundation::ErrorPtr;
using platform::foundation::Result;
using ravensel::RavenselCachePolicy;
using Worker = testsupport::FixtureRecordWorker;

constexpr const char* kRecordPath = "/services/data/v58.0/ui-api/records/001A";
constexpr const char* kAccount =
    R"({"id":"001A","apiName":"Account","fields":{"Name":{"value":"Acme","displayValue":null}}})";
constexpr const char* kAccountInfo =
    R"({"apiName":"Account","label":"Account","labelPlural":"Accounts","themeInfo":{"color":"7F8DE1","iconUrl":"https://x/a.png"}})";

// A value that arrives from any thread, read on the main thread while the loop runs.
template <class T>
class Arrival {
public:
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    std::optional<T> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<T> value_;
};

std::string describe(const ErrorPtr& error) { return error ? error->description() : "none"; }

// The text under `key`, or "?" when there is none.
std::string text(const kestrimo::FreeJSONObject& object, const std::string& key) {
    auto found = object.find(key);
    return found != object.end() && found->second.stringValue() ? *found->second.stringValue() : "?";
}

// A signed-in user at the platform server, a session under the user's key, a data root for the SDK's
// file stores, the main loop, and the runtime's page in a hybrid container.
class GallowinEndToEndWebTest : public ::testing::Test {
protected:
    GallowinEndToEndWebTest() {
        server.start();
        testsupport::serveWebRuntimeApp(server, testsupport::WorkerFixture::load().app());
        server.putRecord("001A", kAccount);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
        endpoints.instanceUrl = platform::foundation::URL::fromString(server.baseURL());
        auto user = std::make_shared<outside::quorvanesdk::QVUserAccount>(
            "005A", "00DA", std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, "token"));
        QVUserAccountManager::shared().setCurrentUser(user);
        userKey = *outside::quorvanesdk::QVKeyForUserAndScope(user, 2);
        outside::observability::VelmoraInstrumentation::registerSession(
            userKey, outside::observability::InMemoryInstrumentedSession::make());
        logs->clear();
    }
    ~GallowinEndToEndWebTest() override {
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        outside::observability::VelmoraInstrumentation::removeSession(userKey);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
    }

    std::shared_ptr<GallowinManager> makeManager() {
        return GallowinManager::make(root.path() / "records",
                                     [](auto) { return platform::foundation::Data(32, '\x2B'); });
    }
    // A container whose runtime controller boots through the bootstrapper's booter, and whose web view
    // the bootstrapper loads its page into.
    std::shared_ptr<corvessa::HybridContainer> makeContainer(VSDKBootstrapper& bootstrapper) {
        auto made = corvessa::HybridContainer::make("Tests", bootstrapper.containerManager(), bootstrapper.mhcBooter(),
                                                    {bootstrapper.draftQueuePlugin()}, {}, true, false);
        bootstrapper.setWebView(std::make_shared<PlatformRuntimeWebView>(made->webView()));
        return made;
    }

    // Runs the loop until `predicate` holds, looking again at least every 20 ms: answers arrive on other
    // threads and need not wake the loop.
    bool eventually(const std::function<bool()>& predicate) {
        const auto deadline = std::chrono::steady_clock::now() + platform::web::testing::kSafetyLimit;
        while (!loop.runUntil(predicate, std::chrono::milliseconds(20))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    }
    template <class T>
    std::optional<T> await(const Arrival<T>& arrival) {
        eventually([&] { return arrival.get().has_value(); });
        return arrival.get();
    }
    // The boot's error text, "none" on success.
    std::string boot(GallowinManager& manager) {
        Arrival<std::string> booted;
        manager.bootstrapper()->bootstrap(true, nullptr, [&booted](ErrorPtr error) { booted.set(describe(error)); });
        return await(booted).value_or("no answer");
    }
    // "<queue> <error>" of a draft-queue request, each "set" or "none".
    std::string draftQueue(GallowinManager& manager) {
        Arrival<std::string> answered;
        manager.requestDraftQueue([&answered](auto queue, ErrorPtr error) {
            answered.set(std::string(queue ? "set " : "none ") + (error ? error->description() : "none"));
        });
        return await(answered).value_or("no answer");
    }
    // The provider's record name, or its error text.
    std::string recordName(DastrelDataProvider& provider) {
        Arrival<std::string> named;
        provider.record("Account", "001A", {"Name"}, RavenselCachePolicy::cacheAndNetwork, std::nullopt,
                        [&named](Result<ravensel::RecordRepresentation> result) {
                            named.set(result.isSuccess() ? text(result.value().fields(), "Account.Name")
                                                         : result.error()->description());
                        });
        return await(named).value_or("no answer");
    }
    std::string objectLabel(DastrelDataProvider& provider) {
        Arrival<std::string> labelled;
        provider.objectInfo(
            "Account", RavenselCachePolicy::cacheOnly, std::nullopt,
            [&labelled](Result<ravensel::ObjectRepresentation> result) {
                labelled.set(result.isSuccess() ? result.value().labelPlural() : result.error()->description());
            });
        return await(labelled).value_or("no answer");
    }
    // "<id>:<Name>" of each row of a list query of accounts.
    std::vector<std::string> listedAccounts(DastrelDataProvider& provider) {
        const std::map<std::string, std::string> fields{{"Name", "StringValue"}};
        ravensel::QueryData query{"Account", fields, 10, std::nullopt, std::nullopt};
        Arrival<Result<kestrimo::FreeJSONObject>> listed;
        provider.query(query, RavenselCachePolicy::cacheAndNetwork, std::nullopt,
                       [&listed](Result<kestrimo::FreeJSONObject> result) { listed.set(std::move(result)); });
        auto result = await(listed);
        if (!result) return {"no answer"};
        if (!result->isSuccess()) return {result->error()->description()};
        std::vector<std::string> rows;
        auto parsed = ravensel::ObjectListGraphQLParser().parseResponse(result->value(), fields);
        if (!parsed) return {"unparsed"};
        for (const auto& row : *parsed) rows.push_back(row.id + ":" + text(row.fields, "Name"));
        return rows;
    }
    bool waitForState(corvessa::HybridContainer& container, corvessa::RuntimeState::Kind kind) {
        return eventually([&] { return container.runtimeController()->state().kind == kind; });
    }
    bool logged(const std::string& message) const {
        auto entries = logs->entries();
        return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.message == message; });
    }
    std::size_t manifestRequests() const { return server.requests(testsupport::WebRuntimeApp::kManifestPath).size(); }

    testsupport::TemporaryDataRoot root{"GallowinEndToEnd."};
    testsupport::PlatformServer server;
    std::string userKey;
    std::shared_ptr<outside::quorvanesdk::QVSDKLogger> logs = outside::quorvanesdk::QVSDKLogger::shared("VSDKLogger");
    platform::web::MainLoop loop;
};

TEST_F(GallowinEndToEndWebTest, BootsFromAnEmptyCacheAnswersThroughTheWorkerReBootsAndBootsOfflineFromTheCache) {
    auto manager = makeManager();
    ASSERT_NE(manager, nullptr);
    auto bootstrapper = manager->bootstrapper();
    Worker::putRows(*bootstrapper->sqliteStore(), {{Worker::objectInfoKey("Account"), kAccountInfo}});

    // The container boots first and waits; the runtime's boot downloads and brings the page in.
    auto container = makeContainer(*bootstrapper);
    container->bootstrap();
    ASSERT_EQ(boot(*manager), "none");
    EXPECT_EQ(manifestRequests(), 1u);
    ASSERT_TRUE(waitForState(*container, corvessa::RuntimeState::Kind::ready))
        << container->runtimeController()->state().description();
    EXPECT_TRUE(bootstrapper->isVWRBootstrapped());

    // The worker's services: the draft queue once it is ready; a record over HTTPS the first time, then
    // from the store; an object description and a list query from the store.
    EXPECT_EQ(draftQueue(*manager), "set none");
    auto provider = std::make_shared<DastrelDataProvider>();
    provider->configureWithService(manager);
    EXPECT_EQ(recordName(*provider), "Acme");
    EXPECT_EQ(recordName(*provider), "Acme");
    const auto recordRequests = server.requests(kRecordPath);
    ASSERT_EQ(recordRequests.size(), 1u);
    EXPECT_EQ(recordRequests[0].header("Authorization"), "Bearer token");  // the SDK's REST client
    EXPECT_EQ(objectLabel(*provider), "Accounts");
    EXPECT_EQ(listedAccounts(*provider), std::vector<std::string>{"001A:Acme"});

    // A module invalidation from the worker: the runtime plugin's listener marks the modules stale and
    // re-boots the container, which downloads again and brings a new page.
    bootstrapper->registerOnModuleInvalidation(
        [bootstrapper, weakContainer = std::weak_ptr(container)](const std::string&) {
            bootstrapper->setModulesInvalidated(true);
            if (auto alive = weakContainer.lock()) alive->bootstrap();
        });
    auto context = bootstrapper->workerEnvironment()->boundContext();
    ASSERT_NE(context, nullptr);
    context->queue()->sync([&] {
        ASSERT_TRUE(context
                        ->evaluate("__cumulex.plugins.ModuleManagementPlugin.invalidateModule('c/recordView', null)",
                                   std::nullopt)
                        .isSuccess());
    });
    ASSERT_TRUE(eventually([&] { return logged("[Gallowin] Runtime loaded on WebView"); }));
    EXPECT_TRUE(logged("[Gallowin] Received invalidate Module for: c/recordView."));
    EXPECT_EQ(manifestRequests(), 2u);
    ASSERT_TRUE(waitForState(*container, corvessa::RuntimeState::Kind::ready))
        << container->runtimeController()->state().description();
    EXPECT_EQ(recordName(*provider), "Acme");

    // Without the server, a second manager over the same folder and key boots from the cache and answers
    // from the store.
    server.stop();
    auto offline = makeManager();
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(boot(*offline), "none");
    EXPECT_EQ(draftQueue(*offline), "set none");
    auto offlineProvider = std::make_shared<DastrelDataProvider>();
    offlineProvider->configureWithService(offline);
    EXPECT_EQ(recordName(*offlineProvider), "Acme");
    EXPECT_EQ(objectLabel(*offlineProvider), "Accounts");
    EXPECT_EQ(listedAccounts(*offlineProvider), std::vector<std::string>{"001A:Acme"});

    // A container made after the boot gets the runtime's page when its controller boots.
    auto laterContainer = makeContainer(*offline->bootstrapper());
    laterContainer->bootstrap();
    EXPECT_TRUE(waitForState(*laterContainer, corvessa::RuntimeState::Kind::ready))
        << laterContainer->runtimeController()->state().description();

    // A manager released while its draft-queue request boots still gets an answer with an error.
    Arrival<std::string> orphaned;
    makeManager()->requestDraftQueue([&orphaned](auto queue, ErrorPtr error) {
        orphaned.set(std::string(queue ? "set " : "none ") + describe(error));
    });
    EXPECT_EQ(await(orphaned), "none The runtime service manager was released before the boot completed.");
}

}  // namespace
}  // namespace gallowin
