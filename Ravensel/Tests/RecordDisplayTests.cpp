/*
 * Checks the record display card, both as drawn on a screen and through its view model alone. A
 * node with a record id and an object name makes the view model ask the provider for the record
 * and for the object's description; the card and then the state are published on the main queue.
 * The scripted provider counts its answers, and tests wait for that count and then run the main
 * queue before they look at the result. The registry in the platform API supplies the view
 * provider that turns a node into a view.
 */
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRecordDisplayViewModel.h"
#include "Ravensel/Tests/RenderFixture.h"
#include "Ravensel/Tests/ScriptedDataProvider.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ravensel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using kestrimo::FreeJSONObject;
using testing::ScriptedDataProvider;

// The record has no icon and no colour of its own, so a remote icon on the card can only have come
// from the object description.
RecordRepresentation fetchedAccount(FreeJSONObject fields) {
    return RecordRepresentation("001", "Account", std::nullopt, std::nullopt, {}, std::move(fields), std::nullopt);
}

const ObjectRepresentation kAccountObject("Account", "Account", "Accounts",
                                          ThemeRepresentation("https://example.com/account.png", "#7F8DE1"));

class RecordDisplayTest : public testing::RenderFixture {
protected:
    // The base fixture is set up first, and the view provider service is registered before a test
    // shows a node. TearDown removes it only after the base fixture has been torn down.
    void SetUp() override {
        RenderFixture::SetUp();
        registry->registerService(std::make_shared<ViewProviderService>(), api);
    }
    void TearDown() override {
        RenderFixture::TearDown();
        registry->removeAll();
    }

    // Shows the node through the built-in provider, waits until the provider has answered `calls` calls,
    // then runs the main queue.
    void showDisplay(const std::string& properties, int calls = 2, std::shared_ptr<DataProvider> dataProvider = {}) {
        // The answers are counted on the fixture's provider, whichever provider the node is given.
        // The default of 2 calls stands for the record and its object description.
        if (!dataProvider) dataProvider = provider;
        show(dcl::component<UVMMap>(
            testing::node(R"({"definition": "rvl/recordDisplay", "properties": )" + properties + "}"),
            ComponentContext(std::nullopt, dataProvider, api, nullptr, std::nullopt, std::nullopt, std::nullopt,
                             "page-transaction")));
        waitForAnswers(calls);
    }

    // Polls for at most five seconds, then demands the exact count, so an extra call fails as well
    // as a missing one. With 0 the loop is skipped and the count is checked at once. A failed
    // assertion leaves only this helper; the calling test runs on.
    void waitForAnswers(int calls) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (provider->answered < calls && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(provider->answered, calls);
        driver->settle();  // the last answer posted its main-queue block before it counted
    }

    // Keeps a line that is not drawn (no value) apart from a line drawn with empty text, a
    // difference the title cases depend on.
    std::optional<std::string> lineText(const char* identifier) const {
        const auto found = driver->findIfAny(identifier);
        return found ? std::optional(driver->text(*found)) : std::nullopt;
    }

    std::shared_ptr<ScriptedDataProvider> provider = std::make_shared<ScriptedDataProvider>();
    // Must stay declared before the API, whose initializer uses it: members are initialized in the
    // order of declaration.
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, registry);
};

