/*
 * Renders container, single container and layout nodes from JSON and checks the resulting element
 * tree and the context that reaches the children. Most children are plain labels, so the drawn
 * order can be read as text, while a probe records the contexts it is given. Every render goes
 * through one helper that puts the test platform's API into the context.
 */
#include "Ravensel/BaseComponents/QuorvaneLayout.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Tests/PageTestSupport.h"
#include "Ravensel/Tests/RenderFixture.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"

#include <gtest/gtest.h>

namespace ravensel {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using testing::ContextProbe;
using testing::HostPlatform;
using testing::LabelProvider;
using testing::node;

// Container, single container and layout nodes rendered through the real registry.
class ContainerAdapterTest : public testing::RenderFixture {
protected:
    ContainerAdapterTest() {
        // Children named test/a to test/c are drawn as labels such as "n: test/a"; the probe is
        // registered as well so that a test/probe child reports its context.
        platform.views->registerProvider(
            std::make_shared<LabelProvider>("n", std::vector<std::string>{"test/a", "test/b", "test/c"}));
        platform.views->registerProvider(probe);
    }

    d::Driver& render(const std::string& json, ComponentContext context) {
        // Overwrites the caller's platform API, so the parent contexts in the tests can pass null
        // for it and still reach the registered views.
        context.platformAPI = platform.api;
        return show(d::component<UVMMap>(node(json), std::move(context)));
    }
    d::Driver& render(const std::string& json) { return render(json, ComponentContext()); }

    static std::string withChildren(const std::string& definition, const std::string& properties,
                                    const std::string& children) {
        // The arguments are spliced in without escaping, so properties must already be a JSON
        // object and children a comma-separated list of JSON nodes.
        return R"({"definition": ")" + definition + R"(", "properties": )" + properties +
               R"(, "regions": {"components": {"components": [)" + children + "]}}}";
    }

    HostPlatform platform;
    std::shared_ptr<ContextProbe> probe = std::make_shared<ContextProbe>();
};

constexpr const char* kABC = R"({"definition": "test/a", "regions": {}}, {"definition": "test/b", "regions": {}},
                                {"definition": "test/c", "regions": {}})";

