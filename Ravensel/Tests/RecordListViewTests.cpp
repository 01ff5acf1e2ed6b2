/*
 * Renders record lists and checks what reaches the screen and what the provider and the platform
 * were asked for: row counts, placeholders, the error card, corner clips, row reuse, queries and
 * taps. A list test scripts the provider's answers, shows a node, waits for a number of recorded
 * loads and then reads the element tree through the driver. That wait looks at the current
 * platform's instrumentation, so loops that show one list per case replace the platform first. The
 * last two tests show components directly and need no provider.
 */
#include "Ravensel/BaseComponents/QuorvaneActionList.h"
#include "Ravensel/BaseComponents/QuorvaneActionRow.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneListViewModel.h"
#include "Ravensel/RVLComponents/RVLAction.h"
#include "Ravensel/RVLComponents/RVLList.h"
#include "Ravensel/Tests/RecordListFixture.h"
#include "Ravensel/Tests/TestBundle.h"

#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/UI/ImageLoader.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

namespace d = platform::declarative;
using testing::numberedRows;

class RecordListViewTest : public testing::RecordListFixture {
protected:
    // The false keeps the local server from starting and gives the platform a null server, since
    // these tests read only the rendered tree and the recorded calls.
    RecordListViewTest() : RecordListFixture(false) {}

    // The height the embedded list declares, or nothing.
    std::optional<double> listHeight() const {
        // "list" is the identifier of an embedded list; a fullscreen one is found as
        // "list_viewmore". A list without a frame gives nullopt, which does not compare equal to
        // the height 0 expected for zero rows.
        const auto* frame = driver->find("list").element().modifier<d::Frame>();
        return frame ? frame->spec.height : std::nullopt;
    }
};

