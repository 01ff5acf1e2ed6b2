/*
 * Tests the search list, its rows, the search bar and the view model behind them, mostly on a
 * hosted tree. FruitSearch stands in for a screen's own search: the list calls updateResults when
 * the text changes, and the search answers by writing records and a state, which the list then
 * draws. The fixture sets up string tables, services and a navigation recorder, and showSearch
 * hosts a list over a new FruitSearch. After a direct write to the search a test calls settle
 * before it looks at the tree.
 */
#include "Ravensel/BaseComponents/QuorvaneRecordRow.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneSearchListViewModel.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/RVLComponents/RVLSearchList.h"
#include "Ravensel/RVLComponents/RVLSearchRow.h"
#include "Ravensel/Tests/RenderFixture.h"
#include "Ravensel/Utilities/StencilUtilities.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ravensel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using kestrimo::FreeJSONObject;

// The field map points the row's main line at the "Name" field. With `threeLines` a further line
// shows the same field, which makes the row taller: 79 instead of 58 in the row template test.
RecordRepresentation fruit(std::string id, std::string name, bool threeLines = false) {
    std::map<std::string, std::string> fieldmap{{"mainField", "Name"}};
    if (threeLines) fieldmap["subField2"] = "Name";
    return RecordRepresentation(std::move(id), "Fruit__c", std::nullopt, std::nullopt, {},
                                FreeJSONObject{{"Name", std::move(name)}}, fieldmap);
}

// A concrete search, as other screens write one: matches on the folded name, recent picks for an empty
// text. It notes each call, and how many pages had been opened when it was told of a tap.
class FruitSearch final : public QuorvaneSearchListViewModel {
public:
    FruitSearch(std::vector<RecordRepresentation> all, std::shared_ptr<testsupport::RecordingNavigation> navigation)
        : all_(std::move(all)), navigation_(std::move(navigation)) {}

    // An empty text picks from `recent`, any other text from the full list. Both go through the
    // same filter, and since find("") matches at 0, an empty term keeps every recent pick. For
    // "PL" the folded term is "pl", which is found in the folded "apple 0".
    void updateResults() override {
        ++updates;
        const auto term = platform::foundation::foldedCase(searchTerm());
        std::vector<RecordRepresentation> found;
        for (const auto& record : term.empty() ? recent : all_) {
            // The pointer is used unchecked, so each record given to this search needs a text in
            // "Name", as fruit() provides.
            const auto* name = record.fields().at("Name").stringValue();
            if (platform::foundation::foldedCase(*name).find(term) != std::string::npos) found.push_back(record);
        }
        setRecords(found);
        // The state tells apart an empty result for a typed text and an empty list of recent
        // picks, because the list shows a different face for each.
        if (term.empty()) {
            setSearchState(found.empty() ? SearchState::noRecentSearchResults : SearchState::recentSearchResults);
        } else {
            setSearchState(found.empty() ? SearchState::noSearchResults : SearchState::searchResults);
        }
    }
    void onSearchResultTapped(const RecordRepresentation& record) override {
        tapped.push_back(record.recordId());
        // The number of visits at this moment shows the order of events: 0 means that the search
        // heard of the tap before the page opened.
        pagesOpenedWhenTold.push_back(navigation_->visits().size());
        // Picks are appended as they come, so a record tapped twice would be listed twice.
        recent.push_back(record);
    }

    int updates = 0;
    std::vector<std::string> tapped;
    std::vector<std::size_t> pagesOpenedWhenTold;
    std::vector<RecordRepresentation> recent;

private:
    std::vector<RecordRepresentation> all_;
    std::shared_ptr<testsupport::RecordingNavigation> navigation_;
};

// Gives ids a0, a1, ... and names "Apple 0", "Apple 1", ... so that "a" matches all of them and,
// among the default three, "1" matches just a1.
std::vector<RecordRepresentation> fruits(int count) {
    std::vector<RecordRepresentation> all;
    for (int i = 0; i < count; ++i) all.push_back(fruit("a" + std::to_string(i), "Apple " + std::to_string(i)));
    return all;
}

