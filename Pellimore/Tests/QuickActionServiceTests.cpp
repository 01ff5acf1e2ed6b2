/*
 * Checks the quick action service in isolation: how it builds requests, decodes and filters
 * answers, and gathers the answers for several objects into a single callback. A held network
 * keeps each request until the test answers it by index, so a test chooses the order, the thread
 * and even whether an answer comes at all. Callbacks normally go through the main queue, so a test
 * answers, drains the queue and then looks at its Outcome. The exception is a request that cannot
 * be built, which is reported straight from the fetch call.
 */
#include "Pellimore/Services/QuickActionService/PrimingError.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/HeldNetwork.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"

#include <gtest/gtest.h>

#include <thread>

namespace pellimore {
namespace {

using platform::dispatch::DispatchQueue;
using platform::dispatch::MainQueue;
using platform::foundation::GenericError;
using platform::foundation::JSON;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URLComponents;

// Collects the single callback of a fetch and counts how often it ran.
struct Outcome {
    QuickActionServicing::Callback callback() {
        // The closure keeps a raw pointer to this Outcome, so the Outcome must stay in place until
        // the callback has run or been dropped. A copy made in between would not receive the
        // result.
        return [this](Result<QuickActionFetchResult> result) {
            ++calls;
            onMain = DispatchQueue::main()->isCurrent();
            this->result.emplace(std::move(result));
        };
    }
    int calls = 0;
    bool onMain = false;
    std::optional<Result<QuickActionFetchResult>> result;
};

std::string allBody(const std::vector<JSON>& actions) { return JSON(actions).dump(); }

JSON kObjectAction(const std::string& name, const std::string& type, const std::string& label = "L") {
    return {{"label", label}, {"name", name}, {"type", type}};
}

std::vector<std::string> actionNames(const std::vector<tessaline::QuickAction>& actions) {
    std::vector<std::string> names;
    for (const auto& action : actions) names.push_back(action.actionName());
    return names;
}

class QuickActionServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main queue outlives a test, so blocks left over from an earlier one are run off
        // before this test counts its own callbacks.
        MainQueue::drain();
        service->setNetwork(network);
        service->setCache(cache);
        service->setLogger(logger);
    }

    std::shared_ptr<QuickActionService> service = std::make_shared<QuickActionService>();
    std::shared_ptr<testsupport::HeldNetwork> network = std::make_shared<testsupport::HeldNetwork>();
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
};

TEST_F(QuickActionServiceTest, IdentifierAndConfigure) {
    EXPECT_EQ(QuickActionService::serviceIdentifier(), tessaline::ServiceIdentifier("QuickActionService", 1));
    auto fresh = std::make_shared<QuickActionService>();
    EXPECT_FALSE(fresh->network());
    auto api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u", "U", std::nullopt, std::nullopt), nullptr,
        network, cache, nullptr, nullptr, nullptr, nullptr);
    fresh->configure(api);
    EXPECT_EQ(fresh->network(), network);
    EXPECT_EQ(fresh->cache(), cache);
    EXPECT_FALSE(fresh->logger());
}

TEST_F(QuickActionServiceTest, AllRequestPutsTheNameIntoOneEncodedSegment) {
    // Encoding keeps each name in one segment: in x#y z a raw # would start the fragment, so it
    // becomes %23 and the space %20. The apostrophe is allowed in a path and stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"Account", "/services/data/v56.0/kobjects/Account/quickActions"},
        {"a/b?x", "/services/data/v56.0/kobjects/a%2Fb%3Fx/quickActions"},
        {"O'Brien\\", "/services/data/v56.0/kobjects/O'Brien%5C/quickActions"},
        {"x#y z", "/services/data/v56.0/kobjects/x%23y%20z/quickActions"},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        auto request = service->getRequestForType(QuickActionRequestType::All, name);
        ASSERT_TRUE(request);
        const auto& url = request->baseRequest.url();
        EXPECT_EQ(url.absoluteString(), path);
        EXPECT_FALSE(url.query());
        EXPECT_EQ(url.lastPathComponent(), "quickActions");
        EXPECT_EQ(request->baseRequest.httpMethod(), "GET");
        EXPECT_EQ(request->baseRequest.timeoutInterval(), 60.0);
        EXPECT_EQ(request->requiresAuthentication, true);
        EXPECT_TRUE(request->shouldRefreshOn403);
    }
}