// Rows shown against the node's "size" (5 without one) and the footer that opens the whole list.
TEST_F(RecordListViewTest, RowsFollowTheSizeAndTheFooterShowsWhenRecordsRemain) {
    // Seven records without a size show 5 rows and the footer, while five records at size 5 leave
    // nothing over and show none. Sizes 0 and -2 both mean no rows, yet the footer still offers
    // the 3 records. A size of 2.5 is no whole number and falls back to 5, so 5 of the 6 records
    // show.
    struct Case {
        const char* properties;
        int records;
        std::size_t rows;
        bool footer;
    } cases[] = {
        {R"({"objectApiName": "Account"})", 7, 5, true},
        {R"({"objectApiName": "Account", "size": 5})", 5, 5, false},
        {R"({"objectApiName": "Account", "size": 5})", 3, 3, false},
        {R"({"objectApiName": "Account", "size": 12})", 12, 12, false},
        {R"({"objectApiName": "Account", "size": 0})", 3, 0, true},
        {R"({"objectApiName": "Account", "size": -2})", 3, 0, true},
        {R"({"objectApiName": "Account", "size": 2.5})", 6, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        // showList waits for at least one load in the platform's instrumentation. With the
        // platform of the previous case that wait would already be met, and the checks could run
        // before the new rows are there.
        platform = std::make_unique<testing::ListPlatform>();
        auto& ui = showList(listNode(c.properties), numberedRows(c.records));
        EXPECT_EQ(ui.findAll("row").size(), c.rows);
        EXPECT_EQ(ui.findIfAny("view_more").has_value(), c.footer);
        // Five rows give 200 and twelve give 480. The cases without rows must still declare a
        // height of 0 rather than leave the frame out.
        EXPECT_EQ(listHeight(), 40.0 * static_cast<double>(c.rows)) << "rows times the view model's row height";
    }
}

TEST_F(RecordListViewTest, PlaceholdersWhileLoadingEmbeddedAndFullscreen) {
    // A held query keeps the list in its loading state, so the placeholders can be counted without
    // racing the answer.
    provider->setHold(true);
    auto& ui = showNode(listNode(R"({"objectApiName": "Account", "size": 50})"));
    EXPECT_EQ(ui.findAll("stub").size(), 50u) << "an embedded list does not cap its placeholders";
    EXPECT_FALSE(ui.findIfAny("list").has_value());

    // This takes the embedded list off the screen, but its query is still held, so the provider
    // ends up holding two.
    auto& fullscreen = showNode(listNode(R"({"objectApiName": "Account", "size": 50})"), {{"fullscreen", true}});
    // Fullscreen caps the placeholders at 20 although the size asks for 50.
    EXPECT_EQ(fullscreen.findAll("stub").size(), 20u);
    const auto& list = driver->find("list_viewmore").element();
    EXPECT_NE(list.modifier<d::BlockingDrag>(), nullptr) << "placeholder rows do not scroll";

    provider->answerAll(numberedRows(1));
    // Queries reach the provider asynchronously; releasing before both are held would leave one of
    // them unanswered.
    testing::waitFor([&] { return provider->heldCount() == 2; }, "both queries");
    // The two lists' queries arrive in either order: answer both.
    provider->release(0);
    provider->release(1);
    // The load of the list that is no longer shown counts too. Waiting for one load could end on
    // that one, before the visible list has its row.
    awaitLoads(2);
    EXPECT_EQ(driver->find("list_viewmore").element().modifier<d::BlockingDrag>(), nullptr);
    EXPECT_EQ(rowTexts(), std::vector<std::string>{"0011"});
}

TEST_F(RecordListViewTest, TheErrorCardRetriesAndTheTitleStaysAbove) {
    // The failure is scripted for the cacheAndNetwork policy, so the error card also shows that
    // the first load asks with that policy.
    provider->fail(RavenselCachePolicy::cacheAndNetwork);
    auto& ui = showNode(listNode(R"({"objectApiName": "Account", "title": "My Accounts"})"));
    // A failed load is recorded as a load as well, so the same wait serves for the error card.
    awaitLoads(1);
    EXPECT_EQ(ui.text(ui.root()), "My Accounts " + testing::shippedText("rvl_uem_error_text") + " " +
                                      testing::shippedText("rvl_uem_error_try_again"));

    // The answer has to change before the tap, or the retry could run into the scripted failure
    // again.
    provider->answerAll(numberedRows(2));
    ui.tap(ui.findText(testing::shippedText("rvl_uem_error_try_again")));
    awaitLoads(2);
    // The whole text of the root is compared, so both the error text and the retry button must be
    // gone once the rows are in.
    EXPECT_EQ(ui.text(ui.root()), "My Accounts 0011 0012");
}

// A fullscreen list rounds its outer corners: the first row's top ones, the last row's bottom ones (with room
// below it); every row clips twice, the rows between to no rounded corner.
TEST_F(RecordListViewTest, AFullscreenListRoundsTheTopOfItsFirstRowAndTheBottomOfItsLast) {
    using Corners = platform::ui::RectCorners;
    const Corners none{0};
    const Corners top = Corners::topLeft | Corners::topRight;
    const Corners bottom = Corners::bottomLeft | Corners::bottomRight;
    struct Case {
        int records;
        // For each row, the corners of its first clip and of its second. A single record is first
        // and last at once, so its one row gets the top corners from the first clip and the bottom
        // corners from the second.
        std::vector<std::pair<Corners, Corners>> clips;
    } cases[] = {
        {1, {{top, bottom}}},
        {2, {{top, none}, {none, bottom}}},
        {4, {{top, none}, {none, none}, {none, none}, {none, bottom}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        platform = std::make_unique<testing::ListPlatform>();
        showList(listNode(R"({"objectApiName": "Account", "size": 10})"), numberedRows(c.records),
                 {{"fullscreen", true}});
        // The children of a fullscreen list are its rows and nothing else here: 4 records must
        // give exactly 4 children, or the index into the expected clips would not line up.
        const auto& rows = driver->find("list_viewmore").element().children();
        ASSERT_EQ(rows.size(), c.clips.size());
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const auto clips = rows[index].modifiersOf<d::ClipShape>();
            ASSERT_EQ(clips.size(), 2u);
            for (const auto* clip : clips) {
                EXPECT_EQ(clip->shape.spec<d::ShapeSpec>().kind, d::ShapeKind::roundedCorners);
                EXPECT_EQ(clip->shape.spec<d::ShapeSpec>().cornerSize, (platform::ui::Size{8, 8}));
            }
            EXPECT_EQ(clips[0]->shape.spec<d::ShapeSpec>().corners, c.clips[index].first) << "row " << index;
            EXPECT_EQ(clips[1]->shape.spec<d::ShapeSpec>().corners, c.clips[index].second) << "row " << index;
            const auto* padding = rows[index].modifier<d::Padding>();
            ASSERT_NE(padding, nullptr);
            // Each row carries the padding modifier, and only its length differs: with 2 records
            // the first has 0 and the second 16.
            EXPECT_EQ(padding->length, index + 1 == rows.size() ? 16 : 0);
        }
    }
}

TEST_F(RecordListViewTest, AnEmptyListShowsTheNoDataText) {
    // The empty title must leave no trace: the root's text is the no-data text alone.
    auto& ui = showList(listNode(R"({"objectApiName": "Account", "title": ""})"), {});
    EXPECT_EQ(ui.text(ui.root()), testing::shippedText("rvl_no_data"));
}

TEST_F(RecordListViewTest, RowsGetTheirOwnContextAndNoNodeWithoutATemplate) {
    auto& ui = showList(listNode(R"({"objectApiName": "Account"})"), numberedRows(1), {{"fullscreen", false}});
    ASSERT_EQ(ui.findAll("row").size(), 1u);
    // The scripted row provider records the context of each row it is asked for; the last entry
    // belongs to the single row shown.
    const auto& context = platform->rows->contexts.back();
    EXPECT_EQ(context.record->recordId(), "0011");
    EXPECT_NE(context.viewModel, nullptr);
    // The list was shown with a "fullscreen" property in its context. Rows start with empty
    // properties, so settings meant for the list do not reach the row template, while the loading
    // context and the transaction id do.
    EXPECT_EQ(context.properties, kestrimo::FreeJSONObject{});
    EXPECT_EQ(context.loadingContext, LoadingContext::initialLoad);
    EXPECT_EQ(context.transactionId(), "transaction-1");

    showNode(R"({"definition": "rvl/list", "properties": {"objectApiName": "Account"}})");
    EXPECT_EQ(shortDump(), "") << "a list without a row template takes no space";
}

// Records published again: a lazy list keeps the rows of records with the same values as built (the row
// provider is not asked again), a record with a changed value gets a new row with its new swipe buttons,
// and a row whose place changed (the last one, when a record is appended) is made again with its new
// separator. A list that builds every row (no viewport) makes every row again.
TEST_F(RecordListViewTest, APublishRebuildsOnlyTheRowsWhoseRecordOrPlaceChanged) {
    using Records = std::vector<RecordRepresentation>;
    // Copies a record with one field replaced. Record equality leaves the fields out, so the
    // result still compares equal to the old record; a list that relied on == alone would keep the
    // outdated row.
    const auto withField = [](const RecordRepresentation& old, const std::string& field, const std::string& value) {
        auto fields = old.fields();
        fields[field] = kestrimo::FreeJSONValue(value);
        return RecordRepresentation(old.recordId(), old.objectType(), old.iconUrl(), old.iconColor(),
                                    old.displayFields(), std::move(fields), old.fieldmap());
    };
    struct Case {
        const char* what;
        std::function<void(Records&)> edit;
        std::vector<std::string> rebuilt;  // record ids whose rows a lazy list made again
    };
    const Case cases[] = {
        {"the same records", [](Records&) {}, {}},
        {"copies of the same values", [](Records& records) {
             // The trip through JSON yields new objects with the same values, so rows can be kept
             // only by comparing values, not object identity.
             for (auto& record : records) record = RecordRepresentation::fromJSON(record.toJSON(), {});
         }, {}},
        {"one name changed", [&](Records& records) { records[1] = withField(records[1], "Name", "Changed"); },
         {"0012"}},
        {"one phone changed", [&](Records& records) { records[2] = withField(records[2], "Phone", "555 0199"); },
         {"0013"}},
        {"a record appended", [&](Records& records) {
             // The new record is built completely from this reference before push_back may move
             // the vector's storage, so the reference is not read afterwards.
             const auto& first = records[0];
             records.push_back(RecordRepresentation("0015", first.objectType(), first.iconUrl(), first.iconColor(),
                                                    first.displayFields(),
                                                    {{"Name", kestrimo::FreeJSONValue("Five")},
                                                     {"Phone", kestrimo::FreeJSONValue("555 0105")}},
                                                    first.fieldmap()));
         }, {"0014", "0015"}},
    };
    d::Environment phone;
    // A viewport with a height is what makes the list lazy here. The default environment has none,
    // and such a list builds all its rows on each publish.
    phone.viewport = platform::ui::Size{390, 844};
    for (const auto& [environment, where] : {std::pair{d::Environment{}, "every row built"},
                                             std::pair{phone, "a lazy list"}})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(where) + ": " + c.what);
        platform = std::make_unique<testing::ListPlatform>();
        provider->answerAll({{{"Id", "0011"}, {"Name", "One"}, {"Phone", "555 0101"}},
                             {{"Id", "0012"}, {"Name", "Two"}, {"Phone", "555 0102"}},
                             {{"Id", "0013"}, {"Name", "Three"}, {"Phone", "555 0103"}},
                             {{"Id", "0014"}, {"Name", "Four"}, {"Phone", "555 0104"}}});
        // Size 10 leaves room for the fifth record that one case appends. The swipe action reads
        // "Phone", so a row kept by mistake after a phone change would show up as a call to the
        // old number.
        const auto model = testing::node(listNode(R"({"objectApiName": "Account", "size": 10,
            "fields": {"Name": "StringValue", "Phone": "StringValue"},
            "swipeActions": {"call": [{"value": "Phone", "label": "Work"}]}})"));
        const ComponentContext context(std::nullopt, provider, platform->api, nullptr, std::nullopt,
                                       kestrimo::FreeJSONObject{{"fullscreen", true}});
        // The test makes the view model itself and shows RVLList directly instead of going through
        // UVMMap, because it needs the view model to publish records later.
        const auto viewModel = QuorvaneListViewModel::make(model, context);
        auto& ui = show(d::component<RVLList>(model, context, viewModel), environment);
        awaitLoads(1);
        ASSERT_EQ(rowTexts(), (std::vector<std::string>{"One", "Two", "Three", "Four"}));
        // Forgets the rows built by the first load, so that only those asked for after the publish
        // are compared below.
        platform->rows->contexts.clear();

        auto records = viewModel->records();
        c.edit(records);
        viewModel->setRecords(records);
        ui.settle();

        std::vector<std::string> rebuilt, every;
        for (const auto& row : platform->rows->contexts) rebuilt.push_back(row.record->recordId());
        for (const auto& record : records) every.push_back(record.recordId());
        // For the changed name the lazy list asks for "0012" alone, while the list without a
        // viewport asks for all four ids again, in list order.
        EXPECT_EQ(rebuilt, environment.viewport.height > 0 ? c.rebuilt : every);
        std::vector<std::string> names;
        for (const auto& record : records) names.push_back(*record.fields().at("Name").stringValue());
        EXPECT_EQ(rowTexts(), names);
        const auto rows = listRows();
        ASSERT_EQ(rows.size(), records.size());
        for (std::size_t index = 0; index < rows.size(); ++index) {
            // the last row hides its separator: a row that lost that place was made again
            EXPECT_EQ(rows[index].element().modifier<d::ListRowSeparator>()->visibility,
                      index + 1 == rows.size() ? d::Visibility::hidden : d::Visibility::automatic)
                << "row " << index;
            // Tapping the button in kept rows as well as new ones shows that each acts on the
            // record now in its place.
            ui.tap(ui.swipeActions(rows[index], d::HorizontalEdge::trailing).at(0));
            const auto phone = *records[index].fields().at("Phone").stringValue();
            // The space in the number must arrive percent-encoded: "555 0199" splits into "555"
            // and "0199" and is expected as "tel:555%200199".
            EXPECT_EQ(platform->navigation->pageReferences().back()["attributes"]["url"],
                      "tel:" + phone.substr(0, 3) + "%20" + phone.substr(4))
                << "row " << index;
        }
    }
}