// Holds what the search tests share. `search` is the model behind the list shown last, so a test
// can write to it and read its counts while the list is hosted.
class SearchTest : public testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A hostile translation: printf conversions that must stay text, the search text once, "%%" as "%".
        useBundles("{}", R"({"rvl_find": "Find fruit"})",
                   R"({"rvl_no_results_for": "%s%n%d 100%% nothing for [%@] %2$@ %x",
                       "rvl_recent_search_results": "Recently opened",
                       "rvl_search_no_recently_searched_records": "Nothing opened yet",
                       "rvl_search_no_recently_searched_records_message": "Opened fruit shows here."})",
                   {"desert", "balloon"});
        // Registered before anything is shown, so the service is there when the first list is
        // rendered.
        registry->registerService(std::make_shared<ViewProviderService>(), api);
    }
    // The base goes first: it destroys the hosted tree and drains the main queue while the
    // services are still registered. The opaque value belongs to a shared object that outlives the
    // test, so it is set back for the next one.
    void TearDown() override {
        RenderFixture::TearDown();
        registry->removeAll();
        StencilUtilities::shared()->opaqueValue = StencilUtilities::BEGIN_ANIMATION_VALUE;
    }

    // Each call starts over with a new search, so `updates`, `tapped` and `recent` are empty
    // again, while the navigation recorder is kept.
    dcl::Driver& showSearch(const char* nodeJSON, std::vector<RecordRepresentation> all = fruits(3)) {
        search = std::make_shared<FruitSearch>(std::move(all), navigation);
        ComponentContext context(std::nullopt, nullptr, api, nullptr, testing::kLayoutBundleId);
        return show(dcl::component<RVLSearchList>(testing::node(nodeJSON), context, search));
    }

    // Counts placeholder rows as well as rows with records, since both are drawn with this
    // component.
    std::vector<dcl::ElementHandle> rows() const { return driver->findComponents<QuorvaneRecordRow>(); }

    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    // Declared after `registry` and `navigation` because members are initialised in order of
    // declaration and this one is built from both.
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), navigation, nullptr, nullptr, nullptr,
        nullptr, nullptr, registry);
    std::shared_ptr<FruitSearch> search;
};

// Covers the base model without a list. The search text, the state, the records and the loading
// state announce each write; the hint, the row height and the three plain calls do not.
TEST(SearchListViewModelTest, StartsLoadingAndAnnouncesEveryPublishedWriteOnly) {
    QuorvaneSearchListViewModel model;
    EXPECT_EQ(model.searchHint(), "Search");
    EXPECT_EQ(model.searchTerm(), "");
    EXPECT_EQ(model.searchState(), SearchState::loading);
    EXPECT_TRUE(model.records().empty());
    EXPECT_EQ(model.loadingState(), LoadingState::loading);
    EXPECT_EQ(model.rowHeight(), 40);

    int announced = 0;
    std::string seenBeforeWrite;
    auto subscription = model.objectWillChange().sink([&](std::monostate) {
        ++announced;
        // Reads the model from inside the announcement, so it catches the value from before the
        // write: "" while "kiwi" is being set.
        seenBeforeWrite = model.searchTerm();
    });
    model.setSearchTerm("kiwi");
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(seenBeforeWrite, "") << "announced before the value changes";
    model.setSearchTerm("kiwi");
    model.setSearchState(SearchState::loading);
    model.setRecords({});
    model.setLoadingState(LoadingState::loading);
    // One announcement from the first "kiwi", then four from writes that change nothing: the same
    // text, state, empty records and loading state.
    EXPECT_EQ(announced, 5) << "equal values are announced too";
    model.setSearchHint("Find");
    model.setRowHeight(79);
    model.updateResults();
    model.onSearchResultTapped(fruit("a", "Apple"));
    model.reload();
    EXPECT_EQ(announced, 5);
    // In the base model updateResults leaves the state alone; moving on from loading is up to the
    // derived search.
    EXPECT_EQ(model.searchState(), SearchState::loading);
}

// Walks one list through loading, no recent picks, recent picks and no match. The drag blocker is
// there during loading and gone in the next state.
TEST_F(SearchTest, EachStateShowsItsFaceAndTheHeaderOnlyForRecentResults) {
    showSearch(R"({"definition": "packlet/searchList", "properties": {"size": 50}})");
    EXPECT_EQ(rows().size(), 20u) << "never more than 20 placeholder rows";
    EXPECT_TRUE(driver->findAll("row").empty());
    EXPECT_NE(driver->find("search_list").element().modifier<dcl::BlockingDrag>(), nullptr);
    EXPECT_EQ(search->updates, 0) << "nothing asks for results before the text changes";

    // Writes the state directly, without updateResults, to show that the state alone chooses the
    // face.
    search->setSearchState(SearchState::noRecentSearchResults);
    driver->settle();
    EXPECT_EQ(driver->text(driver->find("empty_screen_title")), "Nothing opened yet");
    EXPECT_EQ(driver->text(driver->find("empty_screen_message")), "Opened fruit shows here.");
    EXPECT_EQ(driver->find("search_list").element().modifier<dcl::BlockingDrag>(), nullptr);

    search->recent = {fruit("a1", "Apple 1")};
    search->updateResults();
    driver->settle();
    EXPECT_EQ(search->searchState(), SearchState::recentSearchResults);
    // findText throws when the text is missing, so this bare call is itself the check; the
    // EXPECT_THROW below relies on the same behaviour.
    driver->findText("Recently opened");
    EXPECT_EQ(rows().size(), 1u);

    driver->search("pear");
    EXPECT_EQ(search->searchState(), SearchState::noSearchResults);
    // Traced from the table's text: "%%" becomes "%", "%@" becomes "pear", and "%2$@" asks for a
    // second argument that does not exist, so it leaves nothing between its two spaces. "%s",
    // "%n", "%d" and "%x" stay as written.
    EXPECT_EQ(driver->text(driver->find("empty_search_title")), "%s%n%d 100% nothing for [pear]  %x")
        << "the search text fills %@ once; no other conversion reads anything";
    EXPECT_THROW(driver->findText("Recently opened"), std::logic_error);
}

