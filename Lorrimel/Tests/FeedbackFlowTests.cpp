/*
 * Drives feedback flows through a simulated application: a controller obtained from the service
 * presents over a root view controller, a driver taps and types, and recording doubles keep what
 * reached the host, the navigation and the instrumentation. The fixture owns the root and the host
 * delegate, since a controller holds both only weakly. After presenting something, a test lets the
 * driver settle before it looks up what is on screen. Smaller tests check the text box, the
 * payload's text, the company name and the prompt's layout without running a flow.
 */
#include "Lorrimel/Classes/FeedbackController.h"
#include "Lorrimel/Classes/FeedbackService.h"
#include "Lorrimel/Classes/LocalizationUtil.h"
#include "Lorrimel/Classes/PrivacyPolicySetting.h"
#include "Lorrimel/ViewControllers/FeedbackAlertViewController.h"
#include "Lorrimel/ViewControllers/FeedbackComposerViewController.h"
#include "Lorrimel/ViewControllers/FeedbackPrivacyViewController.h"

#include "Ivrendale/Mail.h"
#include "Jorvale/Extensions/Palette.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "Tessaline/PlatformAPI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lorrimel {
namespace {

namespace ui = platform::ui;
using platform::foundation::Bundle;

// The host's side: records every report in order.
class HostDelegate : public FeedbackControllerCompletionDelegate {
public:
    void didSelectOption(FeedbackAlertSelection option) override {
        calls.push_back(option == FeedbackAlertSelection::Yes ? "didSelectOption(Yes)" : "didSelectOption(No)");
    }
    void didFinishOnAlert() override { calls.push_back("didFinishOnAlert"); }
    void didFinishOnFeedback(bool feedbackSent) override {
        calls.push_back(feedbackSent ? "didFinishOnFeedback(true)" : "didFinishOnFeedback(false)");
    }
    // Each entry includes the argument of its report, so one comparison of the whole vector checks
    // order, values and the absence of extra reports.
    std::vector<std::string> calls;
};

class DeviceContext : public FeedbackLogDelegate {
public:
    // The mail test expects this text at the very end of the body, so the two must change
    // together.
    std::string deviceContextAndLogMetadataForEmail() override { return "Device: test"; }
};

// A main bundle in a temporary folder, with a string table and an information document.
class TemporaryMainBundle {
public:
    TemporaryMainBundle(const std::string& strings, const std::string& info) {
        // A folder of its own, also across the test processes that run side by side.
        std::ofstream(folder_.path() / "Localizable.strings.json") << strings;
        std::ofstream(folder_.path() / "Info.json") << info;
        // The streams above are temporaries that flush and close at the end of their own
        // statements, so both files are complete before the folder becomes the main bundle.
        Bundle::setMain(folder_.path());
    }
    TemporaryMainBundle(const TemporaryMainBundle&) = delete;
    TemporaryMainBundle& operator=(const TemporaryMainBundle&) = delete;

private:
    // The folder lives exactly as long as this object, so the object has to stay in scope while a
    // test reads the main bundle.
    platform::foundation::testing::TemporaryFolder folder_;
};

// The fields are filled by position. The title, subject and recipient given here are the values
// the mail test compares with; only the intent and the options vary between tests.
FeedbackComposerCustomization composerCustomization(FeedbackComposerCustomization::Intent intent =
                                                        FeedbackComposerCustomization::Intent::Feedback,
                                                    std::vector<std::string> options = {"A", "B"}) {
    return {"Tell us", std::move(options), "App feedback", "feedback@example.com", intent};
}

class FeedbackFlowTest : public ::testing::Test {
protected:
    FeedbackFlowTest() {
        root = ui::make<ui::ViewController>();
        scope.window()->setRootViewController(root);
        driver.settle();
    }

    // Runs before the members are destroyed, so the registry lets go of its services while the
    // application scope and the main bundle still exist.
    ~FeedbackFlowTest() override { registry->removeAll(); }

