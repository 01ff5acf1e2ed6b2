/*
 * Checks a single record row: its lines, reported height, search highlight, icon, tap and
 * placeholder form. The first tests show the row component directly and take the height from its
 * callback. The adapter tests show the same row as a node through UVMMap, where the height goes to
 * the list's view model and a tap to the navigation. The last test loads an icon over HTTP from
 * the local platform server. The pulse of the placeholders is shared state, so the fixture puts it
 * back after each test.
 */
#include "Ravensel/BaseComponents/QuorvaneRecordRow.h"
#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/Tests/RenderFixture.h"
#include "Ravensel/Utilities/StencilUtilities.h"

#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/HttpImageLoader.h"
#include "Ravensel/Extensions/QVUserAccountImageHandling.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <optional>
#include <string>
#include <vector>

namespace ravensel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using kestrimo::FreeJSONObject;
using FieldMap = std::map<std::string, std::string>;

// The icon URL and colour are absent by default, which gives a row the design-system icon; the
// display columns are empty because these tests choose the lines through the field map.
RecordRepresentation record(std::string id, FreeJSONObject fields, std::optional<FieldMap> fieldmap,
                            std::optional<std::string> iconUrl = std::nullopt,
                            std::optional<std::string> iconColor = std::nullopt, std::string objectType = "Account") {
    return RecordRepresentation(std::move(id), std::move(objectType), std::move(iconUrl), std::move(iconColor), {},
                                std::move(fields), std::move(fieldmap));
}

// With "subField2" in the map a row is 79 high, without it 58.
const FieldMap kThreeLines{{"mainField", "Name"}, {"subField1", "City"}, {"subField2", "Phone"}};

// A list's view model as far as rows see it: the height they report.
class RowHeightModel final : public ListViewModelRepresentation {
public:
    std::vector<RecordRepresentation> records() const override { return {}; }
    void setRecords(std::vector<RecordRepresentation>) override {}
    double rowHeight() const override { return rowHeight_; }
    void setRowHeight(double height) override {
        rowHeight_ = height;
        ++writes;
    }
    LoadingState loadingState() const override { return LoadingState::complete; }
    void setLoadingState(LoadingState) override {}
    void reload() override {}

    // Counts the calls to setRowHeight, so a test can tell a height that was not reported from one
    // reported again with the same value.
    int writes = 0;

private:
    double rowHeight_ = 0;
};

class RecordRowTest : public testing::RenderFixture {
protected:
    void TearDown() override {
        RenderFixture::TearDown();
        // StencilUtilities::shared() outlives the fixture. Without this a pulse left at its end
        // value would carry over into the next test.
        StencilUtilities::shared()->opaqueValue = StencilUtilities::BEGIN_ANIMATION_VALUE;
    }

    // Shows a row of `shown` and returns the height it reported.
    double showRow(RecordRepresentation shown, std::optional<std::string> searchTerm = std::nullopt,
                   bool displayIcon = true) {
        // Filled in by the height callback while show renders the row; it stays 0 if the row
        // reports nothing.
        double reported = 0;
        show(dcl::component<QuorvaneRecordRow>(displayIcon, std::move(shown), std::move(searchTerm),
                                               [this] { ++taps; }, [&reported](double h) { reported = h; }));
        return reported;
    }

    // A line that is not drawn gives nullopt, which keeps it apart from a line drawn with empty
    // text.
    std::optional<std::string> lineText(const char* identifier) const {
        const auto found = driver->findIfAny(identifier);
        return found ? std::optional(driver->text(*found)) : std::nullopt;
    }

    int taps = 0;
};

