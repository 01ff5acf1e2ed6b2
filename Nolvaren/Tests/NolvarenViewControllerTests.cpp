// The hybrid page controller's answers to its page without a web view: toasts, navigation requests,
// back, the "Navigation" transaction, action-bar picks, its route and the pending draft of its record.
#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Nolvaren/Tests/NolvarenPageTestSupport.h"
#include "Nolvaren/Tests/NolvarenTestPlatform.h"

#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "Tessaline/Link.h"

#include <gtest/gtest.h>

namespace nolvaren {
namespace {

namespace ui = platform::ui;
using platform::foundation::JSON;
using testing::pageReference;

// Tests build their controllers as locals, so these are released before the platform member that
// they are wired to. The hybrid member takes nothing from the platform, which lets it be declared
// and built first.
class NolvarenViewControllerTest : public ::testing::Test {
protected:
    // Navigation and the service provider go in after construction, so a test can swap the
    // navigator later with setNavigation. The controller gets the fixture's own registry object,
    // so a test that wants services missing empties that object instead of passing another one.
    // Instrumentation is a constructor argument because the transaction starts during
    // construction.
    std::shared_ptr<NolvarenViewController> makeController(const std::string& json, bool withInstrumentation = true) {
        auto controller = ui::make<NolvarenViewController>(pageReference(json),
                                                           withInstrumentation ? platform.instrumentation : nullptr);
        controller->setNavigation(platform.navigation);
        controller->setServiceProvider(platform.registry);
        return controller;
    }
    // The web page's controller that the delegate operations name; its view never loads.
    std::shared_ptr<corvessa::HybridViewController> hybrid =
        ui::make<corvessa::HybridViewController>(corvessa::PageReferenceRoute{}, nullptr, std::nullopt, std::nullopt);
    testing::NolvarenTestPlatform platform;
};

// One toast and the attributes its page reference must carry. The name is also the suffix of the
// generated test name, so it has to be unique in the suite and made of letters, digits or
// underscores.
struct ToastCase {
    const char* name;
    corvessa::ToastModel toast;
    JSON attributes;
};

class NolvarenToastTest : public NolvarenViewControllerTest, public ::testing::WithParamInterface<ToastCase> {};

// The whole reference is compared, so an extra or missing key fails as well as a wrong value. The
// toast travels through the navigator like any other page reference, which is why the visit list
// is where it shows up.
TEST_P(NolvarenToastTest, BecomesADisplayToastPageReference) {
    auto controller = makeController(testing::kAccountView);
    controller->showToast(GetParam().toast);
    ASSERT_EQ(platform.navigation->pageReferences().size(), 1u);
    EXPECT_EQ(platform.navigation->pageReferences()[0],
              (JSON{{"type", "native__displayToast"}, {"attributes", GetParam().attributes}}));
    EXPECT_EQ(platform.logger->count("Toast from the page: ", tessaline::LogLevel::info), 1u);
}

// In the first case "{0}" appears twice and both places take label A, while "{1}" takes B, giving
// "A saved, see B and A". The first entry has no address, so toastURL comes from the second.
// Without message data the "{0}" stays as written and toastURL is an empty string. In the last
// case quotes, a closing script tag and a trailing backslash must come through unchanged, because
// the title is held as a JSON value and not pasted into script text. The first toast field and the
// mode do not appear in the attributes.
INSTANTIATE_TEST_SUITE_P(
    Toasts, NolvarenToastTest,
    ::testing::Values(
        ToastCase{"placeholders",
                  {"unused", "{0} saved, see {1} and {0}", std::vector<corvessa::ToastMessageData>{{std::nullopt, "A"}, {"https://x/b", "B"}},
                   corvessa::ToastVariant::success, "dismissible"},
                  {{"title", "A saved, see B and A"}, {"toastURL", "https://x/b"}, {"variant", "success"}}},
        ToastCase{"noMessageData",
                  {"unused", "Saved {0}", std::nullopt, corvessa::ToastVariant::info, ""},
                  {{"title", "Saved {0}"}, {"toastURL", ""}, {"variant", "info"}}},
        ToastCase{"markupAndQuotes",
                  {"", R"(Say "hi" </script><script>alert(1)</script>\)", std::nullopt, corvessa::ToastVariant::error, ""},
                  {{"title", R"(Say "hi" </script><script>alert(1)</script>\)"}, {"toastURL", ""}, {"variant", "error"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NolvarenViewControllerTest, ReportsNavigationFromCreationToIdleAfterSuccessOnce) {
    auto controller = makeController(testing::kAccountView);
    // Nothing has been called on the controller but its setters, so the single started transaction
    // belongs to its creation and not to loading the view or routing.
    auto started = platform.instrumentation->started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].name, "Navigation");
    EXPECT_EQ(started[0].schemaType, tessaline::InstrumentationEvent::SchemaType::interaction);
    // The page is optional; the assertion guards the dereference on the following line.
    ASSERT_TRUE(started[0].page);
    EXPECT_EQ(started[0].page->context, "native");
    ASSERT_TRUE(controller->navRootID());

    // Idle before any route stops nothing; after success it stops once.
    controller->webviewOnIdle(1);
    // Settling before looking at the list gives a stop that was queued for later the chance to
    // show up; without it the emptiness check could pass too early.
    platform.settle();
    EXPECT_TRUE(platform.instrumentation->stoppedWithEvent().empty());
    EXPECT_FALSE(controller->routeTo(corvessa::PageReferenceRoute{}, *hybrid, {}));
    controller->routeDidStart(*hybrid, {});
    controller->routeDidSucceed(*hybrid, {});
    // Two idle reports follow the success. The first closes the transaction, and the second finds
    // it closed and must not add another stop.
    controller->webviewOnIdle(2);
    controller->webviewOnIdle(3);
    platform.settle();
    auto stopped = platform.instrumentation->stoppedWithEvent();
    ASSERT_EQ(stopped.size(), 1u);
    // The event paired with the stop is a pointer and may be null, so it is checked before its
    // attributes are read.
    ASSERT_TRUE(stopped[0].second);
    EXPECT_EQ(stopped[0].second->schemaType, tessaline::InstrumentationEvent::SchemaType::pageView);
    const auto& schemaData = stopped[0].second->attributes->at("schemaData");
    EXPECT_EQ(schemaData.at("@type"), "outside.observability.Qv_OfflineApp_Status");
    EXPECT_EQ(schemaData.at("isSuccess"), true);
    // The root id was set while the transaction was open and is cleared by the stop, so its
    // presence tells whether Navigation is still running.
    EXPECT_FALSE(controller->navRootID());
    // The log line is written for all three idle reports, including the two that stop nothing, so
    // it cannot be used as a sign that the transaction ended.
    EXPECT_EQ(platform.logger->count("webviewOnIdle finished!"), 3u);
}

// Failure goes through the same idle step as success: routeDidFail records the outcome, and the
// test looks for the stop after the idle report. The error passed is null, so the controller has
// to cope with a failure that carries no details.
TEST_F(NolvarenViewControllerTest, AFailedRouteStopsNavigationUnsuccessfullyAndReplacesThePageWithNotFound) {
    auto controller = makeController(testing::kAccountView);
    controller->routeDidFail(*hybrid, {}, nullptr);
    controller->webviewOnIdle(1);
    platform.settle();

    // The result is an optional bool. Comparing it with false passes just when a value is present
    // and false; a route with no outcome yet would not match.
    EXPECT_EQ(controller->navigationIsSucess(), false);
    ASSERT_EQ(platform.instrumentation->stoppedWithEvent().size(), 1u);
    auto visits = platform.navigation->visits();
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].pageReference->at("type"), "rvl/404");
    // Replacing instead of pushing means that going back does not return to the page that failed.
    EXPECT_TRUE(visits[0].replace);
    EXPECT_EQ(platform.logger->count("Route failed to navigate!!", tessaline::LogLevel::info), 1u);
}

TEST_F(NolvarenViewControllerTest, WithoutTheSchemaServiceNavigationStaysOpen) {
    // The registry is emptied before the controller is made, so the schema service cannot be found
    // at any point in this test. Success and idle then both arrive, yet the transaction has no
    // event to stop with and keeps its root id.
    platform.registry->removeAll();
    auto controller = makeController(testing::kAccountView);
    controller->routeDidSucceed(*hybrid, {});
    controller->webviewOnIdle(1);
    platform.settle();
    EXPECT_TRUE(platform.instrumentation->stoppedWithEvent().empty());
    EXPECT_TRUE(controller->navRootID());
}

// Five requests go in and two come out: the https page and the object page. The javascript: and
// file: addresses account for the two warnings. Text that is not JSON must be ignored without
// throwing and without a visit.
TEST_F(NolvarenViewControllerTest, SendsThePagesNavigationToTheNavigatorAndDropsWhatNativeNavigationCannotOpen) {
    auto controller = makeController(testing::kAccountView);
    controller->navigate(*hybrid, R"({"type":"standard__webPage","attributes":{"url":"https://other.example.test/a"}})", false);
    // The raw string needs its own delimiter here, because the address ends in a parenthesis
    // followed by a quote, which would close a plain raw string early.
    controller->navigate(*hybrid, R"js({"type":"standard__webPage","attributes":{"url":"javascript:alert(1)"}})js", false);
    // This one asks to replace, so the address check is covered on that path as well as for
    // ordinary navigation.
    controller->navigate(*hybrid, R"({"type":"standard__webPage","attributes":{"url":"file:///etc/passwd"}})", true);
    controller->navigate(*hybrid, R"({"type":"standard__objectPage","attributes":{"objectApiName":"Contact"}})", false);
    controller->navigate(*hybrid, "not json", false);

    auto visits = platform.navigation->visits();
    ASSERT_EQ(visits.size(), 2u);
    // A web page reaches the navigator as a Link destination, whereas the object page below is
    // read through its page reference. The cast gives null for another destination type, hence the
    // check before use.
    auto link = visits[0].destination.as<tessaline::Link>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->url().absoluteString(), "https://other.example.test/a");
    EXPECT_EQ(visits[1].pageReference->at("type"), "standard__objectPage");
    EXPECT_EQ(platform.logger->count("Dropped a web page the page asked for", tessaline::LogLevel::warning), 2u);
}

// The same replace request is made twice, first from a controller on a navigation stack and then
// from one that stands alone. On the stack the controller swaps itself out and leaves the
// navigator untouched; alone it falls back to ordinary navigation and logs a warning.
TEST_F(NolvarenViewControllerTest, ReplacesInsideANavigationStackAndNavigatesOutsideOne) {
    ui::testing::ApplicationScope scope;
    // The driver works on the scope, so it is declared second and destroyed first.
    ui::testing::Driver driver(scope);
    auto root = makeController(R"({"type":"standard__quickAction","attributes":{"actionName":"Home"},"state":{}})");
    auto page = makeController(testing::kAccountView);
    auto stack = ui::make<ui::NavigationController>(root);
    scope.window()->setRootViewController(stack);
    stack->push(page, false);
    driver.settle();
    constexpr const char* kEdit =
        R"({"type":"standard__quickAction","attributes":{"actionName":"Account.edit"},"state":{"recordId":"001A"}})";

    page->navigate(*hybrid, kEdit, true);
    driver.settle();
    // The stack held root and page. A push would give three controllers, so two together with a
    // different top controller proves that the page was exchanged in place.
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    auto replacement = std::dynamic_pointer_cast<NolvarenViewController>(stack->topViewController());
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, page);
    EXPECT_EQ(replacement->destinationPageRef().attributes().at("actionName"), "Account.edit");
    // The replacement is created by the page, not by makeController, so it has to be handed the
    // navigator or its own links would go nowhere.
    EXPECT_EQ(replacement->navigation(), platform.navigation);
    EXPECT_TRUE(platform.navigation->visits().empty());

    // Back pops inside a stack; outside one it asks the navigator.
    replacement->back(*hybrid);
    driver.settle();
    // The pop leaves just the root, which shows that the replaced page was not kept underneath.
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    auto alone = makeController(testing::kAccountView);
    alone->navigate(*hybrid, kEdit, true);
    alone->back(*hybrid);
    // Order matters: the edit page comes from navigate and the "back" reference from the call
    // after it.
    auto references = platform.navigation->pageReferences();
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].at("attributes").at("actionName"), "Account.edit");
    EXPECT_EQ(references[1], (JSON{{"type", "back"}, {"attributes", JSON::object()}, {"state", JSON::object()}}));
    EXPECT_EQ(platform.logger->count("Replacing only supported for PageReferences under navController stack.",
                                     tessaline::LogLevel::warning),
              1u);
}