TEST_F(QuickActionServiceTest, MasterLayoutRequestQuotesTheNameAsOneLiteral) {
    const std::pair<std::string, std::string> cases[] = {
        {"Account", "'Account'"},
        {"O'Brien\\", "'O\\'Brien\\\\'"},
        {"a/b?x&q=1#f", "'a/b?x&q=1#f'"},
        {"' OR ''='", "'\\' OR \\'\\'=\\''"},
    };
    for (const auto& [name, literal] : cases) {
        SCOPED_TRACE(name);
        auto request = service->getRequestForType(QuickActionRequestType::MasterLayout, name);
        ASSERT_TRUE(request);
        auto components = URLComponents::fromURL(request->baseRequest.url());
        ASSERT_TRUE(components);
        EXPECT_EQ(components->path, "/services/data/v56.0/query");
        // A single item means that & inside a name was encoded; raw, a/b?x&q=1#f would yield a
        // second q and a fragment.
        ASSERT_EQ(components->queryItems.size(), 1u);
        EXPECT_EQ(components->queryItems[0].name, "q");
        EXPECT_EQ(components->queryItems[0].value,
                  "SELECT ActionListContext, ApiName, IconHeight, IconUrl, Id, Label, PrimaryColor, Subtype, Type "
                  "FROM PlatformAction WHERE ActionListContext = 'Record' AND SourceEntity = " +
                      literal);
        EXPECT_EQ(request->requiresAuthentication, true);
    }
}

