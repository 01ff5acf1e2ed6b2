/*
 * Checks how the text, spacing, card, button and divider adapters turn a layout node's loosely
 * typed properties into elements: which values are accepted, which fall back to a default and
 * which leave the node without output. The tests show an adapter through the shared render fixture
 * and read the result back from the driver as styles, text, frames or a dump. The context built in
 * SetUp joins what the adapters draw on: string bundles for "$" tokens, a platform API whose
 * registry can draw a card's children, and a button handler among the properties.
 */
#include "Ravensel/BaseComponents/QuorvaneButton.h"
#include "Ravensel/BaseComponents/QuorvaneText.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonError.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/RVLComponents/RVLButton.h"
#include "Ravensel/RVLComponents/RVLCard.h"
#include "Ravensel/RVLComponents/RVLDivider.h"
#include "Ravensel/RVLComponents/RVLSpacing.h"
#include "Ravensel/RVLComponents/RVLText.h"
#include "Ravensel/Tests/RecordingButtonHandler.h"
#include "Ravensel/Tests/RenderFixture.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravensel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using kestrimo::FreeJSONObject;
using kestrimo::FreeJSONValue;
using testing::node;
using testing::RecordingHandler;

// Renders "test/label" nodes as their "text", so that a card's children show without the built-in provider.
class TextPropertyProvider final : public RVLViewProvider {
public:
    bool canHandle(const std::string& definition) const override { return definition == "test/label"; }
    dcl::Element getView(const kestrimo::UVMView& model, const ComponentContext&) const override {
        // Both at() and the dereference need a string "text", so a "test/label" node has to carry
        // one.
        return dcl::text(*model.properties.at("text").stringValue()).accessibilityIdentifier("label");
    }
};

// A page's context: the layout's bundle, a platform API whose registry has the view providers and a logger,
// and the button handler in the properties.
class LeafAdapterTest : public testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // rvl_title is in the first two bundles with different texts, so the text shown tells
        // which bundle was asked first. rvl_only_layout is in the second alone and proves the
        // fallback.
        useBundles(R"({"rvl_title": "Title from the host"})",
                   R"({"rvl_title": "Title from the layout", "rvl_summary": "Summary", "rvl_only_layout": "Layout"})",
                   "{}");
        // Registering a service takes the API, so the API is built first around the still empty
        // registry. The provider service added afterwards is reachable through it because both
        // hold the same registry object.
        auto api = std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), nullptr, nullptr, nullptr, nullptr,
            nullptr, logger, registry);
        auto providers = std::make_shared<ViewProviderService>();
        registry->registerService(providers, api);
        providers->registerProvider(std::make_shared<TextPropertyProvider>());
        // The handler is converted to a pointer to its interface before it is wrapped. The key
        // matters too: the button test below stores the same object under another key and it is
        // not found.
        context =
            ComponentContext({}, nullptr, api, nullptr, testing::kLayoutBundleId,
                             FreeJSONObject{{"rvlButtonHandling",
                                             FreeJSONValue::HostObject(std::shared_ptr<RVLButtonHandling>(handler))}});
    }

    // The API holds the registry, and the registry holds services that were registered with the
    // API. Clearing it keeps such a cycle from outliving the test.
    void TearDown() override {
        RenderFixture::TearDown();
        registry->removeAll();
    }

    std::shared_ptr<testsupport::RecordingLogger> logger = std::make_shared<testsupport::RecordingLogger>();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
    // Empty until SetUp assigns it, so tests may copy parts of it, such as platformAPI, but member
    // initialisers may not rely on it.
    ComponentContext context;
};

// Style properties are judged one by one, and a bad one costs only itself. "semibold" without a
// size gives 16 semibold, while "heavy", "Bold" and 700 all give the regular weight. A size has to
// be a whole number: 18.5 and the string "18" both fall back to 16.
TEST_F(LeafAdapterTest, ATextNodeFallsBackToDefaultsForMissingOrIllTypedStyle) {
    const auto nearBlack = ui::Color::rgb255(0x18, 0x18, 0x18);
    struct Case {
        const char* properties;
        ui::Font font;
        ui::Color color;
    };
    const Case cases[] = {
        {R"({"text": "Hello"})", ui::Font::system(16), nearBlack},
        {R"({"text": "Hello", "fontSize": 24, "fontWeight": "bold", "color": "#0176D3"})",
         ui::Font::system(24, ui::FontWeight::bold), ColorPalette::brandAccessible1()},
        {R"({"text": "Hello", "fontWeight": "semibold"})", ui::Font::system(16, ui::FontWeight::semibold), nearBlack},
        {R"({"text": "Hello", "fontWeight": "heavy"})", ui::Font::system(16), nearBlack},
        {R"({"text": "Hello", "fontWeight": "Bold"})", ui::Font::system(16), nearBlack},
        {R"({"text": "Hello", "fontWeight": 700})", ui::Font::system(16), nearBlack},
        {R"({"text": "Hello", "fontSize": 18.5})", ui::Font::system(16), nearBlack},
        {R"({"text": "Hello", "fontSize": "18"})", ui::Font::system(16), nearBlack},
        {R"({"text": "Hello", "color": 5})", ui::Font::system(16), nearBlack},
    };
    for (const Case& c : cases) {
        show(dcl::component<RVLText>(
            node(std::string(R"({"definition": "rvl/text", "properties": )") + c.properties + "}"), context));
        const auto style = driver->style(driver->findText("Hello"));
        EXPECT_EQ(style.font, c.font) << c.properties;
        EXPECT_EQ(style.foreground, c.color) << c.properties;
    }
}

