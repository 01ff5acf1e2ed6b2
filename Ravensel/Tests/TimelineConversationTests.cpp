/*
 * Checks two small views, a timeline event with an icon and label, and a conversation with an
 * answer above the quoted user text. Most tests write a node as JSON and render it through UVMMap,
 * which reaches the views by way of the provider service registered in SetUp. Two tests build the
 * components directly, to see them follow a new root or a changed view model. Properties that
 * aren't text count as absent, and a view with nothing to show draws no container.
 */
#include "Ravensel/BaseComponents/QuorvaneConversationText.h"
#include "Ravensel/BaseComponents/QuorvaneTimelineEvent.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/Tests/RenderFixture.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/Modifiers.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace ravensel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

// Timeline and conversation nodes through the built-in provider, with the framework's pictures.
class TimelineConversationTest : public testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The first bundle supplies the "  > " that the conversation tests expect in front of user
        // text, and the list names the pictures that iconShown can report.
        useBundles(R"({"       ": "  > "})", "{}", "{}",
                   {"event_start", "event_search", "event_error", "event_complete", "conversation_text_quote"});
        registry->registerService(std::make_shared<ViewProviderService>(), api);
    }
    void TearDown() override {
        RenderFixture::TearDown();
        registry->removeAll();
    }

    // Both arguments are pasted into the JSON as they are, so properties must itself be a valid
    // JSON object. The context has no record; the views get their content from the node's
    // properties alone.
    dcl::Driver& showNode(const std::string& definition, const std::string& properties) {
        return show(dcl::component<UVMMap>(
            testing::node(R"({"definition": ")" + definition + R"(", "properties": )" + properties + "}"),
            ComponentContext(std::nullopt, nullptr, api)));
    }

    // What the event shows as its icon: the asset's name, or "spinner".
    std::string iconShown() const {
        // Looks at the first horizontal stack on screen, so an event must already be shown; with
        // none there would be no front element to read.
        const auto& row = driver->findAll(dcl::ElementKind::hstack).front().element();
        const auto& icon = row.children().front();
        EXPECT_EQ(icon.modifier<dcl::Frame>()->spec.width, 16);
        // The spinner is a progress view rather than a picture, so it has to be ruled out before
        // the image spec is read. The width of 16 above holds for both.
        if (icon.kind() == dcl::ElementKind::progressView) return "spinner";
        return icon.spec<dcl::ImageSpec>().image.name();
    }

    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, registry);
};

TEST_F(TimelineConversationTest, ATimelineEventShowsItsLabelBehindItsIcon) {
    struct Case {
        const char* properties;
        std::string icon;
    };
    // Matching is exact, and whatever isn't recognised falls back to the complete picture:
    // "Complete" with a capital, "other", the number 3 and a missing icon all end there.
    const Case cases[] = {
        {R"({"label": "Searching", "icon": "spinner"})", "spinner"},
        {R"({"label": "Searching", "icon": "search"})", "event_search"},
        {R"({"label": "Searching", "icon": "start"})", "event_start"},
        {R"({"label": "Searching", "icon": "error"})", "event_error"},
        {R"({"label": "Searching", "icon": "Complete"})", "event_complete"},
        {R"({"label": "Searching", "icon": "other"})", "event_complete"},
        {R"({"label": "Searching", "icon": 3})", "event_complete"},
        {R"({"label": "Searching"})", "event_complete"},
    };
    for (const Case& c : cases) {
        showNode("rvl/timelineEvent", c.properties);
        EXPECT_EQ(iconShown(), c.icon) << c.properties;
        driver->findText("Searching");
    }
    // The icon is valid here, so the empty screen comes from the label alone: 7 is a number, not
    // text. The missing stack proves it, since the stack holds both icon and label.
    showNode("rvl/timelineEvent", R"({"label": 7, "icon": "start"})");
    EXPECT_TRUE(driver->findAll(dcl::ElementKind::hstack).empty()) << "no text label, nothing";
}

TEST_F(TimelineConversationTest, ATimelineEventRebuiltInPlaceShowsItsNewLabel) {
    show(dcl::component<QuorvaneTimelineEvent>("Searching", "spinner"));
    // Puts the same component type in the same place with new arguments, so a label or spinner
    // kept from the first build would show up below. settle lets the change reach the screen
    // before it is read.
    host->setRoot(dcl::component<QuorvaneTimelineEvent>("Found 3 records", "complete"));
    driver->settle();
    driver->findText("Found 3 records");
    EXPECT_EQ(iconShown(), "event_complete");
}

TEST_F(TimelineConversationTest, AConversationShowsTheAnswerAboveTheQuotedUserText) {
    struct Case {
        const char* properties;
        std::optional<std::string> assistant, user;
    };
    // nullopt means the text element is absent, while "" means it is there and empty. An empty
    // outputText therefore still draws the card, but the number 5 is treated like a missing
    // answer.
    const Case cases[] = {
        {R"({"outputText": "Here you are.", "inputText": "Show my day"})", "Here you are.", "  > Show my day"},
        {R"({"outputText": "Only an answer"})", "Only an answer", std::nullopt},
        {R"({"inputText": "Only a question", "outputText": 5})", std::nullopt, "  > Only a question"},
        {R"({"outputText": ""})", "", std::nullopt},
    };
    for (const Case& c : cases) {
        showNode("rvl/conversationText", c.properties);
        ASSERT_TRUE(driver->findIfAny("conversation_text")) << c.properties;
        const auto assistant = driver->findIfAny("assistant_text");
        const auto user = driver->findIfAny("user_text");
        EXPECT_EQ(assistant ? std::optional(driver->text(*assistant)) : std::nullopt, c.assistant) << c.properties;
        EXPECT_EQ(user ? std::optional(driver->text(*user)) : std::nullopt, c.user) << c.properties;
        // Order can be checked only when both texts are shown; the answer must then be the card's
        // first child, whatever order the JSON names them in.
        if (assistant && user) {
            const auto& card = driver->find("conversation_text").element();
            EXPECT_EQ(card.children().front().modifier<dcl::AccessibilityIdentifier>()->identifier, "assistant_text");
        }
    }
    showNode("rvl/conversationText", R"({"inputText": 1})");
    EXPECT_FALSE(driver->findIfAny("conversation_text")) << "both absent: not even the card";
}

TEST_F(TimelineConversationTest, AConversationFollowsItsViewModel) {
    // The test keeps its own pointer to the view model the component was given, so assigning a
    // property is the only trigger for a redraw. Each settle must come before the next look at the
    // screen.
    auto viewModel = std::make_shared<QuorvaneConversationTextViewModel>(std::nullopt, std::nullopt);
    show(dcl::component<QuorvaneConversationText>(viewModel));
    EXPECT_FALSE(driver->findIfAny("conversation_text"));
    viewModel->inputText = std::string("Plan my week");
    driver->settle();
    EXPECT_EQ(driver->text(driver->find("user_text")), "  > Plan my week");
    viewModel->outputText = std::string("Done.");
    driver->settle();
    EXPECT_EQ(driver->text(driver->find("assistant_text")), "Done.");
    // Both texts go before a single settle, and the card must vanish with them, back to the state
    // at the start of the test.
    viewModel->inputText = std::nullopt;
    viewModel->outputText = std::nullopt;
    driver->settle();
    EXPECT_FALSE(driver->findIfAny("conversation_text"));
}

}  // namespace
}  // namespace ravensel