TEST_F(QuickActionServiceTest, NamesThatWouldNameAnotherResourceGiveNoRequest) {
    // As a path segment an empty name leaves a gap, and the dot names are resolved away, with ..
    // leading to the parent. The master layout type refuses the same names, although there they
    // would only sit inside a literal.
    for (const char* name : {"", ".", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(service->getRequestForType(QuickActionRequestType::All, name));
        EXPECT_FALSE(service->getRequestForType(QuickActionRequestType::MasterLayout, name));
    }
}

TEST_F(QuickActionServiceTest, AllResponseKeepsTheObjectsWebComponentActions) {
    // The type need not equal VelmoraWebComponent, as the X suffix passes, but StandardButton is
    // dropped. The name must start with the object's name and a dot: AccountX.Call and the bare
    // Account both fail that. Two of the six rows remain.
    JSON body = JSON::array({
        kObjectAction("Account.Call", "VelmoraWebComponentX", "Call"),
        kObjectAction("Account.Std", "StandardButton"),
        kObjectAction("Contact.Call", "VelmoraWebComponent"),
        kObjectAction("AccountX.Call", "VelmoraWebComponent"),
        kObjectAction("Account", "VelmoraWebComponent"),
        {{"actionEnumOrId", "0JV1"}, {"label", "Log"}, {"name", "Account.Log"}, {"type", "VelmoraWebComponent"}},
    });
    auto actions = service->processAllQuickActionsResponse(body.dump(), "Account");
    EXPECT_EQ(actionNames(actions), (std::vector<std::string>{"Account.Call", "Account.Log"}));
    EXPECT_EQ(actions[0].attributes(), (JSON{{"label", "Call"}}));
    EXPECT_FALSE(actions[0].target());
    EXPECT_FALSE(actions[0].org());
    EXPECT_FALSE(actions[0].original());
    EXPECT_TRUE(logger->lines().empty());
}

TEST_F(QuickActionServiceTest, UndecodableBodiesGiveEmptyListsAndOneErrorLine) {
    // The bodies are text that is no JSON, the wrong top-level shape for each type, a missing name
    // or Type, and a width given as text where a number is expected. A malformed row is a decoding
    // error, unlike a row that is merely filtered out.
    const std::pair<QuickActionRequestType, std::string> cases[] = {
        {QuickActionRequestType::All, "not json"},
        {QuickActionRequestType::All, R"({"records":[]})"},
        {QuickActionRequestType::All, R"([{"label":"L","type":"VelmoraWebComponent"}])"},
        {QuickActionRequestType::MasterLayout, "[]"},
        {QuickActionRequestType::MasterLayout, R"({"records":[{"ApiName":"A.b","Label":"L"}]})"},
        {QuickActionRequestType::MasterLayout,
         R"({"records":[{"ApiName":"A.b","Label":"L","Type":"T","IconWidth":"24"}]})"},
    };
    for (const auto& [type, body] : cases) {
        SCOPED_TRACE(body);
        logger->clear();
        auto actions = type == QuickActionRequestType::All
                           ? service->processAllQuickActionsResponse(body, "A")
                           : service->processMasterLayoutQuickActionsResponse(body, "A");
        EXPECT_TRUE(actions.empty());
        ASSERT_EQ(logger->lines().size(), 1u);
        const std::string prefix = type == QuickActionRequestType::All ? "Failed to decode AllQAs with "
                                                                       : "Failed to decode MasterLayoutQAs with ";
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. The size check after it asks for some error text behind the prefix.
        EXPECT_EQ(logger->lines()[0].first.rfind(prefix, 0), 0u) << logger->lines()[0].first;
        EXPECT_GT(logger->lines()[0].first.size(), prefix.size());
        EXPECT_EQ(logger->lines()[0].second, tessaline::LogLevel::error);
    }
    // The logger is optional: without one, a bad body still gives an empty list.
    service->setLogger(nullptr);
    EXPECT_TRUE(service->processAllQuickActionsResponse("not json", "A").empty());
}

TEST_F(QuickActionServiceTest, MasterLayoutRowsNeedAWebComponentSubtypeAndCarryFiveAttributes) {
    // The Subtype decides, not the Type: Case.NoSubtype has the fitting text in Type and is still
    // dropped, as is Case.Other with Flow. Account.X has the right Subtype but belongs to another
    // object. Case.Full and Case.Bare remain, in body order.
    JSON body = {
        {"records",
         JSON::array({
             {{"ApiName", "Case.Full"},
              {"Label", "Full"},
              {"Type", "QuickAction"},
              {"IconUrl", "https://h/i.png"},
              {"PrimaryColor", "#fff"},
              {"Subtype", "VelmoraWebComponentX"},
              {"IconWidth", 24},
              {"IconHeight", 48},
              {"Id", "0JV"},
              {"ActionListContext", "Record"}},
             {{"ApiName", "Case.Bare"},
              {"Label", "Bare"},
              {"Type", "QuickAction"},
              {"Subtype", "VelmoraWebComponent"},
              {"IconUrl", nullptr}},
             {{"ApiName", "Case.NoSubtype"}, {"Label", "N"}, {"Type", "VelmoraWebComponent"}},
             {{"ApiName", "Case.Other"}, {"Label", "O"}, {"Type", "QuickAction"}, {"Subtype", "Flow"}},
             {{"ApiName", "Account.X"}, {"Label", "X"}, {"Type", "QuickAction"}, {"Subtype", "VelmoraWebComponent"}},
         })}};
    auto actions = service->processMasterLayoutQuickActionsResponse(body.dump(), "Case");
    ASSERT_EQ(actionNames(actions), (std::vector<std::string>{"Case.Full", "Case.Bare"}));
    EXPECT_EQ(actions[0].attributes(), (JSON{{"label", "Full"},
                                             {"imageURL", "https://h/i.png"},
                                             {"primaryColor", "#fff"},
                                             {"iconWidth", 24},
                                             {"iconHeight", 48}}));
    // All five keys are present even where the row lacks a value, but the fillers differ: the null
    // URL and the missing sizes become empty strings, while the missing colour becomes JSON null.
    EXPECT_EQ(
        actions[1].attributes(),
        (JSON{{"label", "Bare"}, {"imageURL", ""}, {"primaryColor", nullptr}, {"iconWidth", ""}, {"iconHeight", ""}}));
}

TEST_F(QuickActionServiceTest, EmptyListCompletesOnTheMainQueue) {
    Outcome outcome;
    service->fetchQuickActions({}, QuickActionRequestType::All, true, outcome.callback());
    // Even with nothing to fetch, the callback waits for the main queue instead of running inside
    // the call.
    EXPECT_EQ(outcome.calls, 0);
    MainQueue::drain();
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMain);
    ASSERT_TRUE(outcome.result->isSuccess());
    EXPECT_FALSE(outcome.result->value().servedFromCache);
    EXPECT_TRUE(outcome.result->value().quickActions.empty());
}

