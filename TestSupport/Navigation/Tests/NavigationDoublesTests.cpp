/*
 * Checks the two navigation doubles by sending them destinations and comparing what they recorded
 * and showed. The first tests use the recorder alone. The later ones share a fixture that puts a
 * real navigation controller in a window and offers destinations to small plugin navigations,
 * whose screens carry the page type as their title. A stack can therefore be compared as a list of
 * strings. Each of these tests calls useNavigations before its first go, since that call creates
 * the navigator.
 */
#include "TestSupport/Navigation/RecordingNavigation.h"
#include "TestSupport/Navigation/TestNavigator.h"

#include "Ivrendale/Mail.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/PageReferenceRepresentable.h"
#include "Tessaline/QuickAction.h"

#include <gtest/gtest.h>

#include <set>

namespace testsupport {
namespace {

using platform::foundation::JSON;
using tessaline::AnyDestination;
using tessaline::DestinationController;

// Goes through the factory, so the tests send the concrete destination types it makes from page
// reference JSON, such as a link for a web page.
AnyDestination destinationOf(const JSON& pageReference) {
    return tessaline::DestinationFactory::create(pageReference.dump(), std::nullopt, {});
}

TEST(RecordingNavigationTest, RecordsEachDestinationAsItsPageReference) {
    const JSON references[] = {
        {{"type", "standard__recordPage"}, {"attributes", {{"recordId", "001000000000001AAA"}, {"actionName", "view"}}}},
        {{"type", "standard__objectPage"}, {"attributes", {{"objectApiName", "Account"}}}},
        {{"type", "standard__webPage"}, {"attributes", {{"url", "https://example.com/a?b=c"}}}},
        {{"type", "native__displayToast"}, {"attributes", {{"title", "Saved"}}}, {"state", {{"variant", "info"}}}},
        {{"type", "rvl/404"}, {"attributes", JSON::object()}},
    };
    RecordingNavigation navigation;
    // Alternates over the five references: false, true, false, true, false. The odd indexes are
    // thus the replacing ones, which the loop over the visits checks.
    bool replace = false;
    for (const auto& reference : references) {
        navigation.go(*destinationOf(reference), replace);
        replace = !replace;
    }
    const tessaline::QuickAction action("Account.Call", JSON::object(), std::nullopt, std::nullopt, {});
    // Uses the one-argument overload, which must record replace as false.
    navigation.go(action);
    navigation.go(ivrendale::Mail({"a@example.com"}, "Hello", ivrendale::MailBody("Hi", false), std::nullopt,
                                  std::nullopt, {}));

    // Seven destinations were sent but five come back here, because the quick action and the mail
    // have no page reference.
    EXPECT_EQ(navigation.pageReferences(), std::vector<JSON>(std::begin(references), std::end(references)));
    const auto visits = navigation.visits();
    // An assertion that stops the test, since the lines below index up to 6.
    ASSERT_EQ(visits.size(), 7u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(visits[i].replace, i % 2 == 1) << i;
    EXPECT_FALSE(visits[5].pageReference);
    EXPECT_EQ(visits[5].destination.as<tessaline::QuickAction>()->actionName(), "Account.Call");
    EXPECT_FALSE(visits[5].replace);
    EXPECT_EQ(visits[6].destination.as<ivrendale::Mail>()->subject(), "Hello");

    navigation.clear();
    EXPECT_TRUE(navigation.visits().empty());
}

TEST(RecordingNavigationTest, RecordsApplicationsAndAnswersAsTold) {
    RecordingNavigation navigation;
    const tessaline::App app(*platform::foundation::URL::fromString("maps://?q=Paris"), 915056765);
    EXPECT_EQ(navigation.open(app), tessaline::App::OpenResult::notOpen);
    navigation.setOpenResult(tessaline::App::OpenResult::store);
    EXPECT_EQ(navigation.open(app), tessaline::App::OpenResult::store);
    // Both calls are kept, whatever open answered.
    const auto apps = navigation.openedApps();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[1].url().absoluteString(), "maps://?q=Paris");
    EXPECT_EQ(apps[1].iTunesId(), 915056765);
}

// A plugin navigation that shows the page types it is given, each as a screen titled with its type,
// modal for the types in `modal`, and counts what it was asked.
struct Screens : tessaline::PluginNavigation {
    std::set<std::string> types, modal;
    bool buildsNothing = false;
    int asked = 0;