    // Builds a new platform API on each call and registers the one service with it again. The
    // service hands over the navigation when it creates the controller, so the API must be
    // registered first, and passing false gives a controller that has nowhere to send a mail.
    std::shared_ptr<FeedbackController> makeController(bool withNavigation = true) {
        auto api = std::make_shared<tessaline::PlatformAPI>(
            tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
            withNavigation ? navigation : nullptr, nullptr, nullptr, instrumentation, nullptr, nullptr, nullptr);
        registry->registerService(service, api);
        auto found = registry->service<FeedbackService>();
        // Root and host are passed as weak pointers; the fixture's members are what keeps them
        // alive during a test.
        return found ? found->createFeedbackController(root, host) : nullptr;
    }
    // Gives null when nothing is presented, when the presented controller is no navigation
    // controller, and when something else, such as the privacy notice, lies on top of the
    // composer.
    std::shared_ptr<FeedbackComposerViewController> shownComposer() const {
        auto presented = root->presentedViewController();
        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(presented);
        return stack ? std::dynamic_pointer_cast<FeedbackComposerViewController>(stack->topViewController()) : nullptr;
    }
    // The prompt is presented directly, without a navigation controller around it, so one cast is
    // enough; it gives null once a composer has taken the prompt's place.
    std::shared_ptr<FeedbackAlertViewController> shownPrompt() const {
        return std::dynamic_pointer_cast<FeedbackAlertViewController>(root->presentedViewController());
    }
    std::vector<std::shared_ptr<const ivrendale::Mail>> mails() const {
        std::vector<std::shared_ptr<const ivrendale::Mail>> sent;
        // Visits to other destinations are skipped. Each mail is copied, so the result stays valid
        // after the navigation's record is cleared.
        for (const auto& visit : navigation->visits()) {
            if (auto mail = visit.destination.as<ivrendale::Mail>()) {
                sent.push_back(std::make_shared<ivrendale::Mail>(*mail));
            }
        }
        return sent;
    }