TEST_F(RecordDisplayTest, FetchesTheRecordThenItsObjectAndShowsTitleAndApiName) {
    struct Case {
        const char* properties;
        FreeJSONObject fields;
        std::vector<std::string> sentFields;
        std::string title;
    };
    // The title comes from "Account.Name" first, so "Acme" wins over "other", and from "name" when
    // the first is absent. "Name" is not looked at, which leaves the third title empty. The number
    // 42 gives an empty title too, without falling back to "name". A field list is sent only when
    // it is an array of strings: a 7 among the names, or a plain string, sends no fields at all.
    const Case cases[] = {
        {R"({"recordId": "001", "objectApiName": "Account", "fields": ["Account.Name", "Account.Phone"]})",
         {{"Account.Name", "Acme"}, {"name", "other"}}, {"Account.Name", "Account.Phone"}, "Acme"},
        {R"({"recordId": "001", "objectApiName": "Account"})", {{"name", "lower"}}, {}, "lower"},
        {R"({"recordId": "001", "objectApiName": "Account", "fields": ["Account.Name", 7]})", {{"Name", "Upper"}}, {},
         ""},
        {R"({"recordId": "001", "objectApiName": "Account", "fields": "Account.Name"})",
         {{"Account.Name", 42}, {"name", "unused"}}, {}, ""},
    };
    provider->objectAnswer = kAccountObject;
    for (const Case& c : cases) {
        // A new provider restarts both the answer count and the recorded calls, so each case can
        // expect two answers and one record call.
        provider = std::make_shared<ScriptedDataProvider>();
        provider->objectAnswer = kAccountObject;
        provider->recordAnswer = fetchedAccount(c.fields);
        showDisplay(c.properties);
        const auto calls = provider->recordCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].objectType, "Account");
        EXPECT_EQ(calls[0].recordId, "001");
        EXPECT_EQ(calls[0].fields, c.sentFields) << c.properties;
        EXPECT_EQ(calls[0].cachePolicy, RavenselCachePolicy::cacheAndNetwork);
        EXPECT_EQ(calls[0].transactionId, std::nullopt) << "the page's transaction is not passed on";
        ASSERT_EQ(provider->objectInfoCalls().size(), 1u);
        EXPECT_EQ(provider->objectInfoCalls()[0].transactionId, std::nullopt);
        EXPECT_EQ(lineText("record_display_title"), c.title) << c.properties;
        EXPECT_EQ(lineText("record_display_object_type"), "Account");
        const auto& icon = driver->find("icon").element().spec<dcl::ImageSpec>();
        ASSERT_TRUE(icon.remote);
        EXPECT_EQ(icon.remote->url, "https://example.com/account.png");
    }
}

TEST_F(RecordDisplayTest, WithoutObjectDescriptionTheCardShowsTheStandardIcon) {
    provider->recordAnswer = fetchedAccount({{"Account.Name", "Acme"}});
    // No object answer is scripted, yet the default of two answers still holds: an object request
    // that yields nothing counts as answered.
    showDisplay(R"({"recordId": "001", "objectApiName": "Account"})");
    EXPECT_EQ(lineText("record_display_title"), "Acme");
    const auto& icon = driver->find("icon").element().spec<dcl::ImageSpec>();
    EXPECT_FALSE(icon.remote);
    ASSERT_NE(icon.image.designSystemIcon(), nullptr);
    EXPECT_EQ(icon.image.designSystemIcon()->number, 28);
}

TEST_F(RecordDisplayTest, AFailedRecordFetchEndsInErrorWithAnIconOnlyCard) {
    provider->objectAnswer = kAccountObject;
    kestrimo::UVMView node = testing::node(R"({"definition": "rvl/recordDisplay",
        "properties": {"recordId": "001", "objectApiName": "Account"}})");
    auto viewModel = RVLRecordDisplayViewModel::make(node, ComponentContext(std::nullopt, provider));
    ASSERT_TRUE(viewModel);
    // The view model is tested without a view, but waitForAnswers settles through the driver, so
    // an empty root is shown first.
    show(dcl::empty());
    waitForAnswers(2);
    EXPECT_EQ(provider->objectInfoCalls().size(), 1u) << "the object is still asked for";
    EXPECT_EQ(viewModel->loadingState.get(), LoadingState::error);
    EXPECT_FALSE(viewModel->quorvaneRecordDisplayViewModel());

    // The same failure again, now drawn: the card keeps its icon and has no title line at all,
    // rather than an empty one.
    provider = std::make_shared<ScriptedDataProvider>();
    provider->objectAnswer = kAccountObject;
    showDisplay(R"({"recordId": "001", "objectApiName": "Account"})");
    EXPECT_TRUE(driver->findIfAny("icon"));
    EXPECT_FALSE(driver->findIfAny("record_display_title"));
}

