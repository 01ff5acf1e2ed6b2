/*
 * Tests the button from its JSON node to the tap: which properties make a valid view model, how it
 * is drawn, and what the handler receives. Nodes are written as JSON and turned into view models
 * whose context carries a recording handler; the button is then shown and examined through the
 * fixture's driver. The handler has to be in the context under the interface type, otherwise the
 * view model throws. One fixture handler serves the view models made by `viewModel`, so taps from
 * several buttons in a test end up in one list.
 */
#include "Ravensel/BaseComponents/QuorvaneButton.h"
#include "Ravensel/BaseComponents/QuorvaneButtonStyle.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonError.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneButtonViewModel.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Ravensel/Tests/RecordingButtonHandler.h"
#include "Ravensel/Tests/RenderFixture.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"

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
using Tap = RecordingHandler::Tap;

class QuorvaneButtonTest : public testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // Both text tables contain rvl_cancel with different words, so a test can tell which of
        // them wins. "chevron" is the one icon name supplied; another name stands for a missing
        // icon.
        useBundles(R"({"rvl_cancel": "Cancel, host"})", R"({"rvl_save": "Save", "rvl_cancel": "Cancel"})", "{}",
                   {"chevron"});
    }

    // A context whose properties hold `handler` stored as the button-handling interface.
    ComponentContext contextWith(std::shared_ptr<RVLButtonHandling> handler) const {
        // The pointer must have the interface type when it is wrapped, because the wrapped type
        // decides whether the view model finds it. Wrapping a pointer to the concrete class is
        // rejected, as the "handler stored as its own class" case shows.
        return ComponentContext({}, nullptr, nullptr, nullptr, testing::kLayoutBundleId,
                                FreeJSONObject{{"rvlButtonHandling", FreeJSONValue::HostObject(std::move(handler))}});
    }

    std::shared_ptr<QuorvaneButtonViewModel> viewModel(std::string_view json) const {
        auto model = node(json);
        return std::make_shared<QuorvaneButtonViewModel>(model.name, model.properties, contextWith(handler));
    }

    // Shows the button of the node `json`; returns its label (the button's content).
    const dcl::Element& showButton(std::string_view json) {
        // The result refers into the element tree now on show, so read what is needed from it
        // before showing another button.
        show(dcl::component<QuorvaneButton>(viewModel(json)));
        return driver->find("button").element().children().at(0);
    }

    // The test framework makes a new fixture for each test, so the recorded taps start out empty.
    std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
};

TEST_F(QuorvaneButtonTest, AButtonNeedsATextIdATextLabelAndAHandlerInTheContextProperties) {
    // The same object as the fixture's handler, but held as the interface; the comparison further
    // down checks that the view model kept this very object.
    const auto handling = std::shared_ptr<RVLButtonHandling>(handler);
    const ComponentContext withHandler = contextWith(handling);
    const ComponentContext withoutProperties;
    // Differs from `withHandler` in the pointer type that gets wrapped: here it is the concrete
    // class.
    const ComponentContext concreteHandler({}, nullptr, nullptr, nullptr, {},
                                           FreeJSONObject{{"rvlButtonHandling", FreeJSONValue::HostObject(handler)}});
    const ComponentContext textHandler({}, nullptr, nullptr, nullptr, {}, FreeJSONObject{{"rvlButtonHandling", "h"}});
    struct Case {
        const char* what;
        FreeJSONObject properties;
        // Held by reference, so the contexts are declared before the table and must outlive it.
        const ComponentContext& context;
        bool made;
    };
    const Case cases[] = {
        {"complete", {{"id", "save"}, {"label", "Save"}}, withHandler, true},
        {"no id", {{"label", "Save"}}, withHandler, false},
        {"numeric id", {{"id", 5}, {"label", "Save"}}, withHandler, false},
        {"no label", {{"id", "save"}}, withHandler, false},
        {"boolean label", {{"id", "save"}, {"label", true}}, withHandler, false},
        {"no context properties", {{"id", "save"}, {"label", "Save"}}, withoutProperties, false},
        {"handler in the node, not the context",
         {{"id", "save"}, {"label", "Save"}, {"rvlButtonHandling", FreeJSONValue::HostObject(handling)}},
         withoutProperties,
         false},
        {"handler stored as its own class", {{"id", "save"}, {"label", "Save"}}, concreteHandler, false},
        {"text under the handler key", {{"id", "save"}, {"label", "Save"}}, textHandler, false},
    };
    for (const Case& c : cases) {
        // Success and failure are both judged: without an exception `made` must be true, and with
        // one it must be false. The error code is the same whichever property is missing or has
        // the wrong type. An exception of another type is not caught and fails the test.
        try {
            QuorvaneButtonViewModel made(std::nullopt, c.properties, c.context);
            EXPECT_TRUE(c.made) << c.what;
            EXPECT_EQ(made.handler, handling) << c.what;
        } catch (const QuorvaneButtonError& error) {
            EXPECT_FALSE(c.made) << c.what;
            EXPECT_EQ(error.code(), QuorvaneButtonError::Code::missingRequiredProperty);
        }
    }
}