    // Declared ahead of the application scope, so it is set up first and destroyed last. The text
    // holds the placeholder twice to show that each occurrence is filled.
    TemporaryMainBundle mainBundle{R"({"FEEDBACK_LEGAL_TEXT": "{CompanyName} keeps it. Ask {CompanyName}."})",
                                   R"({"ShortCompanyName": "Acme"})"};
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<HostDelegate> host = std::make_shared<HostDelegate>();
    std::shared_ptr<testsupport::RecordingNavigation> navigation = std::make_shared<testsupport::RecordingNavigation>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<FeedbackService> service = std::make_shared<FeedbackService>(std::make_shared<DeviceContext>());
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
};

// Runs each combination of start, answer and ending through one fixture. Host reports and visits
// are cleared per case, while the instrumentation keeps its events, so those are counted from a
// starting value.
TEST_F(FeedbackFlowTest, FeedbackFlowsReportToTheHostInOrder) {
    enum class Start { prompt, form };
    enum class Answer { none, yes, no };
    enum class End { none, send, close };
    struct Case {
        const char* name;
        Start start;
        Answer answer;
        bool showOnYes, showOnNo, withComposer, withNavigation;
        End end;
        std::vector<std::string> calls;
        std::size_t mails;
    };
    // The two Bools are showOnYes and showOnNo, and the flow follows the one that belongs to the
    // answer. In the fourth row the answer is No and showOnNo is true, so the composer opens
    // although the user said No; closing it then reports false. In the last row Send is tapped but
    // there is no navigation, so the report is false and no mail is counted.
    const Case cases[] = {
        {"yes opens the composer, send hands the mail over", Start::prompt, Answer::yes, true, false, true, true,
         End::send, {"didSelectOption(Yes)", "didFinishOnFeedback(true)"}, 1},
        {"no without the form ends at the prompt", Start::prompt, Answer::no, true, false, true, true, End::none,
         {"didSelectOption(No)", "didFinishOnAlert"}, 0},
        {"yes without a composer customization ends at the prompt", Start::prompt, Answer::yes, true, true, false,
         true, End::none, {"didSelectOption(Yes)", "didFinishOnAlert"}, 0},
        {"only the answer's Bool counts", Start::prompt, Answer::no, false, true, true, true, End::close,
         {"didSelectOption(No)", "didFinishOnFeedback(false)"}, 0},
        {"close hands nothing over", Start::form, Answer::none, false, false, true, true, End::close,
         {"didFinishOnFeedback(false)"}, 0},
        {"send without a navigation is not reported as sent", Start::form, Answer::none, false, false, true, false,
         End::send, {"didFinishOnFeedback(false)"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host->calls.clear();
        navigation->clear();
        const auto eventsBefore = instrumentation->events().size();
        // Has to stay in scope until the case ends: the composer holds its delegate weakly, so the
        // tap on Send or Close needs a living controller to act on.
        auto controller = makeController(c.withNavigation);
        const auto composer = c.withComposer ? std::optional(composerCustomization()) : std::nullopt;
        if (c.start == Start::prompt) {
            controller->showFeedbackAreYouEnjoyingPrompt({"Enjoying it?", 3, ui::Color::white()}, composer, c.showOnYes,
                                                         c.showOnNo, "PromptAnswer");
            driver.settle();
            auto prompt = shownPrompt();
            ASSERT_TRUE(prompt);
            EXPECT_EQ(prompt->messageView()->text(), "Enjoying it?");
            driver.tap(*(c.answer == Answer::yes ? prompt->yesButton() : prompt->noButton()));
            driver.settle();
            const auto events = instrumentation->events();
            // Exactly one event per answer. An absolute count would fail from the second prompt
            // case on, because earlier events are still there.
            ASSERT_EQ(events.size(), eventsBefore + 1);
            EXPECT_EQ(events.back().name, "PromptAnswer");
            EXPECT_EQ(*events.back().attributes,
                      (platform::foundation::JSON{{"Answer", c.answer == Answer::yes ? "Yes" : "No"}}));
            EXPECT_EQ(events.back().page->context, "native");
        } else {
            // Dereferences the customization, so a row that starts at the form must set
            // withComposer.
            controller->showFeedbackForm(*composer, std::nullopt);
            driver.settle();
        }
        if (c.end != End::none) {
            // The view controller on screen, which hides the customization of the same name above.
            // It is looked up here, after the answer, because the prompt has to be dismissed
            // before the composer can be presented.
            auto composer = shownComposer();
            ASSERT_TRUE(composer);
            driver.tap(*(c.end == End::send ? composer->sendButton() : composer->closeButton()));
            driver.settle();
        }
        // Holds for every ending: a flow that stops at the prompt must have dismissed it and
        // opened nothing in its place.
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(host->calls, c.calls);
        EXPECT_EQ(mails().size(), c.mails);
    }
}

// Follows the user's input from the controls to the finished mail, with an intent and options that
// differ from the defaults so that a fixed value would be noticed.
TEST_F(FeedbackFlowTest, TheMailCarriesWhatTheUserEnteredAndTheHostsContext) {
    auto controller = makeController();
    controller->showFeedbackForm(composerCustomization(FeedbackComposerCustomization::Intent::Issue, {"Lists", "Sync"}),
                                 std::nullopt);
    driver.settle();
    auto composer = shownComposer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->title(), "Tell us");
    driver.type(*composer->feedbackTextboxView()->textView(), "Crashes on open");
    driver.setOn(*composer->feedbackToggleView()->toggle(), true);
    // Finds the button by its title in the bar, so this also checks that Send is really on screen,
    // where the flow test takes the composer's own accessor.
    driver.tap(*driver.findBarButton("Send"));
    driver.settle();
    const auto sent = mails();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->recipients(), std::vector<std::string>{"feedback@example.com"});
    EXPECT_EQ(sent[0]->subject(), "App feedback");
    EXPECT_FALSE(sent[0]->messageBody().isHTML);
    // The body is the payload's text, then a space, two line breaks and another space, then the
    // host's context. The comparison is exact, so these spaces count.
    EXPECT_EQ(sent[0]->messageBody().body,
              "** MOBILE FEEDBACK CONTEXT **\n"
              "Comment Text: Crashes on open\n"
              "Intention: Issue\n"
              "Related Options: [\"Lists\", \"Sync\"]\n"
              "Contact for research: true \n\n Device: test");
}

// The box shows its placeholder as ordinary text, so the payload must not pass "Feedback" off as
// the user's comment. Both ways of leaving the box without input have to give the same substitute
// text.
TEST_F(FeedbackFlowTest, AnUntouchedOrEmptiedTextBoxSendsNoTextProvided) {
    for (const bool typedAndDeleted : {false, true}) {
        SCOPED_TRACE(typedAndDeleted ? "typed and deleted" : "untouched");
        auto composer = ui::make<FeedbackComposerViewController>();
        composer->customization = composerCustomization();
        auto stack = ui::make<ui::NavigationController>(composer);
        // Presents the composer without a FeedbackController, since only its payload is read and
        // nothing is sent or closed.
        root->present(stack, false);
        driver.settle();
        const auto& box = *composer->feedbackTextboxView();
        EXPECT_TRUE(box.isPlaceholderPresent());
        EXPECT_EQ(box.textView()->text(), "Feedback");
        if (typedAndDeleted) {
            driver.type(*box.textView(), "x");
            box.textView()->setText("");
            // Ending the edit matters here: the placeholder has gone at the first edit, so the
            // payload has to recognise the emptied box itself and cannot rely on the placeholder
            // flag.
            box.textView()->resignFirstResponder();
        }
        EXPECT_EQ(composer->payload().commentText, "No text provided");
        EXPECT_EQ(composer->payload().contactForResearch, "false");
        // Clears the root for the second pass, which presents a new composer over it.
        root->dismiss(false);
        driver.settle();
    }
}

TEST_F(FeedbackFlowTest, ThePlaceholderGoesAtTheFirstEditAndNeverComesBack) {
    auto box = ui::make<FeedbackTextboxView>(ui::Rect{});
    root->view()->addSubview(box);
    // A reference to the live text view, so each check below reads its current state and not a
    // copy from before the edit.
    const auto& text = *box->textView();
    EXPECT_EQ(text.text(), "Feedback");
    EXPECT_EQ(text.textColor, jorvale::UIColorPalette::gray9());
    // Focus on the box itself, not on its inner text view, already starts the edit and removes the
    // placeholder before a character is typed.
    EXPECT_TRUE(box->becomeFirstResponder());
    EXPECT_FALSE(box->isPlaceholderPresent());
    EXPECT_EQ(text.text(), "");
    driver.type(*box->textView(), "Kept");
    box->textView()->resignFirstResponder();
    box->becomeFirstResponder();  // a second edit keeps what was typed
    EXPECT_EQ(text.text(), "Kept");
    // Typed text has the same colour as the placeholder, so the colour cannot tell the two apart;
    // isPlaceholderPresent() does.
    EXPECT_EQ(text.textColor, jorvale::UIColorPalette::gray9());
    box->textView()->setText("");
    box->textView()->resignFirstResponder();
    EXPECT_EQ(text.text(), "");  // emptied and left: no placeholder again
    // The toggle starts off, which is why an untouched composer's payload says "false" for
    // contact.
    EXPECT_FALSE(ui::make<FeedbackToggleView>(ui::Rect{})->toggle()->isOn());
}

TEST(FeedbackPayloadTest, OptionsAreQuotedAndEscapedOnOneLine) {
    struct Case {
        std::vector<std::string> options;
        std::string written;
    };
    const Case cases[] = {
        {{}, "[]"},
        {{"A", "B"}, R"(["A", "B"])"},
        {{"two\nlines"}, R"(["two\nlines"])"},
        {{"say \"hi\" it's \\"}, R"(["say \"hi\" it\'s \\"])"},
        {{std::string("tab\tcr\rnul") + '\0' + "bell\x07" + "del\x7f"}, R"(["tab\tcr\rnul\0bell\u{07}del\u{7f}"])"},
        {{"%@ %d {CompanyName}"}, R"(["%@ %d {CompanyName}"])"},
    };
    for (const auto& c : cases) {
        const FeedbackPayload payload{"Feedback", c.options, "c", "false"};
        // The payload's text ends without a line break or the host's context; what follows it in a
        // mail is added elsewhere.
        EXPECT_EQ(payload.toEmailText(), "** MOBILE FEEDBACK CONTEXT **\nComment Text: c\nIntention: Feedback\n"
                                         "Related Options: " + c.written + "\nContact for research: false");
    }
}

