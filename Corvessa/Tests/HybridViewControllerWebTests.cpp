// Hybrid view controllers on a real container with the fixture page: routing (ready now or later, a
// runtime failure while waiting, a delegate that routes itself, a page that rejects, a page without a
// route function) with the exact delegate and instrumentation reports; two controllers sharing the web
// view; an alternate locale; the page's requests reaching the active controller's delegates.
#include "Corvessa/MHC/HybridContainerError.h"
#include "Corvessa/Tests/HybridContainerTestSupport.h"
#include "Platform/UI/Application.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using testing::ContainerHarness;
using testing::makeViewController;
using testing::PageEventRecorder;
using Events = std::vector<std::string>;

// Reports ready without defining a route function, so the runtime counts as ready but a route has
// nothing to call.
constexpr const char* kPageWithoutRoute = "<script>__cumulex.plugins.Lifecycle.ready();</script>";
// The markup in the message lets the test see that the text comes back unchanged in the error.
constexpr const char* kPageThatFails = "<script>__cumulex.plugins.Lifecycle.error('<b>broken</b>');</script>";

// The text the page shows in <main vwr-root>.
std::string shownText(ContainerHarness& harness) {
    auto value = harness.valueOf("(document.querySelector('main[vwr-root]') || {textContent: ''}).textContent");
    return value.is_string() ? value.get<std::string>() : "";
}

// Each case brings the runtime to a starting point, loads the controller's view, which starts the
// route, and then lets the runtime move on. The recorder is both delegate and instrumentation, so
// a single list shows how the two kinds of report interleave.
TEST(HybridViewControllerWebTest, RoutesReportTheirDelegateAndInstrumentationSequence) {
    struct Case {
        std::string name;
        std::function<void(ContainerHarness&)> before;  // brings the runtime where the route starts
        std::function<void(ContainerHarness&)> after;   // runs once the controller waits
        std::string type;
        bool routesItself;
        Events events;
        std::optional<HybridContainerError> error;
        bool shown;
    };
    auto boot = [](ContainerHarness& harness) { harness.bootUntilReady(); };
    auto nothing = [](ContainerHarness&) {};
    // Starts the boot without waiting for it, since the route is already pending and the test
    // waits for its events.
    auto bootLater = [](ContainerHarness& harness) { harness.container->bootstrap(); };
    const Events succeeded{"start t", "routeStart t", "succeed t", "routeEnd t"};
    const std::vector<Case> cases{
        {"ready now", boot, nothing, "t", false, succeeded, std::nullopt, true},
        {"ready later", nothing, bootLater, "t", false,
         {"bootStart", "bootEnd", "start t", "routeStart t", "succeed t", "routeEnd t"}, std::nullopt, true},
        {"the runtime fails while the route waits", nothing,
         [](ContainerHarness& harness) { harness.loadPage(kPageThatFails); }, "t", false,
         {"bootEnd error", "start t", "routeStart t", "fail t", "routeEnd t error"},
         HybridContainerError::runtimeReportedError("<b>broken</b>"), false},
        {"the delegate routes itself", boot, nothing, "t", true,
         {"start t", "routeStart t", "routeTo t", "succeed t", "routeEnd t"}, std::nullopt, false},
        {"the page rejects", boot, nothing, "fixture__missing", false,
         {"start fixture__missing", "routeStart fixture__missing", "fail fixture__missing",
          "routeEnd fixture__missing error"},
         std::nullopt, false},
        {"no route function",
         [](ContainerHarness& harness) {
             // Loaded directly instead of through bootstrap, so this page takes the place of the
             // fixture's and its own script reports ready.
             harness.loadPage(kPageWithoutRoute);
             ASSERT_TRUE(harness.waitForState(RuntimeState::Kind::ready));
         },
         nothing, "t", false, {"start t", "routeStart t", "fail t", "routeEnd t error"},
         HybridContainerError::routeFunctionMissing(), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ContainerHarness harness;
        auto recorder = std::make_shared<PageEventRecorder>();
        recorder->routesItself = testCase.routesItself;
        harness.container->setInstrumentation(recorder);
        testCase.before(harness);
        // Drops the reports made while the starting point was reached. "ready now" therefore
        // expects no boot events, while "ready later" boots after this line and expects both.
        recorder->events.clear();

        auto controller = makeViewController(harness.container, recorder, testCase.type);
        // Asking for the view makes the controller take the web view and begin its route; creating
        // it alone does not.
        controller->view();
        EXPECT_EQ(controller->webView(), harness.container->webView());
        testCase.after(harness);
        // Waits for at least the expected number of events, then settles so that surplus ones can
        // arrive before the exact comparison. This matters when the delegate routes itself: the
        // recorder calls the completion twice, and the second answer, an error, must add no "fail
        // t".
        EXPECT_TRUE(harness.waitUntil([&] { return recorder->events.size() >= testCase.events.size(); }));
        harness.settle();
        EXPECT_EQ(recorder->events, testCase.events);
        // "the page rejects" leaves the error empty although one is recorded, so nothing about it
        // is checked here; ARejectionCarriesThePagesMessage looks at its kind and text.
        if (testCase.error) {
            ASSERT_EQ(recorder->errors.size(), 1u);
            auto error = std::dynamic_pointer_cast<const HybridContainerError>(recorder->errors[0]);
            ASSERT_TRUE(error);
            EXPECT_EQ(*error, *testCase.error);
        }
        // The page joins type, action and record: "t", "Edit" and "001A" give "tEdit001A". When
        // the delegate routes itself the route succeeds, yet the page must not show it.
        EXPECT_EQ(shownText(harness).find("tEdit001A") != std::string::npos, testCase.shown) << shownText(harness);
    }
}

TEST(HybridViewControllerWebTest, ARejectionCarriesThePagesMessage) {
    ContainerHarness harness;
    harness.bootUntilReady();
    auto recorder = std::make_shared<PageEventRecorder>();
    auto controller = makeViewController(harness.container, recorder, "fixture__missing");
    controller->view();
    ASSERT_TRUE(harness.waitUntil([&] { return !recorder->errors.empty(); }));
    auto error = std::dynamic_pointer_cast<const HybridContainerError>(recorder->errors[0]);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HybridContainerError::Kind::routeRejected);
    // Searches within the payload instead of comparing it whole, so text around the page's message
    // does not matter.
    EXPECT_NE(error->payload().value_or("").find("No page for fixture__missing"), std::string::npos);
}