// The host's bundle wins over the layout's, so "$rvl_title" shows the host's text. A token found
// in neither is shown as written with its dollar sign, and a key without the sign is plain text.
TEST_F(LeafAdapterTest, TextTokensResolveInTheHostBundleThenTheContextBundle) {
    // Shares the platform API but names no bundle, so a key that exists only in the layout's
    // bundle stays unresolved.
    const ComponentContext noBundle({}, nullptr, context.platformAPI);
    struct Case {
        const char* text;
        // A reference, so the contexts must outlive the table: one belongs to the fixture and the
        // other is declared above it.
        const ComponentContext& context;
        const char* shown;
    };
    const Case cases[] = {
        {"$rvl_title", context, "Title from the host"},
        {"$rvl_only_layout", context, "Layout"},
        {"$rvl_only_layout", noBundle, "$rvl_only_layout"},
        {"$rvl_nowhere", context, "$rvl_nowhere"},
        {"rvl_title", context, "rvl_title"},
    };
    for (const Case& c : cases) {
        show(dcl::component<RVLText>(
            node(std::string(R"({"definition": "rvl/text", "properties": {"text": ")") + c.text + R"("}})"),
            c.context));
        EXPECT_EQ(driver->text(driver->root()), c.shown) << c.text;
    }
}

// A missing required property and one of the wrong type are treated alike. The dump has to be
// completely empty, so not even the adapter's own name may remain in the tree.
TEST_F(LeafAdapterTest, NodesWithoutTheirRequiredPropertiesRenderNothing) {
    const char* texts[] = {
        R"({"definition": "rvl/text", "properties": {"fontSize": 18, "fontWeight": "bold", "color": "#FF0000"}})",
        R"({"definition": "rvl/text", "properties": {"text": 5}})",
    };
    for (const char* json : texts) {
        show(dcl::component<RVLText>(node(json), context));
        EXPECT_EQ(driver->dump(), "") << json;
    }
    // Both properties are required, and each has to be a known name in lower case. The number 24,
    // the string "24" and "Large" are all refused as sizes, as are "Vertical" and "diagonal" as
    // orientations.
    const char* spacings[] = {
        R"({"definition": "rvl/spacing", "properties": {"size": "large"}})",
        R"({"definition": "rvl/spacing", "properties": {"orientation": "vertical"}})",
        R"({"definition": "rvl/spacing", "properties": {"orientation": "vertical", "size": "24"}})",
        R"({"definition": "rvl/spacing", "properties": {"orientation": "vertical", "size": 24}})",
        R"({"definition": "rvl/spacing", "properties": {"orientation": "vertical", "size": "Large"}})",
        R"({"definition": "rvl/spacing", "properties": {"orientation": "Vertical", "size": "large"}})",
        R"({"definition": "rvl/spacing", "properties": {"orientation": "diagonal", "size": "large"}})",
    };
    for (const char* json : spacings) {
        show(dcl::component<RVLSpacing>(node(json)));
        EXPECT_EQ(driver->dump(), "") << json;
    }
    // The child could render on its own, so the empty dump shows that a card without a string
    // label drops its children as well.
    show(dcl::component<RVLCard>(node(R"({"definition": "rvl/card", "properties": {"label": 3, "titleColor": "#FF0000"},
        "regions": {"components": {"components": [{"definition": "test/label", "properties": {"text": "child"}}]}}})"),
                                 context));
    EXPECT_EQ(driver->dump(), "");
    // Covers the whole test: the nodes above are left out without a log line.
    EXPECT_TRUE(logger->lines().empty());
}

// The named size applies along the orientation and the other axis gets 0, so "large" vertical is 0
// by 24 and "xsmall" horizontal is 8 by 0. "none" still yields a shape, of 0 by 0, whereas an
// unknown size yields no element at all.
TEST_F(LeafAdapterTest, ASpacingNodeIsAGapOfTheNamedSize) {
    struct Case {
        const char* properties;
        double width, height;
    };
    const Case cases[] = {
        {R"({"orientation": "vertical", "size": "large"})", 0, 24},
        {R"({"orientation": "horizontal", "size": "xsmall"})", 8, 0},
        {R"({"orientation": "vertical", "size": "none"})", 0, 0},
    };
    for (const Case& c : cases) {
        show(dcl::component<RVLSpacing>(
            node(std::string(R"({"definition": "rvl/spacing", "properties": )") + c.properties + "}")));
        const auto* frame = driver->findAll(dcl::ElementKind::shape).at(0).element().modifier<dcl::Frame>();
        EXPECT_EQ(frame->spec.width, c.width) << c.properties;
        EXPECT_EQ(frame->spec.height, c.height) << c.properties;
    }
}