TEST_F(QuickActionServiceTest, AnswersAreCachedAndServeLaterCalls) {
    const std::string body = allBody({kObjectAction("Account.Call", "VelmoraWebComponent")});
    Outcome first;
    service->fetchQuickActions({"Account"}, QuickActionRequestType::All, true, first.callback());
    ASSERT_EQ(network->requests().size(), 1u);
    network->answer(0, body);
    MainQueue::drain();
    ASSERT_EQ(first.calls, 1);
    ASSERT_TRUE(first.result->isSuccess());
    EXPECT_FALSE(first.result->value().servedFromCache);
    EXPECT_EQ(actionNames(first.result->value().quickActions.at("Account")), std::vector<std::string>{"Account.Call"});
    // The body is cached as received, so a cached answer goes through decoding and filtering again
    // when it is read.
    EXPECT_EQ(cache->load("AllAccount"), body);

    Outcome second;
    service->fetchQuickActions({"Account"}, QuickActionRequestType::All, true, second.callback());
    MainQueue::drain();
    EXPECT_EQ(network->requests().size(), 1u);
    ASSERT_EQ(second.calls, 1);
    EXPECT_TRUE(second.result->value().servedFromCache);
    EXPECT_EQ(actionNames(second.result->value().quickActions.at("Account")), std::vector<std::string>{"Account.Call"});

    Outcome bypass;
    // Passing false skips reading the cache, so a request goes out although a usable entry exists.
    service->fetchQuickActions({"Account"}, QuickActionRequestType::All, false, bypass.callback());
    EXPECT_EQ(network->requests().size(), 2u);
}

TEST_F(QuickActionServiceTest, CachedListEmptyAfterFilteringGoesToTheNetwork) {
    // The entries are one whose only row is filtered out, one that cannot be decoded and one that
    // is usable. The first two count as misses, so request 0 is for Account and request 1 for
    // Contact, while Lead needs none.
    cache->save(allBody({kObjectAction("Account.Std", "StandardButton")}), "AllAccount");
    cache->save("garbage", "AllContact");
    cache->save(allBody({kObjectAction("Lead.Call", "VelmoraWebComponent")}), "AllLead");
    Outcome outcome;
    service->fetchQuickActions({"Account", "Contact", "Lead"}, QuickActionRequestType::All, true, outcome.callback());
    ASSERT_EQ(network->requests().size(), 2u);
    network->answer(0, "[]");
    network->answer(1, "undecodable");
    MainQueue::drain();
    ASSERT_EQ(outcome.calls, 1);
    const auto& value = outcome.result->value();
    // One object served from the cache is enough to set the flag for the whole result, though the
    // other two were fetched.
    EXPECT_TRUE(value.servedFromCache);
    EXPECT_TRUE(value.quickActions.at("Account").empty());
    EXPECT_TRUE(value.quickActions.at("Contact").empty());
    EXPECT_EQ(actionNames(value.quickActions.at("Lead")), std::vector<std::string>{"Lead.Call"});
    // A new body is stored whether or not it decodes; a later call would treat this one as a miss
    // again.
    EXPECT_EQ(cache->load("AllContact"), "undecodable");
}

