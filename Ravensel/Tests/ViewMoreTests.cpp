/*
 * Checks the footer below a shortened list, from the tap to the page it opens. The tap records a
 * page reference whose state carries a whole generated document as JSON text; the first test
 * decodes that text, compares it with the original list node and then renders it as a page. The
 * other tests look at the title built from the label, and at a footer that has no navigation to
 * use.
 */
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/RVLViewMoreButton.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Ravensel/Tests/RecordListFixture.h"

#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

namespace d = platform::declarative;
using platform::foundation::JSON;

class ViewMoreTest : public testing::RecordListFixture {
protected:
    ViewMoreTest() : RecordListFixture(false) {}

    // The quotes and the backslash in the label must survive being escaped again when the page
    // reference is written, and "swipeActions" and "where" must reach the generated list
    // unchanged.
    static constexpr const char* kListProperties =
        R"({"objectApiName": "Account", "size": 5, "label": "Say \"hi\" \\ there", "where": {"Type": "Partner"},
            "swipeActions": {"vwcActions": []}})";
};

TEST_F(ViewMoreTest, TheFooterOpensThePageOfTheWholeListAndItShowsFullscreen) {
    // Seven rows against a size of 5 leave something more to view, so the footer appears.
    auto& ui = showList(listNode(kListProperties), testing::numberedRows(7));
    ui.tap(ui.find("view_more"));
    const auto references = platform->navigation->pageReferences();
    ASSERT_EQ(references.size(), 1u);
    const JSON& reference = references[0];
    EXPECT_EQ(reference["type"], "native__mobileHomeBuilder");
    EXPECT_EQ(reference["attributes"],
              (JSON{{"id", "view_more"}, {"source", "dynamic"}, {"title", "Say \"hi\" \\ there"}}));
    // The document is a string inside the reference, not nested JSON, so it needs a decoding step
    // of its own.
    const auto uem = reference["state"]["UEM"].get<std::string>();

    const auto root = kestrimo::UVMRoot::decode(uem);
    EXPECT_EQ(root.view.definition, "generated/view_all");
    EXPECT_EQ(root.view.name, "view all");
    const auto& container = root.view.regions.components->components.at(0);
    EXPECT_EQ(container.definition, "rvl/singleContainer");
    EXPECT_EQ(container.properties, (kestrimo::FreeJSONObject{{"backgroundColor", "#f3f2f2"}}));
    const auto& list = container.regions.components->components.at(0);
    // The generated list keeps all properties of the original except size, which goes from 5 to
    // 200.
    auto expected = testing::node(listNode(kListProperties)).properties;
    expected["size"] = 200;
    EXPECT_EQ(list.properties, expected);
    EXPECT_EQ(list.regions.components->components.at(0).definition, "test/row");

    // The page host shows the generated document: the whole list, fullscreen, without a footer.
    auto page = std::make_shared<RVLRootVM>();
    page->uvmRoot = root;
    page->loadingState = LoadingState::complete;
    // Uses the id "view_more" that the page reference carries. All 7 rows must now show, and the
    // footer must not, or the page would offer to open itself again.
    auto& whole = show(d::component<RVLRootView>(page, provider, platform->api, std::string("view_more"), nullptr));
    awaitLoads(2);
    EXPECT_EQ(whole.findAll("row").size(), 7u);
    EXPECT_TRUE(whole.findIfAny("list_viewmore").has_value());
    EXPECT_FALSE(whole.findIfAny("view_more").has_value());
    EXPECT_EQ(provider->queries().back().query.size, 200);
}

TEST_F(ViewMoreTest, ThePageTitleIsTheLabelAsText) {
    // A missing label gives an empty title, and numbers and booleans are written out as text. The
    // line break has to be escaped in the reference and come back as a real one.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"size": 1})", ""},
        {R"({"label": 7})", "7"},
        {R"({"label": true})", "true"},
        {R"({"label": "Line\nbreak"})", "Line\nbreak"},
    };
    for (const auto& [properties, title] : cases) {
        SCOPED_TRACE(properties);
        const RVLViewMoreButton footer(ComponentContext(), testing::node(listNode(properties)));
        const auto text = footer.viewMorePageReference();
        ASSERT_TRUE(text);
        // Compared as raw text because this also fixes the order of the keys, which the parsed
        // comparison below would not notice.
        EXPECT_TRUE(text->starts_with(R"({"type":"native__mobileHomeBuilder","attributes":{"id":"view_more",)"));
        EXPECT_EQ(platform::foundation::parseJSONOrThrow(*text)["attributes"]["title"], title);
    }
}

TEST_F(ViewMoreTest, WithoutNavigationTheFooterShowsButDoesNothing) {
    // Has to be replaced before showList, so that the list is built on a platform without
    // navigation.
    platform = std::make_unique<testing::ListPlatform>(nullptr, false);
    auto& ui = showList(listNode(R"({"objectApiName": "Account", "size": 1})"), testing::numberedRows(2));
    ui.tap(ui.find("view_more"));
    // Of two rows only one is shown, as size is 1; the tap must not expand the list in place
    // either.
    EXPECT_EQ(ui.findAll("row").size(), 1u);
}

}  // namespace
}  // namespace ravensel
