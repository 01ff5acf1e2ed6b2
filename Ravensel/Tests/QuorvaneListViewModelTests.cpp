/*
 * Checks the list view model against a scripted data provider. Creating the model or calling
 * reload starts a load, which queries the provider, publishes title, records and state, and writes
 * a component-load event. That event serves as the signal that a load has ended, so tests wait for
 * it before they read published fields. Answers are scripted before the query starts or, when
 * queries are held, before their release, which lets a test choose the order in which loads end.
 * Looped cases take a fresh platform, so the events of one case do not mix with those of another.
 */
#include "Ravensel/BaseComponents/ViewModels/QuorvaneListViewModel.h"
#include "Ravensel/Tests/ListTestSupport.h"
#include "Ravensel/Tests/RenderFixture.h"

#include "Platform/Dispatch/MainQueue.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

using platform::dispatch::MainQueue;
using testing::componentLoads;
using testing::numberedRows;
using testing::waitFor;

class ListViewModelTest : public ::testing::Test {
protected:
    // The properties text is pasted into the node's JSON as it stands, so it must be a complete
    // JSON object. The transaction id given here is the one the first test expects to find again
    // in both the query and the event.
    std::shared_ptr<QuorvaneListViewModel> load(const std::string& properties,
                                                LoadingContext loadingContext = LoadingContext::initialLoad) {
        const auto model = testing::node(R"({"definition": "rvl/list", "properties": )" + properties + "}");
        ComponentContext context(std::nullopt, provider, platform.api, nullptr, std::nullopt, std::nullopt,
                                 loadingContext, "transaction-7");
        return QuorvaneListViewModel::make(model, context);
    }

    // Waits until `count` loads have written their event.
    void awaitLoads(std::size_t count) {
        // The count is a total since the fixture was built, not since the last wait: a test that
        // reloads once waits for 1 and then for 2.
        waitFor([&] { return componentLoads(*platform.instrumentation).size() >= count; }, "list loads");
    }

    static std::vector<std::string> ids(const std::vector<RecordRepresentation>& records) {
        std::vector<std::string> result;
        for (const auto& record : records) result.push_back(record.recordId());
        return result;
    }

    // GoogleTest builds a new fixture for each test, so scripted answers, recorded queries and
    // events start afresh every time.
    std::shared_ptr<testing::ScriptedListProvider> provider = std::make_shared<testing::ScriptedListProvider>();
    testing::ListPlatform platform;
};

TEST_F(ListViewModelTest, ALoadQueriesTheNodeAndPublishesTitleRecordsAndOneEvent) {
    // The label arrives with an HTML entity, and the title is expected decoded: "Acc &amp; Co"
    // becomes "Acc & Co".
    provider->label = "Acc &amp; Co";
    provider->answerAll(numberedRows(2));
    auto viewModel = load(R"({"objectApiName": "Account", "fields": {"Name": "StringValue"},
                              "fieldMap": {"mainField": "Name"}})");
    // This has to be checked before the wait, because the state leaves loading once the load has
    // published.
    EXPECT_EQ(viewModel->loadingState(), LoadingState::loading);
    awaitLoads(1);

    const auto calls = provider->queries();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].policy, RavenselCachePolicy::cacheAndNetwork);
    EXPECT_EQ(calls[0].transactionId, "transaction-7");
    // The node gives neither size nor order, so the query carries size 0 and sorts by
    // LastViewedDate descending. The default of 5 rows belongs to the "hasViewMore" comparison and
    // does not reach the query.
    EXPECT_EQ(calls[0].query.size, 0);
    EXPECT_EQ(calls[0].query.orderBy, (QueryBuilding::OrderByClause{{{"LastViewedDate", "DESC"}}}));
    EXPECT_EQ(calls[0].query.whereMap, kestrimo::FreeJSONObject{});

    EXPECT_EQ(viewModel->title(), "Acc & Co");
    EXPECT_EQ(viewModel->loadingState(), LoadingState::complete);
    const auto records = viewModel->records();
    // An assertion that stops the test, because the next lines index into the records.
    ASSERT_EQ(ids(records), (std::vector<std::string>{"0011", "0012"}));
    EXPECT_EQ(records[0].objectType(), "Account");
    EXPECT_EQ(records[0].iconUrl(), "https://example.test/account.png");
    EXPECT_EQ(records[0].fieldmap(), (std::map<std::string, std::string>{{"mainField", "Name"}}));
    EXPECT_EQ(records[0].getValueForMappedField("mainField"), kestrimo::FreeJSONValue("Record 1"));

    const auto loads = componentLoads(*platform.instrumentation);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].transactionId, "transaction-7");
    EXPECT_EQ(loads[0].event.page->context, "native");
    EXPECT_EQ(loads[0].schema.data_type(), "component");
    EXPECT_EQ(loads[0].schema.type(), "rvl/list");
    EXPECT_EQ(loads[0].schema.number_of_items(), 2u);
    EXPECT_TRUE(loads[0].schema.is_success());
    EXPECT_EQ(loads[0].schema.cache_policy(), "CacheAndNetwork");
    EXPECT_FALSE(loads[0].schema.is_forced_refresh());
}