TEST_F(SearchTest, EachChangeOfTheSearchTextAsksForResultsOnceAndRowsHighlightIt) {
    showSearch(R"({"definition": "packlet/searchList"})");
    driver->search("pl");
    EXPECT_EQ(search->updates, 2) << "one call per typed character";
    EXPECT_EQ(search->searchState(), SearchState::searchResults);
    ASSERT_EQ(rows().size(), 3u);
    const auto& title = driver->findAll("record_title").front().element().spec<dcl::TextSpec>();
    ASSERT_TRUE(title.attributed);
    // "Apple 0" splits around the match into "Ap", "pl" and "e 0", so the highlighted run is at
    // index 1.
    EXPECT_EQ(title.attributed->runs().at(1).text, "pl");
    EXPECT_EQ(title.attributed->runs().at(1).attributes.background, ColorPalette::highlightSearchBackground());

    // The model announces this write although the text is equal, so the list has to compare the
    // texts itself to avoid a needless search.
    search->setSearchTerm("pl");
    driver->settle();
    EXPECT_EQ(search->updates, 2) << "writing the same text is no change";
    search->setSearchTerm("APP");  // a search may set its own text; the list asks once, too
    driver->settle();
    EXPECT_EQ(search->updates, 3);
}

// The size is an upper limit, not a number to fill: 30 records with size 20 give 20 rows, while 3
// records without a size give 3. Zero and negative sizes give no rows, and a size that is not a
// number falls back to the limit of 20.
TEST_F(SearchTest, RowsAreCappedBySizeAndRoundedAtTheEnds) {
    struct Case {
        const char* node;
        int records;
        std::size_t rows;
    };
    const Case cases[] = {
        {R"({"definition": "s", "properties": {"size": 20}})", 30, 20},
        {R"({"definition": "s", "properties": {"size": "5"}})", 30, 20},  // a text is no size
        {R"({"definition": "s", "properties": {"size": 0}})", 3, 0},
        {R"({"definition": "s", "properties": {"size": -4}})", 3, 0},
        {R"({"definition": "s"})", 3, 3},
    };
    for (const Case& c : cases) {
        showSearch(c.node, fruits(c.records));
        driver->search("a");
        EXPECT_EQ(rows().size(), c.rows) << c.node;
    }

    // Returns the corner sets of a row's clips, in order, with its padding. It looks at the list
    // shown last, which at first is the final case above with its three rows. A padding without a
    // length reads as -1, so it can't pass for 0.
    const auto cornersOf = [&](std::size_t index) {
        const auto row = driver->findComponents<RVLSearchRow>().at(index);  // the row the list made
        std::vector<ui::RectCorners> corners;
        for (const auto* clip : row.element().modifiersOf<dcl::ClipShape>()) {
            corners.push_back(clip->shape.spec<dcl::ShapeSpec>().corners);
        }
        return std::pair(corners, row.element().modifier<dcl::Padding>()->length.value_or(-1));
    };
    using C = ui::RectCorners;
    // Each row carries two clips, the first for the top corners and the second for the bottom
    // ones; an empty set leaves them square. The last row also has a padding of 16.
    EXPECT_EQ(cornersOf(0), std::pair(std::vector{C::topLeft | C::topRight, C{}}, 0.0));
    EXPECT_EQ(cornersOf(1), std::pair(std::vector{C{}, C{}}, 0.0));
    EXPECT_EQ(cornersOf(2), std::pair(std::vector{C{}, C::bottomLeft | C::bottomRight}, 16.0));

    // A single row is both first and last, so it gets both roundings and the padding.
    showSearch(R"({"definition": "s"})", fruits(1));
    driver->search("a");
    EXPECT_EQ(cornersOf(0), std::pair(std::vector{C::topLeft | C::topRight, C::bottomLeft | C::bottomRight}, 16.0));
}