TEST_F(RecordDisplayTest, TheCardModelIsPublishedBeforeTheStateInOneMainQueueBlock) {
    provider->recordAnswer = fetchedAccount({{"Account.Name", "Acme"}});
    auto viewModel = RVLRecordDisplayViewModel::make(
        testing::node(R"({"definition": "rvl/recordDisplay", "properties": {"recordId": "001", "objectApiName": "A"}})"),
        ComponentContext(std::nullopt, provider));
    bool modelSeenAtComplete = false;
    // Looks at the card model at the very moment the state turns complete. If the state were
    // published first, the flag would stay false even though the model is there by the end of the
    // test.
    auto subscription = viewModel->loadingState.publisher().sink([&](LoadingState state) {
        if (state == LoadingState::complete) modelSeenAtComplete = viewModel->quorvaneRecordDisplayViewModel().has_value();
    });
    show(dcl::empty());
    waitForAnswers(2);
    EXPECT_TRUE(modelSeenAtComplete);
    // Without an object description the label is the node's objectApiName, "A", and not the type
    // of the fetched record, "Account".
    EXPECT_EQ(viewModel->quorvaneRecordDisplayViewModel()->objectLabel, "A");
}

TEST_F(RecordDisplayTest, NodesWithoutIdOrApiNameDrawNothingAndNoProviderCompletesEmpty) {
    // A record id that is a number counts as missing, just like an absent one. None of the three
    // nodes may reach the provider, hence 0 expected answers.
    for (const char* properties : {R"({"objectApiName": "Account"})", R"({"recordId": "001"})",
                                   R"({"recordId": 1, "objectApiName": "Account"})"}) {
        showDisplay(properties, 0);
        EXPECT_FALSE(driver->findIfAny("icon")) << properties;
    }
    EXPECT_TRUE(provider->recordCalls().empty());

    // A context without a provider does not lead to an error: the state is complete and there is
    // no card.
    auto viewModel = RVLRecordDisplayViewModel::make(
        testing::node(R"({"definition": "rvl/recordDisplay", "properties": {"recordId": "001", "objectApiName": "A"}})"),
        ComponentContext());
    show(dcl::empty());
    EXPECT_EQ(viewModel->loadingState.get(), LoadingState::complete);
    EXPECT_FALSE(viewModel->quorvaneRecordDisplayViewModel());
}

TEST_F(RecordDisplayTest, ARebuildKeepsTheNodesFetchAndARecordAtHandNeedsNone) {
    provider->recordAnswer = fetchedAccount({{"Account.Name", "Acme"}});
    showDisplay(R"({"recordId": "001", "objectApiName": "Account"})");
    host->environmentChanged();  // rebuilds everything below the root
    driver->settle();
    // Still one call after the rebuild, so the view model and its fetched record outlive the views
    // that were built from them.
    EXPECT_EQ(provider->recordCalls().size(), 1u);

    // Built from a record, the view model is complete within its constructor, with no provider or
    // main queue involved. The title is read from "Name" here, a key the fetched record's title
    // ignores, and label and colour come from the record itself.
    const RVLRecordDisplayViewModel atHand(RecordRepresentation("003", "Contact", "https://example.com/c.png", "#00AA00",
                                                                {}, {{"Name", "Ada"}}, std::nullopt));
    EXPECT_EQ(atHand.loadingState.get(), LoadingState::complete);
    EXPECT_EQ(atHand.quorvaneRecordDisplayViewModel()->recordTitle, "Ada");
    EXPECT_EQ(atHand.quorvaneRecordDisplayViewModel()->objectLabel, "Contact");
    EXPECT_EQ(atHand.quorvaneRecordDisplayViewModel()->iconColor, "#00AA00");
    EXPECT_TRUE(atHand.record.get().has_value());
}

}  // namespace
}  // namespace ravensel