// "hasViewMore" compares the records with the rows the list shows: the node's "size", else 5.
TEST_F(ListViewModelTest, HasViewMoreComparesWithTheRowsShown) {
    // The flag is true when there are strictly more records than rows shown: 5 against the default
    // 5 is false, 6 is true, and with size 2 three records are enough. A negative size is compared
    // as given, not replaced by 5, so one record against -4 gives true.
    struct Case {
        const char* properties;
        int records;
        bool hasViewMore;
    } cases[] = {
        {R"({"objectApiName": "Account"})", 5, false},
        {R"({"objectApiName": "Account"})", 6, true},
        {R"({"objectApiName": "Account", "size": 7})", 7, false},
        {R"({"objectApiName": "Account", "size": 2})", 3, true},
        {R"({"objectApiName": "Account", "size": -4})", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        // With a platform per case, the event at index 0 is the one this case wrote.
        testing::ListPlatform fresh;
        provider->answerAll(numberedRows(c.records));
        const auto model = testing::node(std::string(R"({"definition": "rvl/list", "properties": )") + c.properties + "}");
        auto viewModel = QuorvaneListViewModel::make(model, ComponentContext(std::nullopt, provider, fresh.api));
        waitFor([&] { return !componentLoads(*fresh.instrumentation).empty(); }, "list load");
        EXPECT_EQ(componentLoads(*fresh.instrumentation)[0].schema.has_view_more(), c.hasViewMore);
    }
}

TEST_F(ListViewModelTest, AFailedLoadLogsShowsErrorAndKeepsTheRecordsOfTheLastLoad) {
    provider->answerAll(numberedRows(3));
    auto viewModel = load(R"({"objectApiName": "Account"})");
    awaitLoads(1);
    // From here the provider fails queries of this policy, which is the one the reload uses, so
    // the second load ends in error while the first has already published three rows.
    provider->fail(RavenselCachePolicy::cacheAndNetwork);
    viewModel->reload();
    awaitLoads(2);

    EXPECT_EQ(viewModel->loadingState(), LoadingState::error);
    EXPECT_EQ(ids(viewModel->records()), (std::vector<std::string>{"0011", "0012", "0013"}));
    EXPECT_EQ(viewModel->title(), "Account");
    EXPECT_EQ(platform.logger->messages(),
              (std::vector<std::string>{"QuorvaneListViewModel -- The network connection was lost."}));
    const auto failed = componentLoads(*platform.instrumentation)[1].schema;
    EXPECT_FALSE(failed.is_success());
    EXPECT_EQ(failed.status_message(), "The network connection was lost.");
    // One query for each of the two loads; a retry from the cache would make it three.
    EXPECT_EQ(provider->queries().size(), 2u) << "an initial load that fails is not retried";
}

TEST_F(ListViewModelTest, AnEmptyAnswerPublishesTheTitleAndTheEmptyState) {
    provider->answerAll({});
    auto viewModel = load(R"({"objectApiName": "Account"})");
    awaitLoads(1);
    EXPECT_EQ(viewModel->loadingState(), LoadingState::empty);
    EXPECT_EQ(viewModel->title(), "Account");
}

// A pull to refresh that fails on the network runs once more from the cache.
TEST_F(ListViewModelTest, AnOfflineRefreshPublishesTheCachedRecords) {
    // The cache either answers with two rows or has no scripted answer. In the second case the
    // retry fails as well, and the load ends in error with no records.
    struct Case {
        const char* name;
        bool cached;
        LoadingState state;
        std::vector<std::string> records;
    } cases[] = {
        {"cache holds rows", true, LoadingState::complete, {"0011", "0012"}},
        {"cache empty too", false, LoadingState::error, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ListPlatform fresh;
        auto scripted = std::make_shared<testing::ScriptedListProvider>();
        // Nothing is scripted for the network policy in either case, so the first query fails and
        // leads to the second one.
        if (c.cached) scripted->answer(RavenselCachePolicy::cacheOnly, numberedRows(2));
        const auto model = testing::node(R"({"definition": "rvl/timedList", "properties": {"objectApiName": "Event"}})");
        auto viewModel = QuorvaneListViewModel::make(
            model, ComponentContext(std::nullopt, scripted, fresh.api, nullptr, std::nullopt, std::nullopt,
                                    LoadingContext::pullToRefresh));
        waitFor([&] { return !componentLoads(*fresh.instrumentation).empty(); }, "list load");

        EXPECT_EQ(viewModel->loadingState(), c.state);
        EXPECT_EQ(ids(viewModel->records()), c.records);
        const auto calls = scripted->queries();
        // Two queries belong to one load. Its event keeps the policy the load started with, so it
        // reports "NetworkOnly" even when the rows came from the cache, and success follows the
        // retry.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].policy, RavenselCachePolicy::networkOnly);
        EXPECT_EQ(calls[1].policy, RavenselCachePolicy::cacheOnly);
        const auto event = componentLoads(*fresh.instrumentation)[0].schema;
        EXPECT_EQ(event.is_success(), c.cached);
        EXPECT_EQ(event.cache_policy(), "NetworkOnly");
        EXPECT_TRUE(event.is_forced_refresh());
        EXPECT_EQ(event.type(), "rvl/timedList");
    }
}

TEST_F(ListViewModelTest, TwoQuickReloadsBothPublishInTheOrderTheyEnd) {
    provider->answerAll(numberedRows(1));
    // Held queries stay open until released by index. Waiting for each one to arrive before
    // starting the next fixes the numbering: 0 is the first load, 1 is the reload.
    provider->setHold(true);
    auto viewModel = load(R"({"objectApiName": "Account"})");
    waitFor([&] { return provider->heldCount() == 1; }, "the first query");
    viewModel->reload();
    waitFor([&] { return provider->heldCount() == 2; }, "the second query");

    // A held query takes the answer that is set when it is released, not when it was made. The
    // first load therefore publishes 2 rows although 1 was scripted at its start, which makes the
    // two loads distinguishable.
    provider->answerAll(numberedRows(2));
    provider->release(0);
    awaitLoads(1);
    EXPECT_EQ(viewModel->records().size(), 2u);
    provider->answerAll(numberedRows(3));
    provider->release(1);
    awaitLoads(2);
    EXPECT_EQ(viewModel->records().size(), 3u);
    EXPECT_EQ(viewModel->loadingState(), LoadingState::complete);
}

// A load that ends after a later-started load has published changes nothing; its event is still written.
TEST_F(ListViewModelTest, ALateAnswerOfAnEarlierLoadChangesNoField) {
    provider->answerAll(numberedRows(1));
    provider->setHold(true);
    auto viewModel = load(R"({"objectApiName": "Account"})");
    waitFor([&] { return provider->heldCount() == 1; }, "the first query");
    viewModel->reload();
    waitFor([&] { return provider->heldCount() == 2; }, "the second query");

    // The reload ends first here, with 3 rows. The earlier load is then made to fail, so if it
    // still published, both the error state and the records would give it away.
    provider->answerAll(numberedRows(3));
    provider->release(1);
    awaitLoads(1);
    provider->fail(RavenselCachePolicy::cacheAndNetwork);
    provider->release(0);
    awaitLoads(2);

    EXPECT_EQ(viewModel->records().size(), 3u);
    EXPECT_EQ(viewModel->loadingState(), LoadingState::complete);
    // Events are in the order the loads end, so index 1 is the failed earlier load.
    EXPECT_FALSE(componentLoads(*platform.instrumentation)[1].schema.is_success());
}

TEST_F(ListViewModelTest, WithoutADataProviderTheListIsInError) {
    const auto model = testing::node(R"({"definition": "rvl/list", "properties": {"objectApiName": "Account"}})");
    auto viewModel = QuorvaneListViewModel::make(model, ComponentContext(std::nullopt, nullptr, platform.api));
    EXPECT_EQ(viewModel->loadingState(), LoadingState::error);
    viewModel->reload();
    EXPECT_EQ(viewModel->loadingState(), LoadingState::error);
    // The error is set directly during creation and reload, with no block left on the main queue.
    // That is why this test needs no wait.
    EXPECT_EQ(MainQueue::drain(), 0u);
}

TEST_F(ListViewModelTest, SwipeActionsNeedNavigation) {
    // This platform is built without navigation, while the fixture's has it. The node is the same
    // for both models, so navigation alone decides whether a swipe model exists.
    testing::ListPlatform withoutNavigation(nullptr, false);
    provider->answerAll(numberedRows(1));
    const auto model = testing::node(
        R"({"definition": "rvl/list", "properties": {"objectApiName": "Account", "swipeActions": {"vwcActions": []}}})");
    auto viewModel = QuorvaneListViewModel::make(model, ComponentContext(std::nullopt, provider, withoutNavigation.api));
    EXPECT_EQ(viewModel->swipeActionViewModel(), nullptr);
    auto withNavigation = QuorvaneListViewModel::make(model, ComponentContext(std::nullopt, provider, platform.api));
    ASSERT_NE(withNavigation->swipeActionViewModel(), nullptr);
    EXPECT_EQ(withNavigation->swipeActionViewModel()->actionTypes(), std::vector<ActionType>{ActionType::vwcActions});
    // The swipe models are there before the loads end. The wait lets both loads finish before the
    // local platform and models are destroyed.
    waitFor([&] { return viewModel->loadingState() == LoadingState::complete &&
                         withNavigation->loadingState() == LoadingState::complete; },
            "both loads");
}

}  // namespace
}  // namespace ravensel