TEST_F(RecordRowTest, LinesAndHeightFollowTheFieldMapRoles) {
    struct Case {
        const char* name;
        FreeJSONObject fields;
        std::optional<FieldMap> fieldmap;
        std::optional<std::string> title, text, subText;
        double height;
    };
    const FreeJSONObject all{{"Name", "Acme"}, {"City", "Oslo"}, {"Phone", "555"}};
    // The title falls back to the record id "001" when the main value is missing, empty or a
    // number. The height follows the field map and not the values: with the role "subField2" it is
    // 79 even if the record has no "Phone", otherwise 58. An entry named "mainField" in the fields
    // does not help when the map lacks that role.
    const Case cases[] = {
        {"three roles", all, kThreeLines, "Acme", "Oslo", "555", 79},
        {"no field map", all, std::nullopt, "001", std::nullopt, std::nullopt, 58},
        {"empty field map", all, FieldMap{}, "001", std::nullopt, std::nullopt, 58},
        {"empty main value", {{"Name", ""}}, FieldMap{{"mainField", "Name"}}, "001", std::nullopt, std::nullopt, 58},
        {"numeric main value", {{"Name", 42}}, FieldMap{{"mainField", "Name"}}, "001", std::nullopt, std::nullopt, 58},
        {"role key is no field name", {{"mainField", "x"}}, FieldMap{{"subField1", "City"}}, "001", std::nullopt,
         std::nullopt, 58},
        {"missing second sub field", {{"Name", "Acme"}}, FieldMap{{"mainField", "Name"}, {"subField2", "Phone"}},
         "Acme", std::nullopt, std::nullopt, 79},
        {"second without first", all, FieldMap{{"mainField", "Name"}, {"subField2", "Phone"}}, "Acme", std::nullopt,
         "555", 79},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(showRow(record("001", c.fields, c.fieldmap)), c.height) << c.name;
        EXPECT_EQ(lineText("record_title"), c.title) << c.name;
        EXPECT_EQ(lineText("record_text"), c.text) << c.name;
        EXPECT_EQ(lineText("record_sub_text"), c.subText) << c.name;
        // The row's children are combined into one accessibility element, whichever lines are
        // present.
        EXPECT_EQ(driver->find("row").element().modifier<dcl::AccessibilityElement>()->children,
                  dcl::ChildBehavior::combine);
    }
}

TEST_F(RecordRowTest, OnlyTheFirstCaseInsensitiveMatchIsHighlightedOnWholeCharacters) {
    struct Case {
        std::string name;
        std::optional<std::string> term;
        std::vector<ui::AttributedRun> runs;
    };
    const auto& black = ColorPalette::paletteNeutral10();
    const auto& yellow = ColorPalette::highlightSearchBackground();
    const auto semibold = ui::Font::system(14, ui::FontWeight::semibold);
    // Runs are compared with all their attributes; marked and plain text differ only in the
    // background.
    const ui::TextAttributes plain{black, semibold, std::nullopt};
    const ui::TextAttributes marked{black, semibold, yellow};
    // "ÜRI" matches "üri" inside "Zürich", so the runs are "Z", "üri" and "ch Süd", in the
    // record's own spelling. Of the two matches in "ACME and Acme" only the first is marked. A
    // term without a match, or an empty one, still gives one plain run with the full text.
    const Case cases[] = {
        {"ACME and Acme", "acme", {{"ACME", marked}, {" and Acme", plain}}},
        {"Zürich Süd", "ÜRI", {{"Z", plain}, {"üri", marked}, {"ch Süd", plain}}},
        {"Maße", "s", {{"Maße", plain}}},  // the folded "ss" of "ß" is no match for one "s"
        {"Acme", "zeta", {{"Acme", plain}}},
        {"Acme", "", {{"Acme", plain}}},
    };
    for (const Case& c : cases) {
        showRow(record("001", {{"Name", c.name}}, FieldMap{{"mainField", "Name"}}), c.term);
        const auto& spec = driver->find("record_title").element().spec<dcl::TextSpec>();
        // Ends the test before the next line would read an absent attributed text.
        ASSERT_TRUE(spec.attributed) << c.name;
        EXPECT_EQ(spec.attributed->runs(), c.runs) << c.name << " / " << *c.term;
    }
}