TEST_F(FeedbackFlowTest, TheLegalTextNamesTheCompanyAndThePrivacyButtonOpensOnlyWebAddresses) {
    EXPECT_EQ(feedbackLegalText(), "Acme keeps it. Ask Acme.");
    struct Case {
        std::string address;
        bool opened;
    };
    // Only the http and https schemes may reach the application; another scheme or a text that is
    // no address must leave the tap without effect.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com/privacy", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"not an address", false},
        {"", false},
    };
    auto controller = makeController();
    controller->showFeedbackForm(composerCustomization(), std::nullopt);
    driver.settle();
    auto composer = shownComposer();
    ASSERT_TRUE(composer);
    driver.tap(*composer->feedbackPrivacyTextView());
    driver.settle();
    // The notice is pushed onto the composer's own navigation stack, so it is found on top there
    // and not as a newly presented controller.
    auto notice = std::dynamic_pointer_cast<FeedbackPrivacyViewController>(composer->navigationController()->topViewController());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->feedbackPrivacyView()->message()->text(), "Acme keeps it. Ask Acme.");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The notice is already on screen when the address changes, so the button has to read the
        // setting at each tap and not when the view is built.
        setPrivacyPolicyAddress(c.address);
        const auto before = scope.app().openedURLs().size();
        driver.tap(*notice->feedbackPrivacyView()->privacyButton());
        // Opened addresses add up over the loop, so each case compares the growth: one for an
        // accepted address, none for a refused one.
        EXPECT_EQ(scope.app().openedURLs().size() - before, c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(scope.app().openedURLs().back(), c.address);
        }
    }
    // Each tap on the row builds a new notice.
    driver.back();
    driver.settle();
    driver.tap(*composer->feedbackPrivacyTextView());
    driver.settle();
    // Comparing pointers is meaningful because `notice` still owns the first one, so a new notice
    // cannot reuse its memory.
    EXPECT_NE(composer->navigationController()->topViewController(), notice);
}

