// The hybrid page controller on the plugin's real container with the fixture page: a record's view page
// with its pending-change strip and action bar, routed and answering the page's toasts and links, and
// reporting Navigation at the runtime's idle report; a page the runtime cannot route, replaced by the
// not-found page.
#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Nolvaren/Classes/Presentation/Views/NolvarenStatusView.h"
#include "Nolvaren/Tests/FakeDraftManager.h"
#include "Nolvaren/Tests/NolvarenPageTestSupport.h"
#include "Nolvaren/Tests/RuntimeWebFixture.h"

#include "Corvessa/Container/HybridContainer.h"
#include "Gallowin/Domain/Service/GallowinManaging.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/StackView.h"
#include "Ravensel/Extensions/Palette.h"
#include "Skelmira/O11yChildContextProvider.h"
#include "Skelmira/O11yCustomSchemaService.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "Tessaline/Link.h"
#include "Tessaline/PlatformAPI.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"

namespace nolvaren {
namespace {

namespace ui = platform::ui;
using corvessa::RuntimeState;
using platform::foundation::JSON;

// The real service manager's bootstrapper, with a draft manager the test fills.
class ManagerWithDrafts : public gallowin::GallowinManaging {
public:
    // The real manager is shared, not rebuilt, so the pages work against the same runtime that the
    // fixture boots. The draft manager is the one the fixture holds, which lets a test set the
    // queue from outside.
    ManagerWithDrafts(std::shared_ptr<gallowin::GallowinManager> real, std::shared_ptr<testing::FakeDraftManager> drafts)
        : real_(std::move(real)), drafts_(std::move(drafts)) {}
    // The wrapped manager is used as it was handed in, so a configure call is swallowed here and
    // not passed on.
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    std::shared_ptr<gallowin::VSDKBootstrapper> bootstrapper() const override { return real_->bootstrapper(); }
    void requestPrefetchService(Callback<corvessa::PrefetchService> callback) override {
        real_->requestPrefetchService(std::move(callback));
    }
    void requestDataService(Callback<dastrel::DataServiceProtocol> callback) override {
        real_->requestDataService(std::move(callback));
    }
    void requestDraftQueue(Callback<dastrel::DraftQueue> callback) override { real_->requestDraftQueue(std::move(callback)); }
    // This is the one request not forwarded. It answers within the call, with the fake manager and
    // a null error, so a caller must be ready for its callback to run before the request returns.
    void requestDraftManager(Callback<dastrel::DraftManagerProtocol> callback) override { callback(drafts_, nullptr); }

private:
    std::shared_ptr<gallowin::GallowinManager> real_;
    std::shared_ptr<testing::FakeDraftManager> drafts_;
};

// Answers every child with one context.
class FixedContextProvider : public skelmira::O11yChildContextProvider {
public:
    std::shared_ptr<const outside::observability::InstrumentationContext> context(const std::string& name) override {
        // Names are recorded in call order, so a test can check both which transaction was asked
        // about and that it was asked about once.
        asked.push_back(name);
        return std::make_shared<outside::observability::InstrumentationContext>(
            outside::observability::InstrumentationContext{"trace-1", "activity-1", true});
    }
    std::vector<std::string> asked;
};

// The base fixture supplies the runtime services, the event loop, the navigator and the logger.
// This class adds the registry the controller looks services up in, and leaves the container to
// each test, because the moment it is made decides which start-up path runs.
class NolvarenViewControllerWebTest : public testing::RuntimeWebFixture {
protected:
    NolvarenViewControllerWebTest() {
        // Both entries are needed: pending drafts are found through the manager, and Navigation is
        // stopped with an event from the schema service.
        registry->add({"GallowinManager", 1}, std::make_shared<ManagerWithDrafts>(services, drafts));
        registry->add(skelmira::O11yCustomSchemaService::serviceIdentifier(),
                      std::make_shared<skelmira::O11yCustomSchemaService>(api));
    }
    // The registry is given a service built from the platform API, and that API is itself built
    // from the registry. Emptying it first lets the services go before the members are torn down.
    ~NolvarenViewControllerWebTest() override { registry->removeAll(); }