TEST_F(QuickActionServiceTest, OneNetworkErrorFailsTheWholeCallWithTheLastError) {
    Outcome outcome;
    service->fetchQuickActions({"A", "B", "C"}, QuickActionRequestType::MasterLayout, false, outcome.callback());
    ASSERT_EQ(network->requests().size(), 3u);
    // Answers arrive in the order 0, 2, 1, so the reported error is the last to arrive, not that
    // of the last name. An early error does not cut the call short.
    network->answer(0, R"({"records":[]})");
    network->answer(2, std::nullopt, makeError(GenericError("first")));
    network->answer(1, R"({"records":[]})", makeError(GenericError("last")));
    MainQueue::drain();
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.result->isFailure());
    EXPECT_EQ(outcome.result->error()->description(), "last");
    // A body that comes together with an error is cached all the same; C brought no body, so
    // nothing was stored for it.
    EXPECT_EQ(cache->load("MasterLayoutB"), R"({"records":[]})");
    EXPECT_FALSE(cache->load("MasterLayoutC"));
}

TEST_F(QuickActionServiceTest, NoNetworkOrNoDataLeavesTheObjectWithoutEntry) {
    Outcome outcome;
    service->fetchQuickActions({"A", "B"}, QuickActionRequestType::All, true, outcome.callback());
    // Neither data nor error still counts as an answer, so the call can finish, but it adds no
    // entry. The [] for B does add one, an empty list, which lets a caller tell the two apart.
    network->answer(0, std::nullopt);
    network->answer(1, "[]");
    MainQueue::drain();
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.result->isSuccess());
    EXPECT_EQ(outcome.result->value().quickActions.count("A"), 0u);
    EXPECT_EQ(outcome.result->value().quickActions.count("B"), 1u);

    // Without a network, a name the cache cannot supply is passed over and the call succeeds. The
    // earlier answer for A had no data, so there is nothing cached to use.
    service->setNetwork(nullptr);
    Outcome offline;
    service->fetchQuickActions({"A"}, QuickActionRequestType::All, true, offline.callback());
    MainQueue::drain();
    ASSERT_EQ(offline.calls, 1);
    ASSERT_TRUE(offline.result->isSuccess());
    EXPECT_TRUE(offline.result->value().quickActions.empty());
}

TEST_F(QuickActionServiceTest, DuplicateNamesAreFetchedTwiceAndKeepOneEntry) {
    Outcome outcome;
    service->fetchQuickActions({"A", "A"}, QuickActionRequestType::All, false, outcome.callback());
    ASSERT_EQ(network->requests().size(), 2u);
    network->answer(0, allBody({kObjectAction("A.One", "VelmoraWebComponent")}));
    network->answer(1, allBody({kObjectAction("A.Two", "VelmoraWebComponent")}));
    MainQueue::drain();
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_EQ(outcome.result->value().quickActions.size(), 1u);
    // Both answers share the key A, and the later one replaces the earlier; the lists are not
    // merged.
    EXPECT_EQ(actionNames(outcome.result->value().quickActions.at("A")), std::vector<std::string>{"A.Two"});
}

TEST_F(QuickActionServiceTest, UnbuildableRequestFailsAtOnceAndNothingFollows) {
    cache->save(allBody({kObjectAction("B.Call", "VelmoraWebComponent")}), "AllB");
    Outcome outcome;
    // Names are taken in order: A is sent, the empty name cannot become a request and ends the
    // call, and C is not reached.
    service->fetchQuickActions({"A", "", "C"}, QuickActionRequestType::All, true, outcome.callback());
    // No drain has happened yet: this failure is delivered from inside fetchQuickActions, so a
    // caller must be ready for its callback before the call returns.
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.onMain);
    ASSERT_TRUE(outcome.result->isFailure());
    auto error = std::dynamic_pointer_cast<const PrimingError>(outcome.result->error());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), PrimingError::Kind::failedToObtainQuickActions);

    ASSERT_EQ(network->requests().size(), 1u);
    // The request for A is already out, so its answer still arrives and is cached, but it must not
    // cause a second callback.
    network->answer(0, "[]");
    MainQueue::drain();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(cache->load("AllA"), "[]");
}

TEST_F(QuickActionServiceTest, ReleasedServiceStillCompletesButWritesNothing) {
    Outcome outcome;
    service->fetchQuickActions({"A"}, QuickActionRequestType::All, false, outcome.callback());
    ASSERT_EQ(network->requests().size(), 1u);
    // The pending request does not keep the service alive, so this destroys it with the answer
    // still outstanding.
    service.reset();
    network->answer(0, "[]");
    MainQueue::drain();
    ASSERT_EQ(outcome.calls, 1);
    // The caller is still told, but with the service gone the answer is neither decoded nor
    // stored, hence a success with an empty map.
    ASSERT_TRUE(outcome.result->isSuccess());
    EXPECT_TRUE(outcome.result->value().quickActions.empty());
    EXPECT_EQ(cache->saves(), 0);
}