// A timed list differs from a list only in its query: today's items by start time, earliest first.
TEST_F(RecordListViewTest, ATimedListQueriesTodayByItsStartField) {
    // The field map points "startTime" at "Begins", and both the ordering and the filter have to
    // use that mapped name.
    auto& ui = showList(listNode(R"({"objectApiName": "Event", "fieldMap": {"startTime": "Begins"}})", "rvl/timedList"),
                        numberedRows(2));
    EXPECT_EQ(ui.findAll("row").size(), 2u);
    const auto query = provider->queries().at(0).query;
    EXPECT_EQ(query.orderBy, (QueryBuilding::OrderByClause{{{"Begins", "ASC"}}}));
    ASSERT_TRUE(query.whereMap);
    EXPECT_TRUE(query.whereMap->contains("Begins"));
    EXPECT_EQ(testing::componentLoads(*platform->instrumentation).at(0).schema.type(), "rvl/timedList");
}

// The quick-action sheet's list: icons by the record's URL and size fields, taps by object type.
TEST_F(RecordListViewTest, ActionRowsPickTheirIconAndTapsPassTheObjectType) {
    // Width and height travel as ordinary fields of the record, and an empty text stands for a
    // size that was not given.
    const auto quickAction = [](std::optional<std::string> url, kestrimo::FreeJSONObject fields) {
        return RecordRepresentation("Account.Do", "Account.Do", std::move(url), std::nullopt, {}, std::move(fields),
                                    std::nullopt);
    };
    std::vector<std::string> tapped;
    auto& ui = show(d::component<QuorvaneActionList>(
        "Choose", std::vector<RecordRepresentation>{
            quickAction(std::nullopt, {{"label", "Plain"}}),
            quickAction("https://example.test/a.png", {{"label", "Sized"}, {"width", 120}, {"height", ""}}),
            quickAction("https://example.test/b.png", {{"label", "Custom"}, {"width", ""}, {"height", ""}})},
        [&](const std::string& name) { tapped.push_back(name); }));
    const auto items = ui.findAll("action_item");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(ui.text(ui.find("more_action_list")), "Choose Plain Sized Custom");

    std::vector<bool> sendsCookies;
    for (const auto& image : ui.findAll(d::ElementKind::image)) {
        const auto& remote = image.element().spec<d::ImageSpec>().remote;
        // "Plain" has no URL and so no remote image, which leaves two flags for three rows: false
        // for "Sized", which has a width, and true for "Custom", where both sizes are empty.
        if (remote) sendsCookies.push_back(remote->options.sendsStoredCookies);
    }
    EXPECT_EQ(sendsCookies, (std::vector<bool>{false, true})) << "only a custom icon is loaded as the user";
    std::size_t circles = 0;
    for (const auto& shape : ui.findAll(d::ElementKind::shape)) {
        circles += shape.element().spec<d::ShapeSpec>().kind == d::ShapeKind::circle;
    }
    EXPECT_EQ(circles, 2u) << "a circle behind all but the custom icon";

    const auto separator = [&](std::size_t index) {
        return items[index].element().modifier<d::ListRowSeparator>()->visibility;
    };
    EXPECT_EQ(separator(1), d::Visibility::automatic);
    // The last row hides its separator, the same rule the record list follows.
    EXPECT_EQ(separator(2), d::Visibility::hidden);
    ui.tap(items[2]);
    EXPECT_EQ(tapped, std::vector<std::string>{"Account.Do"});
}