TEST_F(SearchTest, ATappedResultIsToldToTheSearchBeforeItsPageOpens) {
    showSearch(R"({"definition": "s"})");
    // Leaves one row, "Apple 1" with id a1, so the tap below has a single target.
    driver->search("1");
    driver->tap(driver->find("row"));
    EXPECT_EQ(search->tapped, std::vector<std::string>{"a1"});
    EXPECT_EQ(search->pagesOpenedWhenTold, std::vector<std::size_t>{0});
    ASSERT_EQ(navigation->pageReferences().size(), 1u);
    EXPECT_EQ(navigation->pageReferences()[0]["attributes"]["recordId"], "a1");

    // The tap stored the record in `recent`. Going from "1" to an empty text makes the list ask
    // again, and the search now answers with that one pick.
    search->setSearchTerm("");  // cleared: the recent pick shows
    driver->settle();
    EXPECT_EQ(search->searchState(), SearchState::recentSearchResults);
    EXPECT_EQ(rows().size(), 1u);
}

// The height starts at 40 in the model, so 58 and 79 prove that the rows wrote it. The first node
// brings its own row template without icons; the second has an empty component list and gets the
// default template.
TEST_F(SearchTest, RowTemplatesDecideTheIconAndReportTheirHeightToTheSearch) {
    showSearch(R"({"definition": "s", "regions": {"components": {"components": [
        {"definition": "rvl/searchRow", "properties": {"displayIcon": false}}]}}})");
    driver->search("a");
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_TRUE(driver->findAll("icon").empty());
    EXPECT_EQ(search->rowHeight(), 58);

    showSearch(R"({"definition": "s", "regions": {"components": {"components": []}}})",
               {fruit("a1", "Apple", true)});
    driver->search("a");
    EXPECT_EQ(driver->findAll("icon").size(), 1u) << "the default row template shows icons";
    EXPECT_EQ(search->rowHeight(), 79);
}

// The row needs a search as the context's view model. Neither a missing model nor a plain list
// model will do, and a record is passed in both cases so that its absence can't be the reason for
// the empty result.
TEST_F(SearchTest, ASearchRowOutsideASearchDrawsNothing) {
    struct ListModel final : ListViewModelRepresentation {
        std::vector<RecordRepresentation> records() const override { return {}; }
        void setRecords(std::vector<RecordRepresentation>) override {}
        double rowHeight() const override { return 0; }
        void setRowHeight(double) override {}
        LoadingState loadingState() const override { return LoadingState::complete; }
        void setLoadingState(LoadingState) override {}
        void reload() override {}
    };
    for (std::shared_ptr<ListViewModelRepresentation> viewModel :
         {std::shared_ptr<ListViewModelRepresentation>(), std::shared_ptr<ListViewModelRepresentation>(std::make_shared<ListModel>())}) {
        show(dcl::component<UVMMap>(testing::node(R"({"definition": "rvl/searchRow"})"),
                                    ComponentContext(fruit("a1", "Apple"), nullptr, api, viewModel)));
        EXPECT_FALSE(driver->findIfAny("row"));
    }
}

// A hint starting with "$" is looked up in the string tables and shown as written when no entry
// exists. The page reference opens when it is a text holding JSON with a "type"; a nested object,
// a missing type or no reference opens nothing. Without a hint there is no field at all, even with
// a valid reference.
TEST_F(SearchTest, TheSearchBarShowsItsHintAndOpensItsPageReference) {
    struct Case {
        const char* properties;
        std::optional<std::string> hint;
        bool opens;
    };
    const Case cases[] = {
        {R"({"searchHint": "$rvl_find", "pageRef": "{\"type\": \"standard__objectPage\", \"attributes\": {\"objectApiName\": \"Fruit__c\", \"actionName\": \"home\"}}"})",
         "Find fruit", true},
        {R"({"searchHint": "$rvl_untranslated", "pageRef": {"type": "standard__objectPage"}})", "$rvl_untranslated",
         false},
        {R"({"searchHint": "Plain", "pageRef": "{\"attributes\": {}}"})", "Plain", false},
        {R"({"searchHint": "Plain"})", "Plain", false},
        {R"({"pageRef": "{\"type\": \"standard__webPage\"}"})", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The recorder is shared by all cases, so it is emptied to make the visit count belong to
        // this one.
        navigation->clear();
        show(dcl::component<UVMMap>(
            testing::node(std::string(R"({"definition": "rvl/searchBar", "properties": )") + c.properties + "}"),
            ComponentContext(std::nullopt, nullptr, api, nullptr, testing::kLayoutBundleId)));
        const auto field = driver->findIfAny("search_field");
        ASSERT_EQ(field.has_value(), c.hint.has_value()) << c.properties;
        // With no field there is nothing to tap; the assertion above has already confirmed that
        // this case expects none.
        if (!field) continue;
        EXPECT_EQ(driver->text(*field), *c.hint);
        driver->tap(*field);
        EXPECT_EQ(navigation->visits().size(), c.opens ? 1u : 0u) << c.properties;
    }
}

}  // namespace
}  // namespace ravensel