    // Boots the runtime, then the plugin's container, until the page is ready.
    void bootContainer() {
        // An ASSERT needs a function returning void, and on failure it leaves this helper alone,
        // not the test that called it.
        ASSERT_EQ(bootRuntime(), "none");
        ASSERT_TRUE(eventually([&] { return bootstrapper()->isVWRBootstrapped(); }));
        manager = NolvarenHybridContainerManager::make(bootstrapper(), navigation, nullptr, [](auto, bool) {});
        // Making the manager starts the container's own boot, which is a separate wait from the
        // runtime's. A page shown after this point finds a ready runtime and can route at once.
        ASSERT_TRUE(eventually([&] {
            return manager->hybridContainer()->runtimeController()->state().kind == RuntimeState::Kind::ready;
        }));
    }
    // The manager must exist before this is called, because its container is handed to the page.
    // All setters run before the view is first asked for, since asking for it is what starts
    // loading and routing.
    std::shared_ptr<NolvarenViewController> makePage(const std::string& json) {
        auto page = ui::make<NolvarenViewController>(testing::pageReference(json), instrumentation);
        page->setHybridContainer(manager->hybridContainer());
        page->setNavigation(navigation);
        page->setServiceProvider(registry);
        return page;
    }
    std::string shownText() {
        // If the root element is missing the script yields an empty text, and a failed script or a
        // non-text result gives the same. An empty answer therefore does not tell these cases
        // apart.
        auto value = platform::web::testing::runScript(
            loop, *manager->hybridContainer()->webView(),
            "(document.querySelector('main[vwr-root]') || {textContent: ''}).textContent");
        return value.isSuccess() && value.value().is_string() ? value.value().get<std::string>() : "";
    }
    // Callers end their scripts with the expression 1, so the result is a plain number whatever
    // the fixture call returns. The script itself is printed when it fails.
    void runInPage(const std::string& script) {
        ASSERT_TRUE(platform::web::testing::runScript(loop, *manager->hybridContainer()->webView(), script).isSuccess())
            << script;
    }
    static std::vector<std::string> constraintTexts(ui::View& view) {
        std::vector<std::string> texts;
        for (const auto& constraint : view.constraints()) texts.push_back(constraint->debugDescription());
        return texts;
    }

    std::shared_ptr<testing::FakeDraftManager> drafts = std::make_shared<testing::FakeDraftManager>();
    std::shared_ptr<testsupport::RecordingInstrumentation> instrumentation =
        std::make_shared<testsupport::RecordingInstrumentation>();
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
    // The initialiser uses the instrumentation and the registry, so both have to be declared above
    // this member.
    std::shared_ptr<tessaline::PlatformAPI> api = std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        navigation, nullptr, nullptr, instrumentation, nullptr, logger, registry);
    std::shared_ptr<NolvarenHybridContainerManager> manager;
};

TEST_F(NolvarenViewControllerWebTest, AViewPageShowsItsStripAndBarRoutesAndAnswersItsPage) {
    bootContainer();
    // The draft for another record is queued first, so a strip that simply took the head of the
    // queue would show the wrong one.
    dastrel::DraftQueueItem other, draft;
    other.id = "d1";
    other.targetId = "001B";
    draft.id = "d2";
    draft.targetId = "001A";
    draft.timestamp = 1797586860000;  // 2026-12-18T09:41:00Z
    drafts->setState({.items = {other, draft}});
    auto page = makePage(testing::kAccountView);
    // Unlike a source loaded by hand, this one is passed in unloaded, so the bar fills later and
    // its buttons have to be waited for.
    page->setActionsDataSource(std::make_shared<NolvarenActionBarDataSource>(
        std::make_shared<testing::FixedQuickActions>(std::vector<std::string>{"Account.view", "Account.LogACall", "Account.Note"}),
        "Account"));

    page->view();
    page->viewWillAppear(false);
    // The outcome is empty until the route ends, and an empty optional does not equal true, so the
    // wait continues until then.
    ASSERT_TRUE(eventually([&] { return page->navigationIsSucess() == true; }));
    // The fixture page writes the type, the action name and the record id one after the other:
    // "standard__quickAction", "Account.view", "001A". The text shows that all three parts of the
    // route arrived in the page.
    EXPECT_EQ(shownText(), "standard__quickActionAccount.view001A");
    // The container was booted beforehand, so the page takes the ready path and does not ask for
    // another bootstrap.
    EXPECT_EQ(logger->count("runtime is in ready state!"), 1u);

    // Strip, bar and web page in one vertical stack on the grey background.
    auto stack = std::dynamic_pointer_cast<ui::StackView>(page->view()->subviews().at(0));
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->arrangedSubviews().size(), 3u);
    EXPECT_EQ(stack->arrangedSubviews()[0], page->statusViewWrapper());
    EXPECT_EQ(stack->arrangedSubviews()[1], page->actionBar());
    EXPECT_EQ(stack->arrangedSubviews()[2], page->hybridViewController()->view());
    EXPECT_EQ(stack->customSpacing(*page->actionBar()), 8);
    EXPECT_EQ(page->view()->backgroundColor(), ravensel::UIColorPalette::gray3());
    // The bar is 32 narrower than the stack, while the web view takes the full width. The
    // comparison also fixes the number and order of the constraints.
    EXPECT_EQ(constraintTexts(*stack),
              (std::vector<std::string>{"quorvane1:actionBar.width == superview.width - 32", "View.width == superview.width"}));
    // Three action names go in and two buttons come out.
    ASSERT_TRUE(eventually([&] { return page->actionBar()->getActionViews().size() == 2; }));