// Needs no application, only a main bundle, which each case replaces with its own. The number 7
// counts as missing, and the text then keeps its placeholder instead of showing a gap.
TEST(CompanyNameTest, AMissingOrMistypedNameLeavesThePlaceholder) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {R"({"ShortCompanyName": "Acme"})", "Acme"},
        {R"({"ShortCompanyName": 7})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& [info, name] : cases) {
        SCOPED_TRACE(info);
        TemporaryMainBundle bundle(R"({"FEEDBACK_LEGAL_TEXT": "By {CompanyName}"})", info);
        EXPECT_EQ(companyName(*Bundle::main()), name);
        EXPECT_EQ(feedbackLegalText(), name ? "By " + *name : "By {CompanyName}");
    }
    TemporaryMainBundle empty("{}", "{}");
    // With no text stored, the key itself appears, the same fallback that mainBundleText gives.
    EXPECT_EQ(feedbackLegalText(), "FEEDBACK_LEGAL_TEXT");
}

// Looks for a fixed width: a width constraint tied to a second item is relative and does not
// count. Only constraints held by the view itself are searched. Comparing doubles exactly works
// because 370 is a whole number and is stored without rounding.
bool hasWidthConstraint(ui::View& view, double width) {
    for (const auto& constraint : view.constraints()) {
        if (constraint->firstAttribute() == ui::LayoutAttribute::width && !constraint->secondItem() &&
            constraint->constant() == width) {
            return true;
        }
    }
    return false;
}

TEST_F(FeedbackFlowTest, ThePromptIs370WideOnAPadAndFollowsThePhonesWidth) {
    for (const auto idiom : {ui::Idiom::phone, ui::Idiom::pad}) {
        SCOPED_TRACE(idiom == ui::Idiom::pad ? "pad" : "phone");
        // Set before the prompt is made, because its layout depends on the kind of device.
        scope.app().currentDevice().idiom = idiom;
        auto prompt = ui::make<FeedbackAlertViewController>();
        prompt->view();
        // Compares two Bools, so it checks both directions: the pad must have the 370 constraint
        // and the phone must not.
        EXPECT_EQ(hasWidthConstraint(*prompt->alertView(), 370), idiom == ui::Idiom::pad);
        EXPECT_EQ(prompt->yesButton()->title(ui::ControlState::normal), "Yes");
        EXPECT_EQ(prompt->noButton()->title(ui::ControlState::normal), "No");
    }
}

TEST_F(FeedbackFlowTest, ThePromptShowsTheStandardIconOfItsCustomization) {
    auto controller = makeController();
    controller->showFeedbackAreYouEnjoyingPrompt({"Enjoying it?", 3, ui::Color::white()}, std::nullopt, false, false,
                                                 "PromptAnswer");
    driver.settle();
    ASSERT_TRUE(shownPrompt());
    const auto icon = shownPrompt()->iconView()->image();
    // Checks the image before asking it for its icon, and stops the test here, since the lines
    // below dereference both.
    ASSERT_TRUE(icon && icon->designSystemIcon());
    EXPECT_EQ(icon->designSystemIcon()->family, ui::DesignSystemIcon::Family::standard);
    EXPECT_EQ(icon->designSystemIcon()->number, 3);
    // The number and the background come from the customization above; the size is not given there
    // and is the prompt's own choice.
    EXPECT_EQ(icon->designSystemIcon()->size, 44);
    EXPECT_EQ(shownPrompt()->iconView()->backgroundColor(), ui::Color::white());
}

TEST_F(FeedbackFlowTest, AComposerSwipedAwayReportsAClose) {
    auto controller = makeController();
    controller->showFeedbackForm(composerCustomization(), std::nullopt);
    driver.settle();
    auto presented = root->presentedViewController();
    ASSERT_TRUE(presented);
    // Dismisses as a swipe would, without a tap on Close, so the report must come through
    // presentationControllerDidDismiss.
    ASSERT_TRUE(driver.interactiveDismiss(*presented));
    driver.settle();
    EXPECT_FALSE(root->presentedViewController());
    // The vector has exactly one entry, so a swipe that reported its end twice would fail as well.
    EXPECT_EQ(host->calls, std::vector<std::string>{"didFinishOnFeedback(false)"});
    EXPECT_TRUE(mails().empty());
}

}  // namespace
}  // namespace lorrimel