TEST_F(QuorvaneButtonTest, TheViewModelReadsTypedPropertiesAndResolvesOnlyTheLabel) {
    struct Case {
        const char* json;
        ButtonType style;
        std::optional<std::int64_t> fixedWidth;
    };
    // Unusable values fall back quietly and raise no error. The style is matched by exact case, so
    // "BrandButton" gives the neutral style, as does the number 1. A width counts only as a whole
    // number: 200 is taken, while 200.5 and the text "200" leave it unset.
    const Case cases[] = {
        {R"({"definition": "rvl/button", "properties": {"id": "a", "label": "A"}})", ButtonType::neutralButton, {}},
        {R"({"definition": "rvl/button", "properties": {"id": "a", "label": "A", "style": "brandButton"}})",
         ButtonType::brandButton,
         {}},
        {R"({"definition": "rvl/button", "properties": {"id": "a", "label": "A", "style": "outlineBrandButton",
                                                        "fixedWidth": 200}})",
         ButtonType::outlineBrandButton, 200},
        {R"({"definition": "rvl/button", "properties": {"id": "a", "label": "A", "style": "textDestructiveButton",
                                                        "fixedWidth": 200.5}})",
         ButtonType::textDestructiveButton,
         {}},
        {R"({"definition": "rvl/button", "properties": {"id": "a", "label": "A", "style": "BrandButton",
                                                        "fixedWidth": "200"}})",
         ButtonType::neutralButton,
         {}},
        {R"({"definition": "rvl/button", "properties": {"id": "a", "label": "A", "style": 1}})",
         ButtonType::neutralButton,
         {}},
    };
    for (const Case& c : cases) {
        auto made = viewModel(c.json);
        EXPECT_EQ(made->style, c.style) << c.json;
        EXPECT_EQ(made->fixedWidth, c.fixedWidth) << c.json;
    }

    // The same token is used as id and label to show that only the label is looked up. The id
    // stays "$rvl_save", so handlers can rely on it whatever the label's wording.
    auto tokens = viewModel(R"({"definition": "rvl/button", "name": "bar",
        "properties": {"id": "$rvl_save", "label": "$rvl_save", "leadingIcon": "chevron", "trailingIcon": 4}})");
    EXPECT_EQ(tokens->id, "$rvl_save");
    EXPECT_EQ(tokens->label, "Save");
    EXPECT_EQ(tokens->name, "bar");
    EXPECT_EQ(tokens->leadingIcon, "chevron");
    // A numeric icon name is ignored as an icon, but it still counts among the four raw properties
    // below.
    EXPECT_EQ(tokens->trailingIcon, std::nullopt);
    EXPECT_EQ(tokens->properties.size(), 4u);
    // Present in both tables with different words; the entry of the first table is used.
    EXPECT_EQ(viewModel(R"({"definition": "rvl/button", "properties": {"id": "c", "label": "$rvl_cancel"}})")->label,
              "Cancel, host");
    // A token found in neither table is shown as written, including its "$".
    EXPECT_EQ(viewModel(R"({"definition": "rvl/button", "properties": {"id": "c", "label": "$rvl_none"}})")->label,
              "$rvl_none");
}