TEST_F(ContainerAdapterTest, AContainerStacksItsChildrenInOrderWithItsSpacingAndColour) {
    // Zero and other whole numbers are kept, while 8.5, the text "8" and a missing spacing all
    // give 16. A background that is not text, such as 5, gives white.
    struct Case {
        const char* properties;
        double spacing;
        ui::Color background;
    } cases[] = {
        {R"({})", 16, colorFromHex("#FFFFFF")},
        {R"({"spacing": 0, "backgroundColor": "#FF0000"})", 0, colorFromHex("#FF0000")},
        {R"({"spacing": 8.5, "backgroundColor": 5})", 16, colorFromHex("#FFFFFF")},
        {R"({"spacing": "8"})", 16, colorFromHex("#FFFFFF")},
        {R"({"spacing": 24})", 24, colorFromHex("#FFFFFF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        auto& driver = render(withChildren("rvl/container", c.properties, kABC));
        const auto scroll = driver.find("UVMContainer");
        EXPECT_EQ(scroll.element().kind(), d::ElementKind::scrollView);
        const auto* background = scroll.element().modifier<d::BackgroundColor>();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->color, c.background);
        EXPECT_EQ(background->ignoresSafeAreaEdges, ui::Edges::all);
        const auto& stack = scroll.element().children().at(0);
        EXPECT_EQ(stack.kind(), d::ElementKind::vstack);
        EXPECT_EQ(stack.spec<d::StackSpec>().spacing, c.spacing);
        EXPECT_EQ(stack.spec<d::StackSpec>().alignment, d::Alignment::leading);
        // The joined text follows the order of the tree, so this catches a swapped, dropped or
        // repeated child.
        EXPECT_EQ(driver.text(scroll), "n: test/a n: test/b n: test/c");
    }
}

TEST_F(ContainerAdapterTest, WithoutAComponentListNothingIsDrawnAndAnEmptyListKeepsTheScrollView) {
    // A missing or null region draws nothing, whereas an empty component list still counts as a
    // list for a container. A single container needs a first child, so the empty list draws
    // nothing there.
    struct Case {
        const char* json;
        bool scrollView;
    } cases[] = {
        {R"({"definition": "rvl/container", "regions": {}})", false},
        {R"({"definition": "rvl/container", "regions": {"components": null}})", false},
        {R"({"definition": "rvl/container", "regions": {"components": {"components": []}}})", true},
        {R"({"definition": "rvl/layout", "regions": {}})", false},
        {R"({"definition": "rvl/singleContainer", "regions": {}})", false},
        {R"({"definition": "rvl/singleContainer", "regions": {"components": {"components": []}}})", false},
    };
    for (const auto& c : cases) {
        auto& driver = render(c.json);
        EXPECT_EQ(driver.findIfAny("UVMContainer").has_value(), c.scrollView) << c.json;
        EXPECT_TRUE(driver.findComponents<QuorvaneLayout>().empty()) << c.json;
        // An absent list is an accepted input: none of these rows may write a log line.
        EXPECT_TRUE(platform.logger->lines().empty()) << c.json;
    }
}

TEST_F(ContainerAdapterTest, ASingleContainerShowsItsFirstChildFullScreenOverItsColour) {
    struct Case {
        const char* properties;
        ui::Color background;
    } cases[] = {
        {R"({"backgroundColor": "#FF0000"})", colorFromHex("#FF0000")},
        {R"({"backgroundColor": 5})", colorFromHex("#FFFFFF")},
    };
    for (const auto& c : cases) {
        auto& driver = render(withChildren("rvl/singleContainer", c.properties, kABC));
        EXPECT_EQ(driver.text(driver.root()), "n: test/a") << c.properties;
        const auto mapped = driver.findComponents<UVMMap>();
        // The background sits on the child's map component rather than the container's, and this
        // size check guards the index used next.
        ASSERT_EQ(mapped.size(), 2u);  // the single container's node, then its one child
        const auto* background = mapped[1].element().modifier<d::BackgroundColor>();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->color, c.background) << c.properties;
        EXPECT_EQ(background->ignoresSafeAreaEdges, ui::Edges::all);
        EXPECT_FALSE(driver.findIfAny("UVMContainer"));
    }
}

TEST_F(ContainerAdapterTest, TheChildOfASingleContainerLoadsFullScreenAsOnFirstLoad) {
    // Each field that the single container resets differs here from its default, so a value passed
    // through by mistake would show. "keep" checks that other properties survive.
    const ComponentContext parent({}, nullptr, nullptr, nullptr, "host.bundle",
                                  kestrimo::FreeJSONObject{{"fullscreen", false}, {"keep", "me"}},
                                  LoadingContext::pullToRefresh, "transaction-9");
    render(withChildren("rvl/singleContainer", "{}", R"({"definition": "test/probe", "regions": {}})"), parent);
    // Calling back() on an empty list is undefined, so the test stops here if the probe was not
    // reached.
    ASSERT_FALSE(probe->contexts->empty());
    const auto& child = probe->contexts->back();
    EXPECT_EQ(child.properties, (kestrimo::FreeJSONObject{{"fullscreen", true}, {"keep", "me"}}));
    EXPECT_FALSE(child.bundleId);
    EXPECT_FALSE(child.transactionId());
    EXPECT_EQ(child.loadingContext, LoadingContext::initialLoad);
    EXPECT_EQ(child.platformAPI, platform.api);

    // Removes the first render's contexts so that back() must come from the second one; this also
    // invalidates `child`.
    probe->contexts->clear();
    render(withChildren("rvl/singleContainer", "{}", R"({"definition": "test/probe", "regions": {}})"));
    EXPECT_EQ(probe->contexts->back().properties, (kestrimo::FreeJSONObject{{"fullscreen", true}}));
}

TEST_F(ContainerAdapterTest, ALayoutIsAColumnOnlyForExactlyColumnAndPassesItsContextOn) {
    // "Column" and true rule out case folding and truthiness: both give a row, as a missing
    // direction does.
    struct Case {
        const char* properties;
        QVLayout direction;
    } cases[] = {
        {R"({"direction": "column"})", QVLayout::column}, {R"({"direction": "Column"})", QVLayout::row},
        {R"({"direction": "row"})", QVLayout::row},       {R"({})", QVLayout::row},
        {R"({"direction": true})", QVLayout::row},
    };
    for (const auto& c : cases) {
        auto& driver = render(withChildren("rvl/layout", c.properties, kABC));
        const auto layouts = driver.findComponents<QuorvaneLayout>();
        ASSERT_EQ(layouts.size(), 1u) << c.properties;
        // The cast is unchecked and relies on findComponents having returned only QuorvaneLayout
        // elements.
        const auto& layout =
            static_cast<const QuorvaneLayout&>(*layouts[0].element().spec<d::ComponentSpec>().component);
        EXPECT_EQ(layout.direction(), c.direction) << c.properties;
        EXPECT_EQ(driver.text(driver.root()), "n: test/a n: test/b n: test/c") << c.properties;
    }

    // Unlike a single container, a layout must hand on the bundle id and transaction id unchanged.
    const ComponentContext parent({}, nullptr, nullptr, nullptr, "host.bundle", {}, LoadingContext::pullToRefresh, "t");
    render(withChildren("rvl/layout", "{}", R"({"definition": "test/probe", "regions": {}})"), parent);
    EXPECT_EQ(probe->contexts->back().bundleId, "host.bundle");
    EXPECT_EQ(probe->contexts->back().transactionId(), "t");
}

}  // namespace
}  // namespace ravensel