    static std::string typeOf(const tessaline::Destination& destination) {
        const auto* page = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination);
        // A destination without a page reference gives the empty string, which none of the tests
        // puts in its types, so no navigation here claims it.
        return page ? page->pageReference().type() : "";
    }
    bool canHandle(const tessaline::Destination& destination) override {
        // Counted before the answer, so a refusal counts as well.
        ++asked;
        return types.contains(typeOf(destination));
    }
    std::optional<DestinationController> destinationController(const tessaline::Destination& destination) override {
        // Lets a navigation claim a destination in canHandle and still make no screen for it.
        if (buildsNothing) return std::nullopt;
        auto screen = platform::ui::make<platform::ui::ViewController>();
        screen->setTitle(typeOf(destination));
        // Looked at only once a type has been claimed, so a modal type has to be in both sets.
        const auto presentation = modal.contains(typeOf(destination)) ? DestinationController::Presentation::modal
                                                                      : DestinationController::Presentation::push;
        return DestinationController(screen, presentation);
    }
};

class TestNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto root = platform::ui::make<platform::ui::ViewController>();
        root->setTitle("root");
        navigationController_ = platform::ui::make<platform::ui::NavigationController>(root);
        scope_.window()->setRootViewController(navigationController_);
        // This navigation claims its one type and then makes nothing.
        refusing_->buildsNothing = true;
        refusing_->types = {"native__refused"};
        // The shared type is in both the first and the second navigation, so the order they were
        // added in decides which one shows it.
        first_->types = {"native__first", "native__shared"};
        second_->types = {"native__second", "native__shared", "native__modal"};
        second_->modal = {"native__modal"};
    }

    void useNavigations(std::initializer_list<std::shared_ptr<Screens>> navigations) {
        // A new navigator starts with no records and no navigations; those given are asked in the
        // order of the list. It keeps them weakly, so the fixture's pointers are what keeps them
        // alive.
        navigator_ = std::make_unique<TestNavigator>(navigationController_);
        for (const auto& navigation : navigations) navigator_->addPluginNavigation(navigation);
    }

    void go(const std::string& type, bool replace = false) {
        navigator_->go(*destinationOf({{"type", type}, {"attributes", JSON::object()}}), replace);
    }

    std::vector<std::string> stack() const {
        std::vector<std::string> titles;
        // The question mark stands for a screen without a title, so it still takes its place in
        // the list.
        for (const auto& screen : navigationController_->viewControllers()) titles.push_back(screen->title().value_or("?"));
        return titles;
    }

    std::optional<std::string> presented() const {
        const auto screen = navigationController_->presentedViewController();
        return screen ? screen->title() : std::nullopt;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    platform::ui::testing::ApplicationScope scope_;
    std::shared_ptr<platform::ui::NavigationController> navigationController_;
    std::shared_ptr<Screens> refusing_ = std::make_shared<Screens>();
    std::shared_ptr<Screens> first_ = std::make_shared<Screens>();
    std::shared_ptr<Screens> second_ = std::make_shared<Screens>();
    std::unique_ptr<TestNavigator> navigator_;
};

TEST_F(TestNavigatorTest, TheFirstNavigationThatCanShowADestinationPushesOrPresentsIt) {
    useNavigations({refusing_, first_, second_});
    struct Step {
        std::string type;
        bool replace;
        std::vector<std::string> stack;
    };
    const Step steps[] = {
        {"native__first", false, {"root", "native__first"}},
        {"native__shared", false, {"root", "native__first", "native__shared"}},
        {"native__second", true, {"root", "native__first", "native__second"}},  // replaces the top
        {"native__unknown", false, {"root", "native__first", "native__second"}},
        {"native__refused", false, {"root", "native__first", "native__second"}},  // its navigation made nothing
    };
    for (const auto& step : steps) {
        go(step.type, step.replace);
        EXPECT_EQ(stack(), step.stack) << step.type;
    }
    // Asked for the second and the unknown type. The first and shared types stop at the navigation
    // before it, and the refused one stops at the navigation that claims it. Checked before the
    // modal step, which asks once more.
    EXPECT_EQ(second_->asked, 2);  // only for the types the first two navigations do not show
    EXPECT_FALSE(presented());
    go("native__modal");
    EXPECT_EQ(presented(), "native__modal");
    // Still the root and two pushed screens: presenting adds nothing to the stack.
    EXPECT_EQ(stack().size(), 3u);
    // Five steps and the modal one; the unknown and refused destinations are recorded although
    // they showed nothing.
    EXPECT_EQ(navigator_->visits().size(), 6u);
}

TEST_F(TestNavigatorTest, ReplacingNeverPopsTheRoot) {
    useNavigations({first_});
    go("native__first", true);
    // With the root alone on the stack the pop removes nothing, so the new screen lands above it
    // instead of taking its place.
    EXPECT_EQ(stack(), (std::vector<std::string>{"root", "native__first"}));
    EXPECT_TRUE(navigator_->visits().at(0).replace);
}

TEST_F(TestNavigatorTest, LinksAreRecordedAndOpenedNowhere) {
    useNavigations({first_});
    // Makes the navigation willing to show web pages. Without this, the links would stay off the
    // stack even if they were offered to it.
    first_->types.insert("standard__webPage");
    navigator_->go(*destinationOf({{"type", "standard__webPage"}, {"attributes", {{"url", "https://example.com/x"}}}}));
    navigator_->go(*destinationOf({{"type", "standard__webPage"}, {"attributes", {{"url", "http://other.test/"}}}}));
    const auto links = navigator_->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].absoluteString(), "https://example.com/x");
    EXPECT_EQ(links[1].absoluteString(), "http://other.test/");
    // Zero shows that the links were stopped before any navigation was asked.
    EXPECT_EQ(first_->asked, 0);
    EXPECT_EQ(stack(), (std::vector<std::string>{"root"}));
}

TEST_F(TestNavigatorTest, NavigationsAndAControllerThatAreGoneAreSkipped) {
    useNavigations({first_, second_});
    // Drops the only owner, so the navigator's weak pointer expires and the second navigation,
    // which also claims the shared type, shows the screen.
    first_.reset();
    go("native__shared");
    EXPECT_EQ(stack(), (std::vector<std::string>{"root", "native__shared"}));

    std::weak_ptr<platform::ui::NavigationController> watched = navigationController_;
    // The window owns the controller as its root, so both it and the fixture have to let go before
    // it can expire.
    scope_.window()->setRootViewController(nullptr);
    navigationController_.reset();
    // Runs blocks still queued on the main queue, since one of them could hold a reference to the
    // controller.
    platform::dispatch::MainQueue::drain();
    ASSERT_TRUE(watched.expired());  // the navigator did not keep it
    go("native__second");
    // The second navigation is still alive and claims the type, but there is no controller left to
    // push on, so the call ends as a record.
    EXPECT_EQ(navigator_->visits().size(), 2u);
}

}  // namespace
}  // namespace testsupport
