/*
 * Exercises the quick action service end to end, with the host's own network provider sending
 * requests to a local platform server. The fixture sets process-wide state (the signed-in user, an
 * extra trust anchor and the main queue's wake-up handler) and clears it afterwards, since later
 * tests in the same process would otherwise inherit it. Its fetch helper turns the asynchronous
 * call into a blocking one by draining the main queue on the test's own thread. Besides the
 * delivered result, the success cases look at what the server recorded and what the in-memory
 * cache holds.
 */
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Outside/TessalineImplementation/NetworkProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace pellimore {
namespace {

using outside::quorvanesdk::QVOAuthCredentials;
using outside::quorvanesdk::QVUserAccount;
using outside::quorvanesdk::QVUserAccountManager;
using platform::dispatch::MainQueue;
using platform::foundation::JSON;
using platform::foundation::Result;
using testsupport::PlatformServer;

// The quick action service over the host's network provider, against the local platform server.
class QuickActionServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        QVOAuthCredentials::Endpoints endpoints;
        endpoints.instanceUrl = platform::foundation::URL::fromString(server.baseURL());
        QVUserAccountManager::shared().setCurrentUser(
            std::make_shared<QVUserAccount>("005", "00D", std::make_shared<QVOAuthCredentials>(endpoints, "tok-qa")));
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        // The handler holds the wake-up state itself: a posting thread may still be inside it after
        // TearDown has removed it.
        MainQueue::setWakeUpHandler([wake = wake] {
            // Taking the mutex before notifying closes a gap: the predicate in fetch reads the
            // queue's count, which this mutex does not guard, so a post landing between that check
            // and the wait would otherwise wake nobody.
            std::lock_guard lock(wake->mutex);
            wake->posted.notify_all();
        });
        service->setNetwork(std::make_shared<outside::tessalineimplementation::NetworkProvider>());
        service->setCache(cache);
    }
    void TearDown() override {
        MainQueue::setWakeUpHandler(nullptr);
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
        server.stop();
    }

    // Fetches and drains the main queue until the callback has run (at most 10 s).
    std::optional<Result<QuickActionFetchResult>> fetch(const std::vector<std::string>& names,
                                                        QuickActionRequestType type) {
        std::optional<Result<QuickActionFetchResult>> outcome;
        service->fetchQuickActions(names, type, true,
                                   [&](Result<QuickActionFetchResult> result) { outcome.emplace(std::move(result)); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!outcome) {
            std::unique_lock lock(wake->mutex);
            // The predicate copes with spurious wake-ups and with blocks posted before the wait
            // began. It yields false only when the deadline passes with nothing queued; the loop
            // then ends and the caller gets an empty outcome.
            if (!wake->posted.wait_until(lock, deadline, [] { return MainQueue::pendingCount() > 0; })) break;
            // The lock has to go before draining: a drained block that posts again could run the
            // wake-up handler on this thread, and locking the same non-recursive mutex twice would
            // deadlock.
            lock.unlock();
            MainQueue::drain();
        }
        return outcome;
    }

    static std::vector<std::string> names(const std::vector<tessaline::QuickAction>& actions) {
        std::vector<std::string> result;
        for (const auto& action : actions) result.push_back(action.actionName());
        return result;
    }

    PlatformServer server;
    std::shared_ptr<QuickActionService> service = std::make_shared<QuickActionService>();
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    struct WakeUp {
        std::mutex mutex;
        std::condition_variable posted;
    };
    const std::shared_ptr<WakeUp> wake = std::make_shared<WakeUp>();
};

TEST_F(QuickActionServerTest, AllSourceFetchesEachObjectByItsEncodedPath) {
    auto outcome = fetch({"Account", "a/b?x"}, QuickActionRequestType::All);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->isSuccess()) << outcome->error()->description();
    const auto& actions = outcome->value().quickActions;
    EXPECT_FALSE(outcome->value().servedFromCache);
    EXPECT_EQ(names(actions.at("Account")), (std::vector<std::string>{"Account.LogACall", "Account.PlanVisit"}));
    EXPECT_EQ(actions.at("Account")[0].attributes(), (JSON{{"label", "Log a Call"}}));
    EXPECT_EQ(names(actions.at("a/b?x")), (std::vector<std::string>{"a/b?x.LogACall", "a/b?x.PlanVisit"}));

    // The name stays one path segment because its slash and question mark are percent-encoded.
    // Sent raw, a/b?x would add a segment and start a query.
    auto encoded = server.requests("/services/data/v56.0/kobjects/a%2Fb%3Fx/quickActions");
    ASSERT_EQ(encoded.size(), 1u);
    EXPECT_TRUE(encoded[0].query.empty());
    EXPECT_EQ(encoded[0].header("Authorization"), "Bearer tok-qa");
    // Cache keys are the request type's name followed by the raw object name, not the encoded one.
    EXPECT_TRUE(cache->load("AllAccount"));
    EXPECT_TRUE(cache->load("Alla/b?x"));

    // With the record wiped, an empty request list afterwards shows that the second fetch never
    // reached the server.
    server.clearRequests();
    auto again = fetch({"Account"}, QuickActionRequestType::All);
    ASSERT_TRUE(again && again->isSuccess());
    EXPECT_TRUE(again->value().servedFromCache);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(QuickActionServerTest, MasterLayoutSourceQueriesWithTheNameAsOneLiteral) {
    // The name holds one apostrophe and one backslash, both of which need escaping inside the
    // quoted query value.
    const std::string object = "O'Brien\\";
    auto outcome = fetch({object}, QuickActionRequestType::MasterLayout);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->isSuccess()) << outcome->error()->description();
    const auto& actions = outcome->value().quickActions.at(object);
    ASSERT_EQ(names(actions), (std::vector<std::string>{object + ".LogACall", object + ".PlanVisit"}));
    EXPECT_EQ(actions[0].attributes(), (JSON{{"label", "Log a Call"},
                                             {"imageURL", server.url("/icons/log_a_call.png")},
                                             {"primaryColor", "3C97DD"},
                                             {"iconWidth", ""},
                                             {"iconHeight", 120}}));

    auto queries = server.requests("/services/data/v56.0/query");
    ASSERT_EQ(queries.size(), 1u);
    // This checks that the query survives the trip unchanged; the exact quoting is spelled out in
    // QuickActionServiceTests.
    EXPECT_EQ(queries[0].queryValue("q"), QuickActionService::masterLayoutQuery(object));
    EXPECT_EQ(queries[0].queryItems.size(), 1u);
    EXPECT_TRUE(cache->load("MasterLayout" + object));
}

TEST_F(QuickActionServerTest, ServerErrorFailsTheCall) {
    server.setFailureMode(PlatformServer::FailureMode::internalServerError);
    // A failing server has to surface as a failure, not as a success with empty lists.
    auto outcome = fetch({"Account", "Contact"}, QuickActionRequestType::All);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->isFailure());
}

}  // namespace
}  // namespace pellimore