// No instrumentation is set, so each finished route adds just two events, start and succeed. The
// counts 2, 4 and 6 therefore mark the ends of the first, second and third route.
TEST(HybridViewControllerWebTest, ASecondControllerTakesTheWebViewAndTheFirstRoutesAgainWhenItReappears) {
    ContainerHarness harness;
    harness.bootUntilReady();
    auto recorder = std::make_shared<PageEventRecorder>();
    auto first = makeViewController(harness.container, recorder, "first");
    first->view();
    ASSERT_TRUE(harness.waitUntil([&] { return recorder->events.size() == 2; }));
    auto second = makeViewController(harness.container, recorder, "second");
    second->view();
    ASSERT_TRUE(harness.waitUntil([&] { return recorder->events.size() == 4; }));
    // The shared web view has one holder at a time, and the earlier controller must give it up as
    // soon as another takes it.
    EXPECT_EQ(first->webView(), nullptr);
    EXPECT_EQ(second->webView(), harness.container->webView());
    EXPECT_NE(shownText(harness).find("second"), std::string::npos);

    second->viewWillAppear(false);  // still holds it: no new route
    // The first controller lost the web view, so reappearing makes it take it back and route
    // again, because the page now shows the other's content.
    first->viewWillAppear(false);
    ASSERT_TRUE(harness.waitUntil([&] { return recorder->events.size() == 6; }));
    harness.settle();
    EXPECT_EQ(recorder->events, (Events{"start first", "succeed first", "start second", "succeed second",
                                        "start first", "succeed first"}));
    EXPECT_EQ(first->webView(), harness.container->webView());
    EXPECT_NE(shownText(harness).find("first"), std::string::npos);
}

TEST(HybridViewControllerWebTest, AnAlternateLocaleReloadsThePageOnceThenRoutes) {
    ContainerHarness harness;
    harness.bootUntilReady();
    // Added after the first boot, so it counts only the loads that the locale causes.
    auto loads = std::make_shared<platform::web::testing::RecordingLoadObserver>();
    harness.container->webView()->addLoadObserver(loads);
    auto recorder = std::make_shared<PageEventRecorder>();
    harness.container->setInstrumentation(recorder);

    auto french = makeViewController(harness.container, recorder, "t", Locale("fr_FR"));
    french->view();
    // Five events: the reload reports one bootEnd and no bootStart, then the route adds its four.
    ASSERT_TRUE(harness.waitUntil([&] { return recorder->events.size() == 5; }));
    harness.settle();
    EXPECT_EQ(recorder->events, (Events{"bootEnd", "start t", "routeStart t", "succeed t", "routeEnd t"}));
    // The log writes the locale in lower case with a hyphen, so "fr_FR" appears as "fr-fr".
    EXPECT_EQ(harness.logged("Locale set to fr-fr and web view reloaded."), 1);
    EXPECT_EQ(harness.container->alternateLocale(), Locale("fr_FR"));
    EXPECT_NE(shownText(harness).find("tEdit001A"), std::string::npos);

    // The same locale again: no reload.
    auto again = makeViewController(harness.container, recorder, "u", Locale("fr_FR"));
    again->view();
    // Waits on the page's text, which cannot match early: the page still shows "tEdit001A" until
    // the new route has run.
    ASSERT_TRUE(harness.waitUntil([&] { return shownText(harness).find("uEdit001A") != std::string::npos; }));
    EXPECT_EQ(harness.logged("Locale set to fr-fr and web view reloaded."), 1);
    // One load start over both controllers, which confirms on the web view itself what the log
    // count says.
    EXPECT_EQ(std::count_if(loads->events.begin(), loads->events.end(), [](const auto& e) { return e.starts_with("start "); }), 1);
}