TEST_F(NolvarenViewControllerTest, WarnsWhenThereIsNoNavigator) {
    auto controller = makeController(testing::kAccountView);
    // The navigator is taken away after construction. The request is valid, so the warning comes
    // from the missing navigator and not from a rejected page.
    controller->setNavigation(nullptr);
    controller->navigate(*hybrid, R"({"type":"standard__objectPage","attributes":{"objectApiName":"Contact"}})", false);
    EXPECT_EQ(platform.logger->count("Received a navigation to {", tessaline::LogLevel::warning), 1u);
}

TEST_F(NolvarenViewControllerTest, APickedActionOpensItsQuickActionForThePagesRecord) {
    auto controller = makeController(testing::kAccountView);
    // No data source is set yet, so this pick must pass without a crash and without a visit; the
    // single reference counted at the end confirms it.
    controller->didSelectAction(0);
    auto source = std::make_shared<NolvarenActionBarDataSource>(
        std::make_shared<testing::FixedQuickActions>(std::vector<std::string>{"Account.view", "Account.LogACall", "Account.Note"}),
        "Account");
    // The source is loaded by hand before it is handed over, so the actions are in place when the
    // picks below arrive.
    source->loadData();
    controller->setActionsDataSource(source);
    controller->didSelectAction(1);
    controller->didSelectAction(2);

    auto references = platform.navigation->pageReferences();
    // Of the picks at 1 and 2, one opens a page, and it is Account.Note. The record id and object
    // name in its state are those of the page that hosts the bar.
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0], (JSON{{"type", "standard__quickAction"},
                                   {"attributes", {{"actionName", "Account.Note"}}},
                                   {"state", {{"recordId", "001A"}, {"objectApiName", "Account"}}}}));
}