    // The record's first queued draft shows in the strip.
    ASSERT_TRUE(eventually([&] { return !page->statusViewWrapper()->isHidden(); }));
    auto text = page->statusView()->messageView()->text().value_or("");
    EXPECT_TRUE(text.starts_with("Last updated ")) << text;
    // The rest of the text depends on how the time is formatted, so it is compared with the
    // controller's own message function and not with a fixed string.
    EXPECT_EQ(text, NolvarenViewController::message(draft));

    // The page's toast and link reach the navigator as data.
    navigation->clear();
    // The label takes the place of "{0}" between the quotes, giving Saved "</script>" as the
    // title. The entry has no address, so toastURL is empty, and the toast's own title "t" is not
    // passed on.
    runInPage(R"(fixture.toast({title: "t", message: "Saved \"{0}\"", messageData: [{label: "</script>"}],)"
              R"( variant: "success", mode: "dismissible"}); 1)");
    runInPage(R"(fixture.navigate(JSON.stringify({type: "standard__webPage", attributes: {url: "https://other.example.test/"}}), false); 1)");
    // Calls from the page cross from the web view to native code later, so both visits are awaited
    // together. Their order follows the order of the two scripts.
    ASSERT_TRUE(eventually([&] { return navigation->visits().size() == 2; }));
    EXPECT_EQ(navigation->pageReferences()[0],
              (JSON{{"type", "native__displayToast"},
                    {"attributes", {{"title", "Saved \"</script>\""}, {"toastURL", ""}, {"variant", "success"}}}}));
    ASSERT_NE(navigation->visits()[1].destination.as<tessaline::Link>(), nullptr);

    // The runtime's idle report reaches the last page that loaded, and stops Navigation once.
    EXPECT_EQ(bootstrapper()->app()->onIdleProvider(), page);
    bootstrapper()->app()->onIdle(1);
    ASSERT_TRUE(eventually([&] { return instrumentation->stoppedWithEvent().size() == 1; }));
    EXPECT_FALSE(page->navRootID());

    // Nothing the page handed out (bar, delegates, idle report) keeps it alive once it is closed.
    std::weak_ptr<NolvarenViewController> closed = page;
    page.reset();
    EXPECT_TRUE(closed.expired());
}

