/*
 * Checks how swipe configurations and record fields become the buttons of a row, and what a tap on
 * them leads to. The first tests build QuorvaneSwipeActionViewModel directly and compare its infos
 * and recorded page references as values. The fetch tests add the quick action service and the
 * fixture's server, because the leading button appears after a successful fetch. The list tests go
 * through a shown list, where a tap navigates directly or by way of a choice dialog or a sheet.
 * The last test checks that the list holds its records back until the quick actions are there.
 */
#include "Ravensel/BaseComponents/ViewModels/QuorvaneListViewModel.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneSwipeActionViewModel.h"
#include "Ravensel/Tests/RecordListFixture.h"
#include "Ravensel/Tests/TestBundle.h"

#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

namespace d = platform::declarative;
using d::HorizontalEdge;
using platform::foundation::JSON;
using platform::foundation::parseJSONOrThrow;

// Decodes a JSON object of action keys, each with an array of entries, into the form the view
// model takes. Text that is not JSON throws, so a mistyped case fails instead of passing as a
// configuration without actions.
QuorvaneSwipeActionViewModel::SwipeActions swipeActions(const std::string& json) {
    QuorvaneSwipeActionViewModel::SwipeActions actions;
    const JSON configuration = parseJSONOrThrow(json);
    for (const auto& [key, entries] : configuration.items()) {
        // Creates the key before its entries are read, so {"vwcActions": []} still yields a
        // vwcActions key with an empty list. The quick action tests depend on that, as their
        // configuration has no entries.
        auto& decoded = actions[key];
        for (const auto& entry : entries) decoded.push_back(kestrimo::FreeJSONCoding::decodeObject(entry));
    }
    return actions;
}

// Records made here share the id 001A, which is the key the tests look up in
// actionInfosForRecord().
RecordRepresentation swipedRecord(kestrimo::FreeJSONObject fields) {
    return RecordRepresentation("001A", "Account", std::nullopt, std::nullopt, {}, std::move(fields), std::nullopt);
}

// "type url label; ..." for the infos of one edge.
std::string describeInfos(const std::vector<ActionInfo>& infos) {
    std::string text;
    for (const auto& info : infos) {
        if (!text.empty()) text += " | ";
        text += std::string(rawValue(info.actionType));
        // Two numbers of one action give "call tel:1 Work tel:2 Cell", and an info without URLs is
        // just its type, as in "vwcActions".
        for (const auto& pair : info.urlsAndLabels) text += " " + pair.url.absoluteString() + " " + pair.label;
    }
    return text;
}