TEST_F(QuorvaneButtonTest, ANeutralButtonReadsAsBlueTextOnWhiteWithAGreyBorder) {
    showButton(R"({"definition": "rvl/button", "properties": {"id": "save", "label": "Save"}})");
    // The dump fixes the order of the modifiers as well as their values: padding, text colour,
    // background, rounded clip, then the border on top. Reordering them in the button changes this
    // text even if the values stay the same.
    EXPECT_EQ(driver->dump(), R"(QuorvaneButton > Button [button] "Save" style plain
  HStack pad(v12) pad(h16) #0176D3 bg #FFFFFF clip(rr8c) overlay(RoundedRectangle(8c) stroke #C9C9C9 1)
    Text "Save" 16 semibold
)");
}

TEST_F(QuorvaneButtonTest, EachButtonTypeHasItsTextBackgroundAndBorderColours) {
    struct Case {
        const char* style;
        ui::Color text, background, border;
    };
    // The brand button has a clear border, not a missing one, so the stroke can be read for every
    // type in the loop below.
    const Case cases[] = {
        {"neutralButton", ColorPalette::brandAccessible1(), ui::Color::white(), ColorPalette::paletteNeutral80()},
        {"brandButton", ui::Color::white(), ColorPalette::brandAccessible1(), ui::Color::clear()},
        {"outlineBrandButton", ColorPalette::brandAccessible1(), ui::Color::white(), ColorPalette::brandAccessible1()},
        {"textDestructiveButton", ColorPalette::paletteRed40(), ui::Color::white(), ColorPalette::paletteNeutral80()},
    };
    for (const Case& c : cases) {
        const auto json = std::string(R"({"definition": "rvl/button", "properties": {"id": "b", "label": "Go",
                                                                                    "style": ")") +
                          c.style + R"("}})";
        const auto& label = showButton(json);
        // The colour is set on the row around the text, so the style in effect at the text is
        // asked for, not a modifier of the text itself.
        EXPECT_EQ(driver->style(driver->findText("Go")).foreground, c.text) << c.style;
        EXPECT_EQ(label.modifier<dcl::BackgroundColor>()->color, c.background) << c.style;
        // The border is a shape of its own laid over the label; its corner size and its stroke are
        // read from that shape.
        const auto& outline = label.modifier<dcl::Overlay>()->content;
        EXPECT_EQ(outline.spec<dcl::ShapeSpec>().cornerSize, (ui::Size{8, 8})) << c.style;
        EXPECT_EQ(outline.spec<dcl::ShapeSpec>().style, dcl::CornerStyle::continuous) << c.style;
        EXPECT_EQ(outline.modifier<dcl::Stroke>()->style.color, c.border) << c.style;
        EXPECT_EQ(outline.modifier<dcl::Stroke>()->style.lineWidth, 1) << c.style;
        EXPECT_TRUE(driver->isEnabled(driver->find("button")));
    }
}

TEST_F(QuorvaneButtonTest, OnlyAPositiveFixedWidthFramesTheButton) {
    struct Case {
        const char* width;
        std::optional<double> framed;
    };
    // 200.5 is not a whole number and so gives no width; 0 and -5 are whole numbers, but they do
    // not frame the button either.
    const Case cases[] = {{"200", 200.0}, {"200.5", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt}};
    for (const Case& c : cases) {
        const auto& label = showButton(std::string(R"({"definition": "rvl/button",
            "properties": {"id": "b", "label": "Go", "fixedWidth": )") +
                                       c.width + "}}");
        const auto* frame = label.modifier<dcl::Frame>();
        EXPECT_EQ(frame != nullptr, c.framed.has_value()) << c.width;
        // Without a frame there is nothing more to compare, and the pointer must not be followed.
        if (frame == nullptr) continue;
        EXPECT_EQ(frame->spec.width, c.framed);
        EXPECT_EQ(frame->spec.alignment, dcl::Alignment::center);
    }
}

TEST_F(QuorvaneButtonTest, IconsFlankTheLabelInTwentyPointFramesAlsoWhenTheBundleLacksThem) {
    const auto& label = showButton(R"({"definition": "rvl/button",
        "properties": {"id": "b", "label": "Next", "leadingIcon": "chevron", "trailingIcon": "missing"}})");
    const auto& row = label.children();
    // Has to hold before the row is indexed: leading icon, text, trailing icon.
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(label.spec<dcl::StackSpec>().alignment, dcl::Alignment::center);
    EXPECT_EQ(row[0].spec<dcl::ImageSpec>().image.kind(), ui::ImageKind::asset);
    EXPECT_EQ(row[0].spec<dcl::ImageSpec>().image.name(), "chevron");
    EXPECT_EQ(row[1].spec<dcl::TextSpec>().text, "Next");
    // An icon that is not in the bundle becomes an empty image and is not left out, so it still
    // takes up its 20 by 20 points and the label keeps its place.
    EXPECT_EQ(row[2].spec<dcl::ImageSpec>().image.kind(), ui::ImageKind::empty);
    for (const auto* icon : {&row[0], &row[2]}) {
        EXPECT_EQ(icon->modifier<dcl::Frame>()->spec.width, 20);
        EXPECT_EQ(icon->modifier<dcl::Frame>()->spec.height, 20);
    }
}