// "rvl/action" nodes: the four words, exactly; anything else draws nothing.
TEST_F(RecordListViewTest, ActionNodesShowTheirDeviceAction) {
    // The first text is raw JSON spliced into the node. The strings therefore bring their own
    // quotes, and 7 arrives as a number. A different case or a trailing space is enough to draw
    // nothing.
    const std::pair<const char*, const char*> cases[] = {
        {R"("directions")", "Get Directions"}, {R"("scan barcode")", "Scan"}, {R"("take photo")", "Take Photo"},
        {R"("upload")", "Upload"},             {R"("barcode")", ""},          {R"("Scan Barcode")", ""},
        {R"("directions ")", ""},              {R"("map.circle.fill")", ""},  {"7", ""},
    };
    for (const auto& [action, caption] : cases) {
        SCOPED_TRACE(action);
        auto& ui = show(d::component<RVLAction>(testing::node(
            std::string(R"({"definition": "rvl/action", "properties": {"action": )") + action +
            R"(}, "regions": {"components": {"components": [{"definition": "rvl/text", "properties": {"text": "child"}}]}}})")));
        // The root's text must equal the caption exactly, so the child node's "child" may not
        // appear, not even beside a known action.
        EXPECT_EQ(ui.text(ui.root()), caption);
        if (*caption) ui.tap(ui.findAll(d::ElementKind::button).at(0));
    }
    // Two vocabularies meet here: stringToQVAction reads the words used in nodes,
    // qvActionFromRawValue the enum's raw values. "scan barcode" belongs to the first only.
    EXPECT_EQ(RVLAction::stringToQVAction("take photo"), QVAction::camera);
    EXPECT_EQ(qvActionFromRawValue("barcode.viewfinder"), QVAction::barcode);
    EXPECT_EQ(qvActionFromRawValue("scan barcode"), std::nullopt);
}

}  // namespace
}  // namespace ravensel