TEST(SwipeActionInfoTest, ConfigurationsAndRecordFieldsGiveEachEdgesButtons) {
    // The map configurations name these fields rather than holding the address text: "city": "C"
    // reads Springfield from here. Empty, Full and Amp serve the edge cases of an empty address, a
    // complete one, and one with characters that have a meaning in a query.
    const kestrimo::FreeJSONObject address{{"S", "1 Main St"}, {"C", "Springfield"}, {"P", "12345"},
                                           {"T", "IL"},        {"K", "US"},          {"Empty", ""},
                                           {"Full", "Pier 39"}, {"Amp", "A&B=C+D#E"}};
    // The value of an entry names a record field, and the text of that field becomes the URL. An
    // entry drops out when its field is missing, empty or not a text, and an action with no
    // entries left gives no button: Phone as "555 0100" gives tel:555%200100, but as the number
    // 5550100 it gives nothing.
    struct Case {
        const char* name;
        const char* configuration;
        kestrimo::FreeJSONObject fields;
        const char* trailing;
    } cases[] = {
        {"one call", R"({"call": [{"value": "Phone", "label": "Mobile"}]})", {{"Phone", "555 0100"}},
         "call tel:555%200100 Mobile"},
        {"phone missing", R"({"call": [{"value": "Phone", "label": "Mobile"}]})", {}, ""},
        {"phone empty", R"({"call": [{"value": "Phone", "label": "Mobile"}]})", {{"Phone", ""}}, ""},
        {"phone not a text", R"({"call": [{"value": "Phone", "label": "Mobile"}]})", {{"Phone", 5550100}}, ""},
        {"two calls in entry order",
         R"({"call": [{"value": "Phone", "label": "Work"}, {"value": "Mobile", "label": "Cell"}]})",
         {{"Phone", "1"}, {"Mobile", "2"}}, "call tel:1 Work tel:2 Cell"},
        {"entries without label or text value skipped",
         R"({"call": [{"value": "Phone"}, {"value": 7, "label": "Seven"}, {"value": "Mobile", "label": "Cell"}]})",
         {{"Phone", "1"}, {"Mobile", "2"}}, "call tel:2 Cell"},
        {"path characters encoded", R"({"email": [{"value": "Mail", "label": "Mail"}]})",
         {{"Mail", "a b?c#d@example.com"}}, "email mailto:a%20b%3Fc%23d@example.com Mail"},
        {"address parts, state before postal code",
         R"({"map": [{"value": {"country": "K", "postalCode": "P", "state": "T", "city": "C", "street": "S"},
                      "label": "Office"}]})",
         address, "map maps://?q=1%20Main%20St,Springfield,IL,12345,US Office"},
        {"address field wins", R"({"map": [{"value": {"address": "Full", "city": "C"}, "label": "HQ"}]})", address,
         "map maps://?q=Pier%2039 HQ"},
        {"empty address field joins the parts",
         R"({"map": [{"value": {"address": "Empty", "city": "C", "country": "K"}, "label": "HQ"}]})", address,
         "map maps://?q=Springfield,US HQ"},
        {"address object holding a number", R"({"map": [{"value": {"city": 4}, "label": "HQ"}]})", address, ""},
        {"query characters stay inside the item", R"({"map": [{"value": {"street": "Amp"}, "label": "HQ"}]})",
         address, "map maps://?q=A%26B%3DC%2BD%23E HQ"},
        {"case-different key ignored", R"({"Call": [{"value": "Phone", "label": "Mobile"}]})", {{"Phone", "1"}}, ""},
        {"trailing order call, email, map",
         R"({"map": [{"value": {"city": "C"}, "label": "M"}], "email": [{"value": "Mail", "label": "E"}],
             "call": [{"value": "Phone", "label": "P"}]})",
         {{"Phone", "1"}, {"Mail", "m@x.org"}, {"C", "Oslo"}}, "call tel:1 P | email mailto:m@x.org E | map maps://?q=Oslo M"},
        {"quick actions unknown: nothing on either edge", R"({"vwcActions": []})", {}, ""},
    };
    auto navigation = std::make_shared<testsupport::RecordingNavigation>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model per case keeps the infos stored for 001A from carrying over to the next
        // case. It gets no quick action service, so the vwcActions case has nothing to show.
        auto model = std::make_shared<QuorvaneSwipeActionViewModel>(swipeActions(c.configuration), navigation, nullptr,
                                                                    nullptr, "Account", LoadingContext::initialLoad,
                                                                    nullptr);
        const auto record = swipedRecord(c.fields);
        // The order of the two calls matters for the checks below. Both store their infos under
        // the record's id, so the empty leading answer, asked for last, replaces the trailing
        // buttons.
        EXPECT_EQ(describeInfos(model->actionInfos(record, HorizontalEdge::trailing)), c.trailing);
        EXPECT_EQ(describeInfos(model->actionInfos(record, HorizontalEdge::leading)), "");
        ASSERT_TRUE(model->actionInfosForRecord().contains("001A")) << "stored also when empty";
        EXPECT_TRUE(model->actionInfosForRecord().at("001A").empty()) << "the last edge drawn replaces the entry";
    }
}

TEST(SwipeActionInfoTest, AQuickActionPickNavigatesToItsEscapedPageReference) {
    auto navigation = std::make_shared<testsupport::RecordingNavigation>();
    QuorvaneSwipeActionViewModel model({}, navigation, nullptr, nullptr, "Acc\"ount", LoadingContext::initialLoad,
                                       nullptr);
    // The action name and the object name both contain quotes, so the page reference matches only
    // if they are escaped when it is put together. No record was swiped, and the record id comes
    // out empty.
    model.itemAction()("Account.\"New\"", "");
    ASSERT_EQ(navigation->pageReferences().size(), 1u);
    EXPECT_EQ(navigation->pageReferences()[0],
              (JSON{{"type", "standard__quickAction"},
                    {"attributes", {{"actionName", "Account.\"New\""}}},
                    {"state", {{"recordId", ""}, {"objectApiName", "Acc\"ount"}}}}));
}