TEST_F(QuorvaneButtonTest, EveryTapHandsTheHandlerTheIdNameAndAllPropertiesAsTheyAreThen) {
    auto model = viewModel(R"({"definition": "rvl/button", "name": "footer",
        "properties": {"id": "save", "label": "$rvl_save", "style": "brandButton", "extra": ["a", "b"]}})");
    show(dcl::component<QuorvaneButton>(model));

    driver->tap(driver->find("button"));
    // Tapping the text inside the button must trigger the same action as tapping the button, so
    // two taps are recorded.
    driver->tap(driver->findText("Save"));
    ASSERT_EQ(handler->taps.size(), 2u);
    EXPECT_EQ(handler->taps[0].id, "save");
    EXPECT_EQ(handler->taps[0].name, "footer");
    // The handler gets the properties as the node wrote them: the label is still the token
    // "$rvl_save", not "Save", and "extra", which the button does not use, is passed on too.
    EXPECT_EQ(handler->taps[0].properties, (FreeJSONObject{{"id", "save"},
                                                           {"label", "$rvl_save"},
                                                           {"style", "brandButton"},
                                                           {"extra", kestrimo::FreeJSONArray{"a", "b"}}}));

    // Changed after the button was shown and without showing it again, so the id has to be read
    // from the view model at the time of the tap and not copied when the button is built.
    model->id = "saveAll";
    driver->tap(driver->find("button"));
    EXPECT_EQ(handler->taps.back().id, "saveAll");

    show(dcl::component<QuorvaneButton>(
        viewModel(R"({"definition": "rvl/button", "properties": {"id": "plain", "label": "Plain"}})")));
    driver->tap(driver->find("button"));
    EXPECT_EQ(handler->taps.back().id, "plain");
    // A node without a name reports no name, not an empty text.
    EXPECT_EQ(handler->taps.back().name, std::nullopt);
}

TEST_F(QuorvaneButtonTest, TheRowButtonStyleIsGreyOnlyWhileHeldAndNeverWhenDisabled) {
    const ui::Color pressed = ui::Color::rgb255(0xE5, 0xE5, 0xE5);
    for (bool disabled : {false, true}) {
        // Captured by reference and declared inside the loop, so each round counts from zero with
        // a button of its own.
        int taps = 0;
        // The style is put on the surrounding stack and not on the button, so this also checks
        // that it is passed down to buttons inside.
        show(dcl::vstack({}, dcl::button("Row", [&taps] { ++taps; }).accessibilityIdentifier("row").disabled(disabled))
                 .buttonStyle(std::make_shared<QuorvaneButtonStyle>()));
        // Looks the row up again on every call, so that it sees the background after the latest
        // press or release.
        auto background = [&] {
            const auto* colour = driver->find("row").element().children().at(0).modifier<dcl::BackgroundColor>();
            EXPECT_EQ(colour->ignoresSafeAreaEdges, ui::Edges::all);
            return colour->color;
        };
        EXPECT_EQ(background(), ui::Color::white()) << disabled;
        driver->press(driver->find("row"));
        // A disabled button stays white even while held; an enabled one turns grey until it is
        // released.
        EXPECT_EQ(background(), disabled ? ui::Color::white() : pressed) << disabled;
        driver->release(driver->find("row"));
        EXPECT_EQ(background(), ui::Color::white()) << disabled;
        // Pressing and releasing together make one tap, and a disabled button does not run its
        // action.
        EXPECT_EQ(taps, disabled ? 0 : 1);
    }
}

}  // namespace
}  // namespace ravensel