TEST_F(LeafAdapterTest, ACardShowsItsChildrenDirectlyUnderItsResolvedTitle) {
    show(dcl::component<RVLCard>(node(R"({"definition": "rvl/card", "properties": {"label": "$rvl_summary"},
        "regions": {"components": {"components": [
            {"definition": "test/label", "properties": {"text": "first"}},
            {"definition": "test/label", "properties": {"text": "second"}}]}}})"),
                                 context));
    // The identifier is built from the label as written, hence card_$rvl_summary, while the title
    // shows the resolved "Summary". The children keep their document order, each under its own
    // UVMMap.
    EXPECT_EQ(shortDump(), R"(RVLCard > QuorvaneCard > VStack(center, 0) [card_$rvl_summary] bg #FFFFFF
  Text "Summary" 18 semibold #706E6B
  UVMMapper > Group
    UVMMap > Text [label] "first"
    UVMMap > Text [label] "second"
)");
}

// A node's name takes precedence over its label: "accounts" gives card_accounts although the label
// is also set. A titleColor that is not a string, such as 255, falls back to gray9 and leaves the
// title in place.
TEST_F(LeafAdapterTest, ACardIsNamedByItsNodeElseByItsLabelAsWritten) {
    struct Case {
        const char* json;
        const char* identifier;
        const char* title;
        ui::Color titleColor;
    };
    const Case cases[] = {
        {R"({"definition": "rvl/card", "name": "accounts", "properties": {"label": "$rvl_summary"}})", "card_accounts",
         "Summary", ColorPalette::gray9()},
        {R"({"definition": "rvl/card", "properties": {"label": "Plain", "titleColor": "#FF0000"}})", "card_Plain",
         "Plain", ui::Color::rgb255(255, 0, 0)},
        {R"({"definition": "rvl/card", "properties": {"label": "Odd", "titleColor": 255}})", "card_Odd", "Odd",
         ColorPalette::gray9()},
    };
    for (const Case& c : cases) {
        show(dcl::component<RVLCard>(node(c.json), context));
        auto card = driver->find(c.identifier);
        EXPECT_EQ(driver->style(driver->findText(c.title)).foreground, c.titleColor) << c.json;
        // These cards have no children, so the card's whole text is its title.
        EXPECT_EQ(driver->text(card), c.title) << c.json;
    }
}

TEST_F(LeafAdapterTest, AButtonNodeNeedsTheContextsHandlerAndTapsReachIt) {
    const auto button = node(R"({"definition": "rvl/button", "name": "footer",
        "properties": {"id": "save", "label": "$rvl_summary", "style": "brandButton"}})");
    // The handler is looked up in the constructor, so the error comes before anything is shown.
    EXPECT_THROW(RVLButton(button, ComponentContext({}, nullptr, context.platformAPI)), QuorvaneButtonError);
    // The object is a usable handler but sits under "other", which proves that the lookup goes by
    // key and not by the kind of value.
    const ComponentContext handlerInNode(
        {}, nullptr, context.platformAPI, nullptr, {},
        FreeJSONObject{{"other", FreeJSONValue::HostObject(std::shared_ptr<RVLButtonHandling>(handler))}});
    EXPECT_THROW(RVLButton(button, handlerInNode), QuorvaneButtonError);
    // A missing handler is reported by the exception alone, with nothing logged.
    EXPECT_TRUE(logger->lines().empty());

    show(dcl::component<RVLButton>(button, context));
    EXPECT_EQ(driver->findComponents<QuorvaneButton>().size(), 1u);
    EXPECT_EQ(driver->style(driver->findText("Summary")).foreground, ui::Color::white());
    driver->tap(driver->find("button"));
    ASSERT_EQ(handler->taps.size(), 1u);
    EXPECT_EQ(handler->taps[0].id, "save");
    EXPECT_EQ(handler->taps[0].name, "footer");
    // The handler receives the node's properties unchanged, so the label it sees is still the
    // token "$rvl_summary", although the button shows "Summary".
    EXPECT_EQ(handler->taps[0].properties, button.properties);
}

// The adapter takes neither a node nor a context. This dump keeps modifiers, which is why the
// height of 0.5 is visible here.
TEST_F(LeafAdapterTest, ADividerNodeIsTheHalfPointDivider) {
    show(dcl::component<RVLDivider>());
    EXPECT_EQ(driver->dump(), "RVLDivider > QuorvaneDivider > Divider bg #DDDBDA frame(h0.5)\n");
}

}  // namespace
}  // namespace ravensel