TEST_F(RecordRowTest, WithoutASearchTermLinesHaveNoRunsButKeepTheirColours) {
    // The field map names "Phone" but the record has none, so only the title and the first sub
    // line are drawn and checked.
    showRow(record("001", {{"Name", "Acme"}, {"City", "Oslo"}}, kThreeLines));
    // With no term at all the text is not attributed, unlike with an empty term, and colour and
    // font have to come from the element's style.
    EXPECT_FALSE(driver->find("record_title").element().spec<dcl::TextSpec>().attributed);
    EXPECT_EQ(driver->style(driver->find("record_title")).foreground, ColorPalette::paletteNeutral10());
    EXPECT_EQ(driver->style(driver->find("record_title")).font, ui::Font::system(14, ui::FontWeight::semibold));
    EXPECT_EQ(driver->style(driver->find("record_text")).foreground, ColorPalette::paletteNeutral50());
    EXPECT_EQ(driver->style(driver->find("record_text")).font, ui::Font::system(14, ui::FontWeight::regular));
}

TEST_F(RecordRowTest, TheIconIsTheRecordsImageOnlyWithBothAddressAndColour) {
    struct Case {
        std::optional<std::string> url, color;
        bool displayIcon;
        std::optional<ui::ImageKind> kind;
    };
    // Either half of the pair missing leads to the design-system icon. With displayIcon false
    // there is no icon, even though URL and colour are both given.
    const Case cases[] = {
        {"https://example.com/a.png", "#00AA00", true, ui::ImageKind::remote},
        {"https://example.com/a.png", std::nullopt, true, ui::ImageKind::designSystem},
        {std::nullopt, "#00AA00", true, ui::ImageKind::designSystem},
        {"https://example.com/a.png", "#00AA00", false, std::nullopt},
    };
    for (const Case& c : cases) {
        showRow(record("001", {}, std::nullopt, c.url, c.color), std::nullopt, c.displayIcon);
        const auto icon = driver->findIfAny("icon");
        ASSERT_EQ(icon.has_value(), c.kind.has_value());
        // Reached only where no icon was expected, as the assertion above has already compared
        // both sides.
        if (!icon) continue;
        const auto& image = icon->element().spec<dcl::ImageSpec>();
        if (*c.kind == ui::ImageKind::remote) {
            ASSERT_TRUE(image.remote);
            EXPECT_EQ(image.remote->url, *c.url);
            EXPECT_TRUE(image.remote->showsActivityIndicator);
        } else {
            ASSERT_NE(image.image.designSystemIcon(), nullptr);
            // Both incomplete cases get the same fixed icon, whatever the record's object type.
            EXPECT_EQ(image.image.designSystemIcon()->family, ui::DesignSystemIcon::Family::standard);
            EXPECT_EQ(image.image.designSystemIcon()->number, 28);
            EXPECT_EQ(image.image.designSystemIcon()->size, 32);
        }
    }
}

TEST_F(RecordRowTest, ATapRunsTheAction) {
    showRow(record("001", {{"Name", "Acme"}}, FieldMap{{"mainField", "Name"}}));
    driver->tap(driver->find("row"));
    EXPECT_EQ(taps, 1);
}

TEST_F(RecordRowTest, APlaceholderPulsesWithTheSharedSkeletonsAndTakesNoTap) {
    struct Case {
        std::optional<FieldMap> fieldmap;
        std::size_t bars;
        double height;
    };
    // An empty record id makes a row a placeholder. The field map still decides its form: 2 bars
    // at 58 without one, 3 bars at 79 with all three roles, the same heights as real rows.
    for (const Case& c : {Case{std::nullopt, 2, 58}, Case{kThreeLines, 3, 79}}) {
        EXPECT_EQ(showRow(record("", {}, c.fieldmap)), c.height);
        EXPECT_FALSE(driver->findIfAny("row")) << "no button";
        // With no button around it, the skeleton is the first child of the root, and its frame,
        // opacity and animation all sit on that one element.
        const auto& padded = driver->root().element().children().front();
        EXPECT_EQ(padded.modifier<dcl::Frame>()->spec.height, c.height);
        EXPECT_EQ(padded.children().size(), 2u) << "icon and bars, whatever displayIcon says";
        EXPECT_EQ(padded.children().back().children().size(), c.bars);
        // The opacity already stands at the end value once the row is shown, because appearing
        // sets the target and the animation covers the way there.
        EXPECT_EQ(padded.modifier<dcl::Opacity>()->value, StencilUtilities::END_ANIMATION_VALUE);
        EXPECT_EQ(padded.modifier<dcl::Animation>()->spec, StencilUtilities::ANIMATION());
    }
    // Two skeletons on screen share one pulse; leaving the screen restores it.
    show(dcl::vstack(dcl::StackSpec{},
                     dcl::component<QuorvaneRecordRow>(true, record("", {}, std::nullopt), std::nullopt, [] {}, nullptr),
                     dcl::component<QuorvaneRecordRow>(false, record("", {}, kThreeLines), std::nullopt, [] {}, nullptr)));
    // Both rows were given a null height callback, so a placeholder also has to do without one.
    EXPECT_DOUBLE_EQ(StencilUtilities::shared()->opaqueValue.get(), StencilUtilities::END_ANIMATION_VALUE);
    // The skeletons leave the screen only when the empty root is rendered; setting the root alone
    // is not enough to check the reset.
    host->setRoot(dcl::empty());
    host->render();
    EXPECT_DOUBLE_EQ(StencilUtilities::shared()->opaqueValue.get(), StencilUtilities::BEGIN_ANIMATION_VALUE);
}