TEST_F(QuickActionServiceTest, AnswersFromManyThreadsAreCollectedOnce) {
    constexpr int kObjects = 32;
    std::vector<std::string> names;
    for (int i = 0; i < kObjects; ++i) names.push_back("O" + std::to_string(i));
    Outcome outcome;
    service->fetchQuickActions(names, QuickActionRequestType::All, false, outcome.callback());
    ASSERT_EQ(network->requests().size(), static_cast<std::size_t>(kObjects));
    std::vector<std::thread> threads;
    for (int i = 0; i < kObjects; ++i) {
        // The completions run concurrently and all add to one call's result, so unguarded access
        // could lose entries or upset the callback count.
        threads.emplace_back([this, i] {
            network->answer(i, allBody({kObjectAction("O" + std::to_string(i) + ".Go", "VelmoraWebComponent")}));
        });
    }
    // All answers must be in before the drain; an earlier one could find the queue empty and the
    // callback not yet run.
    for (auto& thread : threads) thread.join();
    MainQueue::drain();
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.result->isSuccess());
    EXPECT_EQ(outcome.result->value().quickActions.size(), static_cast<std::size_t>(kObjects));
    EXPECT_EQ(cache->saves(), kObjects);
}

// A network that lets go of every completion without calling it.
class DroppingNetwork : public tessaline::Network {
public:
    // The unnamed completion is destroyed once the call is over, and that destruction is what the
    // service has to notice.
    void sendRequest(const tessaline::NetRequest&, SendRequestCompletion) override { ++sent; }
    void performNetworkRequest(const tessaline::NetworkRequest&, PerformRequestCompletion) override {}
    int sent = 0;
};

TEST_F(QuickActionServiceTest, ACompletionDroppedUncalledFailsTheCallOnceAndFreesIt) {
    auto dropping = std::make_shared<DroppingNetwork>();
    service->setNetwork(dropping);
    Outcome outcome;
    // The callback captures this token, so the token lives as long as some copy of the callback
    // does. The weak pointer then shows whether the last copy is gone.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> weakToken = token;
    auto callback = outcome.callback();
    service->fetchQuickActions(
        {"A", "B"}, QuickActionRequestType::All, false,
        [callback, token](Result<QuickActionFetchResult> result) { callback(std::move(result)); });
    // Otherwise the test's own reference would keep the token alive and the final check would
    // fail.
    token.reset();
    // Losing the first completion does not stop the second request, and the two losses together
    // give one callback.
    ASSERT_EQ(dropping->sent, 2);
    MainQueue::drain();
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMain);
    ASSERT_TRUE(outcome.result->isFailure());
    auto error = std::dynamic_pointer_cast<const PrimingError>(outcome.result->error());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), PrimingError::Kind::failedToObtainQuickActions);
    EXPECT_TRUE(weakToken.expired()) << "the call and the caller's callback are let go";
}

TEST_F(QuickActionServiceTest, ACompletionDroppedAfterTheServiceWentLetsTheCallGoUnanswered) {
    Outcome outcome;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> weakToken = token;
    auto callback = outcome.callback();
    service->fetchQuickActions(
        {"A"}, QuickActionRequestType::All, false,
        [callback, token](Result<QuickActionFetchResult> result) { callback(std::move(result)); });
    token.reset();
    ASSERT_EQ(network->requests().size(), 1u);
    service.reset();
    // The service shared this network, so only with both references gone are the held request and
    // its completion destroyed.
    network.reset();
    MainQueue::drain();
    // An answer arriving after the service has gone still completes the call, but a dropped
    // completion does not: without the service, nobody delivers the failure and the caller hears
    // nothing.
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_TRUE(weakToken.expired()) << "no cycle keeps the call alive";
}

}  // namespace
}  // namespace pellimore