// An empty route means the page reference must give no route at all, which differs from a route
// with empty parts.
struct RouteCase {
    const char* json;
    std::optional<JSON> route;
};

class NolvarenPageRouteTest : public NolvarenViewControllerTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(NolvarenPageRouteTest, TakesOnlyTextValues) {
    auto route = makeController(GetParam().json)->pageRefRoute();
    // Comparing presence first makes it valid to dereference both optionals inside the branch
    // below.
    ASSERT_EQ(route.has_value(), GetParam().route.has_value());
    if (route) {
        EXPECT_EQ(JSON(route->pageReference), *GetParam().route);
    }
}

// A reference made of text values passes through unchanged. The numeric recordId 7 in the state is
// left out and the route survives with an empty state object. The last case, with the number 2
// among its attributes and no state, gives no route.
INSTANTIATE_TEST_SUITE_P(
    Routes, NolvarenPageRouteTest,
    ::testing::Values(
        RouteCase{testing::kAccountView,
                  JSON{{"type", "standard__quickAction"},
                       {"attributes", {{"actionName", "Account.view"}}},
                       {"state", {{"recordId", "001A"}, {"objectApiName", "Account"}}}}},
        RouteCase{R"({"type":"standard__quickAction","attributes":{"actionName":"A.view"},"state":{"recordId":7}})",
                  JSON{{"type", "standard__quickAction"}, {"attributes", {{"actionName", "A.view"}}}, {"state", JSON::object()}}},
        RouteCase{R"({"type":"standard__quickAction","attributes":{"actionName":"A.view","count":2}})", std::nullopt}));