// "rvl/recordRow" nodes through the built-in provider, as a list renders its row template.
class RecordRowAdapterTest : public RecordRowTest {
protected:
    void SetUp() override {
        RecordRowTest::SetUp();
        // UVMMap finds the view for "rvl/recordRow" through this service, so it has to be
        // registered before a test shows a node. The API object passed along holds the same
        // registry.
        registry->registerService(std::make_shared<ViewProviderService>(), api);
    }
    void TearDown() override {
        RecordRowTest::TearDown();
        registry->removeAll();
    }

    void showNode(const char* properties, std::optional<RecordRepresentation> shown,
                  std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
        // The data provider is null, as a row draws only the record it is handed. The view model
        // is the place where the adapter writes the row's height.
        ComponentContext context(std::move(shown), nullptr, std::move(platformAPI), viewModel);
        show(dcl::component<UVMMap>(
            testing::node(std::string(R"({"definition": "rvl/recordRow", "properties": )") + properties + "}"),
            std::move(context)));
    }

    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    // Members are initialised in the order of their declaration, and this one copies navigation
    // and registry, so both have to stay above it.
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), navigation, nullptr, nullptr, nullptr,
        nullptr, nullptr, registry);
    std::shared_ptr<RowHeightModel> viewModel = std::make_shared<RowHeightModel>();
};

TEST_F(RecordRowAdapterTest, OnlyTheBooleanFalseHidesTheIcon) {
    struct Case {
        const char* properties;
        bool icon;
    };
    // The text "false" and the number 0 are not booleans and count as not set, so the icon shows
    // just as it does for empty properties.
    for (const Case& c : {Case{R"({"displayIcon": false})", false}, Case{R"({"displayIcon": true})", true},
                          Case{R"({"displayIcon": "false"})", true}, Case{R"({"displayIcon": 0})", true},
                          Case{"{}", true}}) {
        showNode(c.properties, record("001", {}, std::nullopt), api);
        EXPECT_EQ(driver->findIfAny("icon").has_value(), c.icon) << c.properties;
    }
}

TEST_F(RecordRowAdapterTest, TheRowHeightGoesToTheListViewModel) {
    showNode("{}", record("001", {}, kThreeLines), api);
    // The first map has "subField2" and gives 79; the second has only the main role, and the new
    // height of 58 replaces the old one.
    EXPECT_EQ(viewModel->rowHeight(), 79);
    showNode("{}", record("001", {}, FieldMap{{"mainField", "Name"}}), api);
    EXPECT_EQ(viewModel->rowHeight(), 58);

    // The height would still read 58 after a node without a record, so the number of writes is
    // what shows that nothing was reported.
    const int writes = viewModel->writes;
    showNode("{}", std::nullopt, api);
    EXPECT_EQ(viewModel->writes, writes) << "no record: no row and no height";
    EXPECT_FALSE(driver->findIfAny("row"));
}