TEST(HybridViewControllerWebTest, AGivenLocaleHandlerSwitchesTheLocaleInPlaceOfTheBootManager) {
    auto handled = std::make_shared<std::vector<std::optional<Locale>>>();
    // The handler has to be in the options before the harness exists, yet it needs the harness's
    // bootstrapper. This shared function closes the gap: the handler captures it empty, and it is
    // filled in once the harness is built, before any controller asks for a locale.
    auto reload = std::make_shared<std::function<void(HybridContainer::ErrorCompletion)>>();
    testing::ContainerOptions options;
    // The route waits for done, so the handler must pass it on; here the boot calls it when it
    // finishes.
    options.localeHandler = [handled, reload](const std::optional<Locale>& locale, HybridContainer::ErrorCompletion done) {
        handled->push_back(locale);
        (*reload)(std::move(done));
    };
    ContainerHarness harness(options);
    *reload = [&harness](HybridContainer::ErrorCompletion done) { harness.bootstrapper->boot(std::move(done)); };
    harness.bootUntilReady();
    auto recorder = std::make_shared<PageEventRecorder>();
    auto controller = makeViewController(harness.container, recorder, "t", Locale("de_DE"));
    controller->view();
    ASSERT_TRUE(harness.waitUntil([&] { return recorder->events.size() == 2; }));
    EXPECT_EQ(recorder->events, (Events{"start t", "succeed t"}));
    // Exactly one call, with the controller's locale: the first boot, which uses none, does not go
    // through the handler.
    EXPECT_EQ(*handled, (std::vector<std::optional<Locale>>{Locale("de_DE")}));
    // This line belongs to the boot manager's own switch, so its absence shows that the handler
    // replaced that switch and did not run beside it.
    EXPECT_EQ(harness.logged("Locale set to de-de and web view reloaded."), 0);
    EXPECT_NE(shownText(harness).find("tEdit001A"), std::string::npos);
}

// One controller stays active for all the cases. Each runs a script in the page, and the recorder
// shows which delegate call came out of it, with its arguments unchanged, markup included.
TEST(HybridViewControllerWebTest, PageRequestsReachTheActiveControllersDelegates) {
    ContainerHarness harness;
    harness.bootUntilReady();
    struct Case {
        std::string name;
        std::string script;
        Events events;
    };
    const std::vector<Case> cases{
        {"navigate", R"(fixture.navigate('{"type":"standard__quickAction"}', true))",
         {R"(navigate {"type":"standard__quickAction"} true)"}},
        {"back", "__cumulex.plugins.Navigation.back()", {"back"}},
        {"dismiss", "__cumulex.plugins.Navigation.dismiss()", {"dismiss"}},
        {"toast", R"(fixture.toast({title: "<i>Saved</i>", message: "m", variant: "success", mode: "dismissible",
                     messageData: [{label: "link", url: "https://x.test/"}]}))",
         {"toast <i>Saved</i> success"}},
        {"an undecodable toast", R"(fixture.toast({title: "t", message: "m", variant: "loud", mode: "m"}).catch(() => 0))",
         {}},
    };
    auto recorder = std::make_shared<PageEventRecorder>();
    auto controller = makeViewController(harness.container, recorder, "t");
    controller->view();
    // The controller's own route must have finished, or its start and succeed events could land in
    // the first case's list after the clear.
    ASSERT_TRUE(harness.waitUntil([&] { return recorder->events.size() == 2; }));
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        recorder->events.clear();
        harness.run(testCase.script + "; 0");
        // The undecodable toast, with its variant "loud", must produce no event, so there is none
        // to wait for and a fixed wait serves every case.
        harness.settle();
        EXPECT_EQ(recorder->events, testCase.events);
    }

    // Without an active controller (it went away), requests are dropped with a warning.
    controller.reset();
    // The recorder outlives the controller, so an empty list below means that nothing was
    // delivered, not that nobody was listening.
    recorder->events.clear();
    harness.run("__cumulex.plugins.Navigation.back(); fixture.toast({title: 't', message: 'm', variant: 'info', mode: 'm'}); 0");
    harness.settle();
    EXPECT_TRUE(recorder->events.empty());
    // Each dropped request is logged once under its own name, which also proves that the page
    // really sent both.
    EXPECT_EQ(harness.logged("No hybrid view controller for page request back."), 1);
    EXPECT_EQ(harness.logged("No hybrid view controller for page request showToast."), 1);
}

}  // namespace
}  // namespace corvessa