TEST_F(NolvarenViewControllerTest, FindsTheFirstQueuedDraftOfItsRecord) {
    auto item = [](std::string id, std::optional<std::string> target) {
        dastrel::DraftQueueItem draft;
        draft.id = std::move(id);
        draft.targetId = std::move(target);
        return draft;
    };
    platform.drafts->setState({.items = {item("d1", "001B"), item("d2", std::nullopt), item("d3", "001A"), item("d4", "001A")}});
    auto controller = makeController(testing::kAccountView);
    // The starting text "not called" separates a callback that never ran from one that ran with no
    // draft. The result is returned straight away and captured by reference, so the callback has
    // to run before pendingItem returns.
    auto find = [&](const std::string& recordId) {
        std::optional<std::string> found = "not called";
        controller->pendingItem(recordId, [&](std::optional<dastrel::DraftQueueItem> draft, auto) {
            found = draft ? std::optional(draft->id) : std::nullopt;
        });
        return found;
    };
    // d1 targets another record and d2 has no target, so d3 is the first match; d4 also matches
    // but comes later in the queue.
    EXPECT_EQ(find("001A"), "d3");
    EXPECT_EQ(find("001C"), std::nullopt);

    platform.drafts->failQueueWith("queue closed");
    // A failing queue looks the same to the caller as no draft; the difference shows in the error
    // log alone.
    EXPECT_EQ(find("001A"), std::nullopt);
    EXPECT_EQ(platform.logger->count("====> NolvarenViewActionController getDraftQueue error = queue closed",
                                     tessaline::LogLevel::error),
              1u);

    // With the services gone the callback must still be run, with nothing, so that a caller
    // waiting for it is not left hanging.
    platform.registry->removeAll();
    EXPECT_EQ(find("001A"), std::nullopt);
}

}  // namespace
}  // namespace nolvaren