TEST_F(RecordRowAdapterTest, ATapOpensTheRecordPageWithItsObjectTypeEvenWhenEmpty) {
    // The last argument is an empty object type. It must reach the page reference as an empty
    // "objectApiName" instead of being left out or replaced.
    showNode("{}", record("001xx", {}, std::nullopt, std::nullopt, std::nullopt, ""), api);
    driver->tap(driver->find("row"));
    const auto references = navigation->pageReferences();
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0], platform::foundation::parseJSONOrThrow(R"({"type": "standard__recordPage",
        "attributes": {"recordId": "001xx", "actionName": "view", "objectApiName": ""}})"));
}

TEST_F(RecordRowAdapterTest, NoNavigationWithoutPlatformAPIOrNavigationOrForAPlaceholder) {
    // The same as the fixture's API except that its navigation is null. The row still draws its
    // button, and the tap has to pass without effect.
    auto withoutNavigation = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, registry);
    showNode("{}", record("001", {}, std::nullopt), withoutNavigation);
    driver->tap(driver->find("row"));

    // The empty record id turns this row into a placeholder, so there is no button that could lead
    // to an empty record page.
    showNode("{}", record("", {}, std::nullopt), api);
    EXPECT_FALSE(driver->findIfAny("row"));
    EXPECT_EQ(viewModel->rowHeight(), 58) << "a placeholder still reports its height";
    EXPECT_TRUE(navigation->visits().empty());
}

}  // namespace
}  // namespace ravensel

namespace ravensel {
namespace {

// A row's icon through the real image loader from the platform server's image route, with the user's
// session cookie stored for that host: rows never send it (only quick-action icons ask for cookies).
TEST(RecordRowIconTest, TheIconLoadsFromTheImageRouteWithoutTheSessionCookie) {
    testsupport::PlatformServer server;
    server.start();
    platform::net::URLSessionConfiguration configuration;
    // The server's certificate comes from its own authority, so the loader must be told to accept
    // that authority before it can fetch anything from there.
    configuration.extraTrustAnchorPEM = server.certificateAuthorityPEM();
    platform::ui::ImageLoader::setShared(std::make_shared<platform::ui::HttpImageLoader>(configuration, 0));
    // Clears the process-wide loader on every way out of the test, a failed assertion included.
    // Locals are destroyed in reverse order, so the host declared below goes first, then the
    // loader is cleared, and the server goes last.
    struct SharedLoaderReset {
        ~SharedLoaderReset() { platform::ui::ImageLoader::setShared(nullptr); }
    } reset;
    outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
    // The user's instance is the image server itself, so the stored cookie belongs to the very
    // host the icon is fetched from. With another host its absence would prove nothing.
    endpoints.instanceUrl = platform::foundation::URL::fromString(server.baseURL());
    setupCustomImageHandling(outside::quorvanesdk::QVUserAccount(
        "005xx", "00Dxx", std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, "token-1")));

    // Both an address and a colour are given, as a row with only one of them would show the
    // design-system icon and send no request.
    dcl::Host host(dcl::component<QuorvaneRecordRow>(
        true, record("001", {}, std::nullopt, server.url("/images/photo.png"), "#7F8DE1"), std::nullopt, [] {},
        nullptr));
    host.render();
    // Looks the icon up afresh in the current tree on each call, since a render may replace the
    // elements an earlier driver has seen.
    const auto phase = [&] {
        platform::foundation::ManualClock clock;
        const dcl::Driver driver(host, clock);
        return driver.find("icon").element().spec<dcl::ImageSpec>().remote->phase;
    };
    // The limit of ten seconds turns a load that never ends into a failed check instead of a
    // hanging test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (phase() == dcl::RemoteImageSpec::Phase::loading && std::chrono::steady_clock::now() < deadline) {
        // The result of the load is delivered on the main queue, which nothing else runs here. It
        // has to be drained first so that the render after it can show the new phase.
        platform::dispatch::MainQueue::drain();
        host.render();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The loop also stops when the load fails or time runs out, so the phase is checked once more.
    EXPECT_EQ(phase(), dcl::RemoteImageSpec::Phase::loaded);
    const auto requests = server.imageRequests();
    // One request despite the many renders: drawing the row again does not fetch the image again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/images/photo.png");
    EXPECT_EQ(requests[0].cookie, std::nullopt);
}

}  // namespace
}  // namespace ravensel