// The runtime has not booted when the plugin starts: the first page boots the container, which gets the
// runtime's page once the runtime boots, and the route carries the page's navigation context.
TEST_F(NolvarenViewControllerWebTest, TheFirstPageBootsTheContainerAndRoutesOnceTheRuntimeIsUp) {
    // The manager is made before bootRuntime, the reverse of bootContainer, so the first page
    // meets a container that is not ready.
    manager = NolvarenHybridContainerManager::make(bootstrapper(), navigation, nullptr, [](auto, bool) {});
    const auto& container = manager->hybridContainer();
    auto contexts = std::make_shared<FixedContextProvider>();
    auto page = makePage(R"({"type":"standard__quickAction","attributes":{"actionName":"Account.edit"},"state":{"recordId":"001A"}})");
    // The provider is set before the view is asked for, because the context is requested while the
    // view loads.
    page->setO11yChildContextProvider(contexts);

    page->view();
    EXPECT_EQ(logger->count("Calling container bootstrap as runtime is not in ready state!", tessaline::LogLevel::info), 1u);
    // Busy shows that the page itself set the boot going; nothing in the test has started the
    // runtime yet.
    EXPECT_EQ(container->runtimeController()->state().kind, RuntimeState::Kind::busy);
    // The context was asked for once, under the id of the Navigation transaction that is still
    // open.
    EXPECT_EQ(contexts->asked, std::vector<std::string>{*page->navRootID()});
    EXPECT_EQ(logger->count("NavigationContext Context = {"), 1u);

    ASSERT_EQ(bootRuntime(), "none");
    // The wait ends on either outcome, so a failed route is reported at once by the next line and
    // does not run into the timeout.
    ASSERT_TRUE(eventually([&] { return page->navigationIsSucess().has_value(); }));
    EXPECT_EQ(page->navigationIsSucess(), true);
    EXPECT_EQ(shownText(), "standard__quickActionAccount.edit001A");
    // The fixture page keeps the options of its last route; turning them into JSON text brings
    // them back as one string that can be parsed here.
    auto options = platform::web::testing::runScript(loop, *container->webView(), "JSON.stringify(VWR.lastRouteOptions)");
    ASSERT_TRUE(options.isSuccess());
    auto context = JSON::parse(options.value().get<std::string>()).at("observabilityContext");
    // The names shift on the way: the first field of the native context, "trace-1", arrives as
    // rootId, and the second, "activity-1", arrives as traceId.
    EXPECT_EQ(context.at("rootId"), "trace-1");
    EXPECT_EQ(context.at("traceId"), "activity-1");
}

TEST_F(NolvarenViewControllerWebTest, APageTheRuntimeCannotRouteFillsTheViewAndIsReplacedByNotFound) {
    bootContainer();
    auto page = makePage(R"({"type":"fixture__missing","attributes":{"actionName":"Account.edit"},"state":{}})");
    page->view();
    // An empty outcome does not equal false, so this waits for a route that really failed, not for
    // one that has yet to finish.
    ASSERT_TRUE(eventually([&] { return page->navigationIsSucess() == false; }));

    EXPECT_EQ(page->actionBar(), nullptr);
    EXPECT_EQ(page->statusViewWrapper(), nullptr);
    // Without strip and bar there is no stack in between: the web view is the direct first child
    // and is laid out by four constraints on the page's own view.
    EXPECT_EQ(page->view()->subviews().at(0), page->hybridViewController()->view());
    EXPECT_EQ(constraintTexts(*page->view()).size(), 4u) << ::testing::PrintToString(constraintTexts(*page->view()));
    // There is no further wait, so the visit to the not-found page and the stop of the transaction
    // must both have happened by the time the failed outcome can be seen.
    ASSERT_EQ(navigation->visits().size(), 1u);
    EXPECT_EQ(navigation->pageReferences()[0].at("type"), "rvl/404");
    EXPECT_TRUE(navigation->visits()[0].replace);
    ASSERT_EQ(instrumentation->stoppedWithEvent().size(), 1u);
    // The event has the same shape as for a successful page; the isSuccess flag is what tells the
    // two apart.
    EXPECT_EQ(instrumentation->stoppedWithEvent()[0].second->attributes->at("schemaData").at("isSuccess"), false);
}

}  // namespace
}  // namespace nolvaren
