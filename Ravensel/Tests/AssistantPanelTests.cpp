/*
 * Drives the assistant panel through a rendered page and checks what it shows and what it tells
 * its host. The panel gets closures that append to `calls` and `events`, so a test acts through
 * the driver and then compares those lists. Timeline and bottom entries arrive through the shared
 * session model: a test assigns new nodes, lets the driver settle and looks at the views that
 * appeared.
 */
#include "Ravensel/AIComponents/AISessionContainer.h"
#include "Ravensel/BaseComponents/QuorvaneTimelineEvent.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/Tests/RenderFixture.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/TextField.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravensel {
namespace {

namespace dcl = platform::declarative;
namespace ui = platform::ui;
using kestrimo::FreeJSONObject;

// A host of the panel: its own session model, the registry's built-in provider for the layout views, and
// a record of every call the panel makes.
class AssistantPanelTest : public testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        registry->registerService(std::make_shared<ViewProviderService>(), api);
    }
    void TearDown() override {
        // The base fixture goes first, so the registry still has its services while that teardown
        // runs.
        RenderFixture::TearDown();
        registry->removeAll();
    }

    dcl::Driver& showPanel(bool showClear, bool voiceInputEnabled = false) {
        AISessionContainer panel(
            showClear, session, [this] { calls.push_back("close"); }, [this] { calls.push_back("clear"); },
            [this](const FreeJSONObject& event) { events.push_back(event); },
            ComponentContext(std::nullopt, nullptr, api));
        // Voice input is set here because the panel becomes const once it is moved into the shared
        // component.
        panel.voiceInputEnabled = voiceInputEnabled;
        return show(dcl::component(std::make_shared<const AISessionContainer>(std::move(panel))));
    }

    // Takes the first text field without checking that there is one, so a panel must already be on
    // show.
    dcl::ElementHandle field() const { return driver->findAll(dcl::ElementKind::textField).front(); }
    std::string fieldText() const { return field().element().spec<dcl::TextFieldSpec>().text.get(); }
    // The button whose label is the system symbol `name`.
    std::optional<dcl::ElementHandle> symbolButton(const std::string& name) const {
        // Matches on the image's symbol name and returns the image's own handle; tests tap that
        // handle to press the button around it.
        for (const auto& image : driver->findAll(dcl::ElementKind::image)) {
            if (image.element().spec<dcl::ImageSpec>().image.name() == name) return image;
        }
        return std::nullopt;
    }
    std::size_t connectors() const {
        std::size_t count = 0;
        for (const auto& shape : driver->findAll(dcl::ElementKind::shape)) {
            // Connectors are recognised only by their frame, 2 wide and 20 high, so a change of
            // that size in the panel makes the count drop to zero.
            const auto* frame = shape.element().modifier<dcl::Frame>();
            if (frame && frame->spec.width == 2 && frame->spec.height == 20) ++count;
        }
        return count;
    }

    std::shared_ptr<SessionViewModel> session = std::make_shared<SessionViewModel>("session-1");
    std::vector<std::string> calls;
    std::vector<FreeJSONObject> events;
    // Declared before `api`, whose initialiser uses it; members are built in declaration order.
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", {}), "u", "U", {}, {}), nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, registry);
};

TEST_F(AssistantPanelTest, ANewPanelIsEmptyWithoutMicrophoneOrClear) {
    showPanel(false);
    EXPECT_EQ(connectors(), 0u);
    EXPECT_EQ(fieldText(), "");
    EXPECT_EQ(field().element().spec<dcl::TextFieldSpec>().placeholder, "Send a Message to Sagewell GPT.");
    EXPECT_FALSE(symbolButton("mic.fill"));
    // findText throws when nothing matches, which proves absence here and makes the bare call
    // below an assertion of presence.
    EXPECT_THROW(driver->findText("Clear"), std::logic_error);
    driver->findText("Sagewell GPT");
    EXPECT_TRUE(events.empty());
}

TEST_F(AssistantPanelTest, TypingSubmittingAndTheMicrophoneEachSendOneEvent) {
    showPanel(true, true);
    // Typing goes in one character at a time, so "ab" gives two textChange events, "a" and then
    // "ab".
    driver->type(field(), "ab");
    driver->submit(field());
    driver->tap(*symbolButton("mic.fill"));
    // A second submission after the microphone tap shows that neither the first submission nor the
    // tap emptied the field.
    driver->submit(field());
    const std::vector<FreeJSONObject> expected{
        {{"textChange", "a"}}, {{"textChange", "ab"}}, {{"textSubmit", "ab"}}, {{"microphone", "content"}},
        {{"textSubmit", "ab"}},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(fieldText(), "ab") << "the panel never clears the field";

    driver->tap(driver->findText("Clear"));
    driver->tap(*symbolButton("xmark"));
    EXPECT_EQ(calls, (std::vector<std::string>{"clear", "close"}));
    EXPECT_EQ(events.size(), expected.size()) << "Clear and close send no event";
    EXPECT_EQ(fieldText(), "ab");
}

TEST_F(AssistantPanelTest, AnEmptySubmissionIsSentToo) {
    showPanel(false);
    driver->submit(field());
    const std::vector<FreeJSONObject> expected{{{"textSubmit", ""}}};
    EXPECT_EQ(events, expected);
}

TEST_F(AssistantPanelTest, TheTimelineShowsTheHostsLayoutViewsEachUnderAConnector) {
    showPanel(false);
    const auto node = [](const char* json) { return testing::node(json); };
    session->timelineComponents = {node(R"({"definition": "rvl/timelineEvent", "properties": {"label": "Thinking", "icon": "spinner"}})")};
    driver->settle();
    EXPECT_EQ(connectors(), 1u);
    driver->findText("Thinking");

    // This copy is extended apart from the session, and the panel learns of the new entry only
    // through the assignment back.
    auto timeline = session->timelineComponents.get();
    timeline.push_back(node(R"({"definition": "rvl/conversationText", "properties": {"outputText": "Two meetings today."}})"));
    session->timelineComponents = timeline;
    session->bottomComponents = {node(R"({"definition": "rvl/text", "properties": {"text": "Suggested"}})")};
    driver->settle();
    // The bottom entry adds no connector: two timeline entries give two, although three nodes are
    // now set.
    EXPECT_EQ(connectors(), 2u);
    EXPECT_EQ(driver->text(driver->find("assistant_text")), "Two meetings today.");
    driver->findText("Suggested");
    EXPECT_EQ(driver->findComponents<QuorvaneTimelineEvent>().size(), 1u) << "the first entry kept its place";
}

}  // namespace
}  // namespace ravensel