class QuickActionFetchTest : public testing::RecordListFixture {
protected:
    // The context decides whether a cached answer will do, and a null service stands for a
    // platform without quick actions. The fixture's logger is passed in so that the failure test
    // can read its messages.
    std::shared_ptr<QuorvaneSwipeActionViewModel> model(LoadingContext context,
                                                        std::shared_ptr<pellimore::QuickActionServicing> service) {
        return std::make_shared<QuorvaneSwipeActionViewModel>(swipeActions(R"({"vwcActions": []})"),
                                                              platform->navigation, platform->logger, std::move(service),
                                                              "Account", context, nullptr);
    }
    // Turns the callback into a return value. The optional tells "not answered yet" from an answer
    // of false, and the wait has to come before the return because the callback writes to a local
    // variable.
    std::optional<bool> fetch(QuorvaneSwipeActionViewModel& swipe) {
        std::optional<bool> answer;
        swipe.getQuickActions([&](bool fetched) { answer = fetched; });
        testing::waitFor([&] { return answer.has_value(); }, "quick actions");
        return answer;
    }
    // Taken from the platform's registry, so that the models of one test can draw on the same
    // cache, which the request counts rely on.
    std::shared_ptr<pellimore::QuickActionServicing> service() const {
        return platform->registry->service<pellimore::QuickActionServicing>(
            pellimore::QuickActionService::serviceIdentifier());
    }
};

TEST_F(QuickActionFetchTest, FetchedActionsGiveTheLeadingButtonAndTheSheetRecords) {
    auto swipe = model(LoadingContext::initialLoad, service());
    EXPECT_EQ(fetch(*swipe), true);
    // The record has no fields, yet the button is there: quick actions come from the service and
    // not from the record. The info carries no URLs, since the choice is made later in the sheet.
    EXPECT_EQ(describeInfos(swipe->actionInfos(swipedRecord({}), HorizontalEdge::leading)), "vwcActions");
    ASSERT_EQ(swipe->quickActionRecords().size(), 2u);
    EXPECT_EQ(swipe->quickActionRecords()[0].objectType(), "Account.LogACall");

    // An initial load may take the service's cache; a pull to refresh asks the server again.
    const auto requests = server.requests().size();
    EXPECT_EQ(fetch(*model(LoadingContext::initialLoad, service())), true);
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_EQ(fetch(*model(LoadingContext::pullToRefresh, service())), true);
    EXPECT_GT(server.requests().size(), requests);
}

TEST_F(QuickActionFetchTest, WithoutServiceOrAfterAFailureThereIsNoLeadingButton) {
    auto without = model(LoadingContext::initialLoad, nullptr);
    // A missing service must still call back, with false. Without an answer the list would go on
    // waiting for its quick actions.
    EXPECT_EQ(fetch(*without), false);
    EXPECT_TRUE(without->actionInfos(swipedRecord({}), HorizontalEdge::leading).empty());

    server.setFailureMode(testsupport::PlatformServer::FailureMode::internalServerError);
    // A pull to refresh goes to the server, so a cached answer cannot hide the failure.
    auto failing = model(LoadingContext::pullToRefresh, service());
    EXPECT_EQ(fetch(*failing), false);
    EXPECT_TRUE(failing->quickActionRecords().empty());
    // Both models write to this logger, so a single message also shows that the missing service
    // logged nothing.
    ASSERT_EQ(platform->logger->messages().size(), 1u);
    EXPECT_TRUE(platform->logger->messages()[0].starts_with("Error getting quick actions: "));
}

// The list's swipe buttons, its choice dialog and its quick-action sheet, driven as a user.
class SwipeListTest : public testing::RecordListFixture {};

TEST_F(SwipeListTest, OneURLNavigatesAtOnceAndSeveralOpenTheChoiceDialog) {
    auto& ui = showList(listNode(R"({"objectApiName": "Account", "fields": {"Name": "StringValue",
        "Phone": "StringValue", "Mobile": "StringValue"}, "swipeActions": {"call": [
        {"value": "Phone", "label": "Work"}, {"value": "Mobile", "label": "Cell"}]}})"),
                        {{{"Id", "0011"}, {"Name", "One number"}, {"Phone", "555 0100"}},
                         {{"Id", "0012"}, {"Name", "Two numbers"}, {"Phone", "1"}, {"Mobile", "2"}},
                         {{"Id", "0013"}, {"Name", "No number"}}});
    const auto rows = listRows();
    ASSERT_EQ(rows.size(), 3u);
    // The third record has neither number, so both call entries drop out and the button with them.
    EXPECT_TRUE(ui.swipeActions(rows[2], HorizontalEdge::trailing).empty());
    // Without vwcActions in the configuration the leading edge stays empty.
    EXPECT_TRUE(ui.swipeActions(rows[0], HorizontalEdge::leading).empty());

    // The first record has no Mobile, which leaves one URL, and with nothing to choose between the
    // tap opens it directly.
    ui.tap(ui.swipeActions(rows[0], HorizontalEdge::trailing).at(0));
    EXPECT_TRUE(ui.presented().empty());
    ASSERT_EQ(platform->navigation->pageReferences().size(), 1u);
    EXPECT_EQ(platform->navigation->pageReferences()[0]["attributes"]["url"], "tel:555%200100");

    const auto call = ui.swipeActions(rows[1], HorizontalEdge::trailing);
    ASSERT_EQ(call.size(), 1u);
    EXPECT_EQ(ui.accessibility(call[0]).identifier, "row_action_call");
    ui.tap(call[0]);
    const auto dialogs = ui.presented();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].info().title, testing::shippedText("rvl_call_action_dialog_title"));
    ASSERT_EQ(dialogs[0].actions().size(), 2u);
    // The dialog lists the entries in configuration order, so Cell comes second.
    EXPECT_EQ(ui.text(dialogs[0].actions()[1]), "Cell");
    EXPECT_EQ(ui.accessibility(dialogs[0].actions()[1]).identifier, "swipe_action_row");
    ui.choose(dialogs[0], "Cell");
    EXPECT_TRUE(ui.presented().empty());
    // The reference from the first row is still in the list, so the new one is read from the end.
    EXPECT_EQ(platform->navigation->pageReferences().back()["attributes"]["url"], "tel:2");
}

TEST_F(SwipeListTest, TheQuickActionSheetHandsTheChoiceOnOnlyAfterAMainQueueTurn) {
    auto& ui = showList(listNode(R"({"objectApiName": "Account", "swipeActions": {"vwcActions": []}})"),
                        testing::numberedRows(2));
    // The second row is swiped, so its id, 0012, has to turn up in the page reference below.
    const auto leading = ui.swipeActions(listRows().at(1), HorizontalEdge::leading);
    ASSERT_EQ(leading.size(), 1u);
    EXPECT_EQ(ui.accessibility(leading[0]).identifier, "row_action_vwcAction");
    ui.tap(leading[0]);
    auto sheets = ui.presented();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].info().detents, (std::vector<d::Detent>{d::Detent::height(3 * 52), d::Detent::large()}));
    const auto items = ui.within(sheets[0].content(), "action_item");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(ui.text(items[1]), "Plan Visit");

    // The tap closes the sheet at once but leaves the navigation in the main queue. The checks
    // before drain() would fail if the page were opened while the sheet was still being closed.
    ui.tap(items[1]);
    EXPECT_TRUE(ui.presented().empty());
    EXPECT_TRUE(platform->navigation->pageReferences().empty());
    platform::dispatch::MainQueue::drain();
    ASSERT_EQ(platform->navigation->pageReferences().size(), 1u);
    // The action goes by its full name, Account.PlanVisit, and not by the label "Plan Visit" that
    // was tapped.
    EXPECT_EQ(platform->navigation->pageReferences()[0],
              (JSON{{"type", "standard__quickAction"},
                    {"attributes", {{"actionName", "Account.PlanVisit"}}},
                    {"state", {{"recordId", "0012"}, {"objectApiName", "Account"}}}}));

    // Opens the sheet again from the other row and closes it without a choice. If the earlier
    // choice were still held, it would be handed on a second time and the count would rise to 2.
    ui.tap(ui.swipeActions(listRows().at(0), HorizontalEdge::leading).at(0));
    ui.dismiss(ui.presented().at(0));
    ui.settle();
    EXPECT_EQ(platform->navigation->pageReferences().size(), 1u) << "a dismissal without a choice hands nothing on";
}

TEST_F(SwipeListTest, RecordsArePublishedOnlyAfterTheQuickActionsArrived) {
    // The rows can be answered at once, so what the records have to wait for is the quick actions
    // from the server.
    provider->answerAll(testing::numberedRows(1));
    const auto model = testing::node(
        R"({"definition": "rvl/list", "properties": {"objectApiName": "Account", "swipeActions": {"vwcActions": []}}})");
    auto viewModel = QuorvaneListViewModel::make(model, ComponentContext(std::nullopt, provider, platform->api));
    std::vector<std::size_t> quickActionsAtPublish;
    // The sink writes to quickActionsAtPublish, which is declared before the subscription and is
    // therefore destroyed after it.
    auto subscription = viewModel->recordsPublisher().sink([&](const auto& records) {
        // An empty list says nothing about the order of arrival, so it is not counted.
        if (records->empty()) return;
        quickActionsAtPublish.push_back(viewModel->swipeActionViewModel()->quickActionRecords().size());
    });
    testing::waitFor([&] { return !quickActionsAtPublish.empty(); }, "records");
    // One entry of 2 means that the records were published once, with both quick actions present.
    // A 0 would mean that the records came first.
    EXPECT_EQ(quickActionsAtPublish, std::vector<std::size_t>{2});
    EXPECT_EQ(server.requests("/services/data/v56.0/query").size(), 1u);
}

}  // namespace
}  // namespace ravensel
