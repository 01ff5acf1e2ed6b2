/*
 * Tests the debug and draft control plugins from construction to drawn screen: what their
 * constructors demand, which definitions their providers accept, and how the screens react to
 * taps, typing and scrolling. A test first sets up the queue or the answer table, then makes a
 * model over those doubles, hosts a screen with `show`, and checks both the drawn text and what
 * the doubles recorded. That order matters, because a direct write to the queue state notifies
 * nobody. Expected labels are string keys such as "button-start-queue", not user-facing wording.
 */
#include "Kestrimo/UVM/UVMView.h"
#include "Outside/QuorvaneSDK/QVSDKAuthHelper.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"
#include "Tarvelle/Sources/DebugPlugin/DebugPlugin.h"
#include "Tarvelle/Sources/DebugPlugin/DebugViewProvider.h"
#include "Tarvelle/Sources/DebugPlugin/Model/DebugPluginModel.h"
#include "Tarvelle/Sources/DebugPlugin/Views/CacheTTLView.h"
#include "Tarvelle/Sources/DebugPlugin/Views/ClearCachesView.h"
#include "Tarvelle/Sources/DraftControlPlugin/DraftControlPlugin.h"
#include "Tarvelle/Sources/DraftControlPlugin/DraftControlViewProvider.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftModel.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftQueueItemJson.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/VSDKModel.h"
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftControlView.h"
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftDetailView.h"
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftsListView.h"
#include "Tarvelle/Sources/DraftControlPlugin/Views/RebootstrapView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/RVLRowView.h"
#include "Tarvelle/Tests/DeveloperToolsFixtures.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tarvelle {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using dastrel::DraftQueueState;
using testing::draftItem;

// The draft provider must accept these four and the debug provider must refuse them; the list
// below is the reverse. Together they are the eight definitions the plugins register.
const char* const kDraftDefinitions[] = {"testharness/draftsList", "testharness/draftItemRow",
                                         "testharness/draftControl", "testharness/rebootstrap"};
const char* const kDebugDefinitions[] = {"testharness/cachettl", "testharness/clear_caches", "testharness/netmon",
                                         "testharness/pagerefs"};

kestrimo::UVMView node(const std::string& definition, std::vector<kestrimo::UVMView> children = {}) {
    // No children means regions built from nullopt, not regions with an empty component list. The
    // drafts list test relies on this form for a list without a row template.
    if (children.empty()) return kestrimo::UVMView(definition, std::nullopt, {}, kestrimo::UVMRegions(std::nullopt));
    return kestrimo::UVMView(definition, std::nullopt, {},
                             kestrimo::UVMRegions(kestrimo::UVMComponents(std::nullopt, std::move(children))));
}

// The child is the template the list draws its rows through. Leaving it out gives the placeholder
// instead of rows.
kestrimo::UVMView draftsListNode() { return node("testharness/draftsList", {node("testharness/draftItemRow")}); }

// The screens of one test, hosted and driven on a manual clock, with the services behind them.
class DeveloperToolsScreensTest : public ::testing::Test {
protected:
    // The logger is shared by the whole process, so messages from an earlier test would otherwise
    // turn up in `logsOf`.
    void SetUp() override { AppLogger::logger()->clear(); }
    void TearDown() override {
        // The driver was built on the host, so it goes first.
        driver.reset();
        host.reset();
    }

    // May be called again within a test to put up another screen. It renders and settles before
    // returning, so assertions and taps can follow at once.
    void show(d::Element screen, d::Environment environment = {}) {
        host = std::make_unique<d::Host>(std::move(screen), std::move(environment));
        driver = std::make_unique<d::Driver>(*host, scope.clock());
        host->render();
        driver->settle();
    }
    std::string text() const { return driver->text(driver->root()); }
    // Makes a new model over the same services on each call. Draining the main queue lets work
    // that was posted there during creation run before a screen is built on the model.
    std::shared_ptr<DraftModel> model() {
        auto made = DraftModel::make(services.api());
        platform::dispatch::MainQueue::drain();
        return made;
    }

    // The scope and the services are declared before the host and driver, so they are destroyed
    // after them and outlive the screens that use them.
    ui::testing::ApplicationScope scope;
    testing::DeveloperToolsServices services;
    std::unique_ptr<d::Host> host;
    std::unique_ptr<d::Driver> driver;
};

// ---- Plugins and providers ----

TEST_F(DeveloperToolsScreensTest, PluginCreationChecksTheServiceManagerThenEachCapability) {
    using testing::Capabilities;
    // `manager` decides whether the service manager is registered. An empty `error` means that
    // both plugins must be constructed without throwing.
    struct Case {
        std::string name;
        bool manager;
        Capabilities capabilities;
        std::optional<std::string> error;
    };
    // The first row also fixes the order of the checks: it lacks all four capabilities, yet the
    // error is about Gallowin and not about a missing API. Its manager is registered but out of
    // reach, so it fails like the second row. The next three rows each take away one capability.
    const Case cases[] = {
        {"no registry", true, {false, false, false, false}, "Gallowin not acquired."},
        {"no manager", false, {true, true, true, true}, "Gallowin not acquired."},
        {"no navigation", true, {false, true, true, true}, "Missing required API"},
        {"no network", true, {true, false, true, true}, "Missing required API"},
        {"no cache", true, {true, true, false, true}, "Missing required API"},
        {"everything", true, {true, true, true, true}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        // New services for each case, because a manager registered for one row would stay in the
        // registry and be found by the "no manager" row.
        testing::DeveloperToolsServices fresh;
        const auto api = fresh.api(testCase.manager, testCase.capabilities);
        try {
            DebugPlugin debug(api);
            DraftControlPlugin draftControl(api);
            // Reached when both constructors succeed, so a row that expects an error fails here if
            // none is thrown.
            EXPECT_FALSE(testCase.error) << testCase.name;
        } catch (const DebugPlugin::Errors& error) {
            EXPECT_EQ(error.description(), testCase.error) << testCase.name;
            // The debug plugin threw first, so the draft control plugin was not tried above and
            // has to be checked separately.
            EXPECT_THROW(DraftControlPlugin{api}, DraftControlPlugin::Errors) << testCase.name;
        }
    }
}

TEST_F(DeveloperToolsScreensTest, AServiceManagerOfAnotherKindIsNoServiceManager) {
    // Registered under the manager's own identifier, while `api(false, ...)` keeps the real
    // manager out. Finding something under the identifier is not enough; it must also have the
    // right type.
    services.registry->add(tessaline::ServiceIdentifier("GallowinManager", 1), std::make_shared<ravensel::ViewProviderService>());
    EXPECT_THROW(DebugPlugin{services.api(false, testing::kAllCapabilities)}, DebugPlugin::Errors);
}

TEST_F(DeveloperToolsScreensTest, PluginsRegisterProvidersForExactlyTheirEightDefinitions) {
    const auto views = std::make_shared<ravensel::ViewProviderService>();
    // Added before the plugins are constructed, because that is when they register their
    // providers.
    services.registry->add(ravensel::ViewProviderService::serviceIdentifier(), views);
    const auto api = services.api(true, testing::kAllCapabilities);
    DebugPlugin debug(api);
    DraftControlPlugin draftControl(api);
    EXPECT_EQ(DebugPlugin::name(), "DebugPlugin");
    EXPECT_EQ(std::string(DraftControlPlugin::type), "native__draftcontrol");

    // Providers made on their own show which of the two accepts a definition. The shared registry
    // can tell no more than that some provider does.
    const DebugViewProvider debugProvider;
    const DraftControlViewProvider draftProvider;
    for (const auto* definition : kDraftDefinitions) {
        EXPECT_TRUE(draftProvider.canHandle(definition)) << definition;
        EXPECT_FALSE(debugProvider.canHandle(definition)) << definition;
        EXPECT_TRUE(views->canHandle(definition)) << definition;
    }
    for (const auto* definition : kDebugDefinitions) {
        EXPECT_TRUE(debugProvider.canHandle(definition)) << definition;
        EXPECT_FALSE(draftProvider.canHandle(definition)) << definition;
        EXPECT_TRUE(views->canHandle(definition)) << definition;
    }
    // Near misses in letter case, a trailing space, a bare prefix and a trailing newline. Matching
    // has to be exact, with no trimming or case folding.
    for (const auto* near : {"testharness/DraftsList", "testharness/draftsList ", "Testharness/netmon", "testharness/",
                             "testharness/netmon\n"}) {
        EXPECT_FALSE(draftProvider.canHandle(near) || debugProvider.canHandle(near)) << near;
    }
}

TEST_F(DeveloperToolsScreensTest, WithoutAViewProviderRegistryThePluginsExistWithoutScreens) {
    // No view provider service is registered here. The plugins must treat that as having nowhere
    // to put their screens, not as an error.
    const auto api = services.api(true, testing::kAllCapabilities);
    EXPECT_NO_THROW(DebugPlugin{api});
    EXPECT_NO_THROW(DraftControlPlugin{api});
}

TEST_F(DeveloperToolsScreensTest, ProvidersGiveEmptyViewsWithoutPlatformAPIOrRecord) {
    const DebugViewProvider debugProvider;
    const DraftControlViewProvider draftProvider;
    EXPECT_TRUE(debugProvider.getView(node("testharness/netmon"), ravensel::ComponentContext()).isEmpty());
    EXPECT_TRUE(draftProvider.getView(node("testharness/draftControl"), ravensel::ComponentContext()).isEmpty());
    // One message from each provider, under its own log type, shows that the missing platform API
    // is reported once per request.
    EXPECT_EQ(testing::logsOf(DraftControlViewProvider::kLogType),
              (std::vector<std::string>{"Could not obtain platformAPI."}));
    EXPECT_EQ(testing::logsOf(DebugViewProvider::kLogType), (std::vector<std::string>{"Could not obtain platformAPI."}));

    // This context has the platform API but no record. A row cannot be drawn without a draft,
    // while the control screen needs none.
    const ravensel::ComponentContext withAPI(std::nullopt, nullptr, services.api());
    EXPECT_TRUE(draftProvider.getView(node("testharness/draftItemRow"), withAPI).isEmpty());
    EXPECT_TRUE(draftProvider.getView(node("testharness/unknown"), withAPI).isEmpty());
    EXPECT_FALSE(draftProvider.getView(node("testharness/draftControl"), withAPI).isEmpty());
    const ravensel::ComponentContext withRecord(DraftsListView::rowRecord(draftItem("d1")), nullptr, services.api());
    EXPECT_FALSE(draftProvider.getView(node("testharness/draftItemRow"), withRecord).isEmpty());
}

TEST_F(DeveloperToolsScreensTest, EachDraftControlRenderingMakesAModelThatSubscribesOnItsOwn) {
    const DraftControlViewProvider provider;
    // Both views come from the same provider and context, so two listeners mean that the model is
    // not shared between renderings. The count starts at zero because this test does not call
    // `model()`.
    const ravensel::ComponentContext context(std::nullopt, nullptr, services.api());
    show(d::vstack(d::StackSpec{}, provider.getView(node("testharness/draftControl"), context),
                   provider.getView(node("testharness/draftControl"), context)));
    EXPECT_EQ(services.draftManager->listeners.size(), 2u);
}

// ---- Queue controls ----

TEST_F(DeveloperToolsScreensTest, TheQueueButtonPausesOnlyAStartedQueue) {
    // The started state must stay last: the taps after the loop work on the screen that the final
    // pass leaves hosted.
    const std::pair<DraftQueueState, std::string> cases[] = {{DraftQueueState::waiting, "button-start-queue"},
                                                              {DraftQueueState::stopped, "button-start-queue"},
                                                              {DraftQueueState::error, "button-start-queue"},
                                                              {DraftQueueState::started, "button-pause-queue"}};
    for (const auto& [state, button] : cases) {
        services.draftManager->state.queueState = state;
        const auto draftModel = model();
        show(d::component<DraftControlView>(node("testharness/draftControl"), draftModel));
        EXPECT_NO_THROW(driver->findText(button)) << dastrel::toRawValue(state);
    }
    // Pausing makes the double report the stopped state to its listeners, and the button has to
    // follow that report without a new model or screen.
    driver->tap(driver->findText("button-pause-queue"));
    driver->settle();
    EXPECT_NO_THROW(driver->findText("button-start-queue"));
    driver->tap(driver->findText("button-start-queue"));
    driver->settle();
    EXPECT_NO_THROW(driver->findText("button-pause-queue"));
}

TEST_F(DeveloperToolsScreensTest, DeleteAllIsDisabledWhenEmptyAndAsksBeforeClearing) {
    const auto empty = model();
    show(d::component<DraftControlView>(node("testharness/draftControl"), empty));
    EXPECT_FALSE(driver->isEnabled(driver->find("delete-all-button")));
    EXPECT_EQ(driver->text(driver->find("num-draft-items")), "num-draft-items");

    // Writing the items directly tells no listener, so a second model and screen are needed to see
    // the two drafts.
    services.draftManager->state.items = {draftItem("d1"), draftItem("d2")};
    const auto full = model();
    show(d::component<DraftControlView>(node("testharness/draftControl"), full));
    ASSERT_TRUE(driver->isEnabled(driver->find("delete-all-button")));
    driver->tap(driver->find("delete-all-button"));
    // An assertion that stops the test, because the next line indexes the list and would read past
    // its end if no dialog were up.
    ASSERT_EQ(driver->presented().size(), 1u);
    // Cancelling must leave the queue alone: not a single removal may have been attempted.
    driver->choose(driver->presented()[0], "button-cancel");
    EXPECT_TRUE(services.draftManager->removed.empty());

    driver->tap(driver->find("delete-all-button"));
    driver->choose(driver->presented()[0], "delete-all-button-ok");
    driver->settle();
    // Clearing removes the drafts one by one in queue order, so d1 comes before d2.
    EXPECT_EQ(services.draftManager->removed, (std::vector<std::string>{"d1", "d2"}));
    EXPECT_TRUE(driver->presented().empty());
    // With the queue empty again the button goes back to its disabled state, on the same screen
    // and model.
    EXPECT_FALSE(driver->isEnabled(driver->find("delete-all-button")));
}

// ---- Drafts list ----

TEST_F(DeveloperToolsScreensTest, TheListShowsAPlaceholderWithoutRowTemplateAndTheEmptyStateWithoutDrafts) {
    // There is a draft to show, but the node has no row template, so the stencil must appear and
    // no rows may be drawn.
    services.draftManager->state.items = {draftItem("d1")};
    show(d::component<DraftsListView>(node("testharness/draftsList"), services.api(), model()));
    EXPECT_EQ(driver->findComponents<ravensel::QuorvaneListStencil>().size(), 1u);
    EXPECT_TRUE(driver->findComponents<RVLRowView>().empty());

    services.draftManager->state.items.clear();
    // Now the template is present and the queue is empty, which gives the empty state and not the
    // placeholder.
    show(d::component<DraftsListView>(draftsListNode(), services.api(), model()));
    EXPECT_NO_THROW(driver->findText("empty-drafts-text-title"));
    EXPECT_EQ(driver->navigationTitle(), "tab-name-drafts");
}

TEST_F(DeveloperToolsScreensTest, TheListDrawsOneRowPerDraftThroughItsTemplateWithSeparatorsBetween) {
    const auto views = std::make_shared<ravensel::ViewProviderService>();
    services.registry->add(ravensel::ViewProviderService::serviceIdentifier(), views);
    // The list finds its rows through this registry by the template's definition. No plugin is
    // constructed here, so the provider has to be registered by hand.
    views->registerProvider(std::make_shared<DraftControlViewProvider>());
    // One draft needs no separator and three need two. The three-row screen is still hosted after
    // the loop, and the row checks below depend on it.
    for (const std::size_t count : {1u, 3u}) {
        services.draftManager->state.items.clear();
        for (std::size_t index = 0; index < count; ++index) {
            // The row at index 1 has no api name and the row at index 2 is a delete, so the three
            // rows cover the fallback type and both operation labels.
            services.draftManager->state.items.push_back(
                draftItem("d" + std::to_string(index), "001", index == 1 ? std::nullopt : std::optional<std::string>("Account"),
                          index == 2 ? dastrel::DraftActionOperationType::delete_ : dastrel::DraftActionOperationType::update));
        }
        const auto listModel = model();
        // Counted after `model()`, which may subscribe itself. If the count grew while the rows
        // were drawn, each row would be making a model of its own.
        const auto listeners = services.draftManager->listeners.size();
        show(d::component<DraftsListView>(draftsListNode(), services.api(), listModel));
        EXPECT_EQ(driver->findComponents<RVLRowView>().size(), count);
        EXPECT_EQ(services.draftManager->listeners.size(), listeners) << "rows read no queue of their own";
        const auto separators = driver->findAll(d::ElementKind::shape);
        EXPECT_EQ(separators.size(), count - 1);
    }
    EXPECT_EQ(driver->text(driver->find("row_d0")), "draft-status-update Account");
    // A draft without an api name shows "unknown-draft-type" after its operation.
    EXPECT_EQ(driver->text(driver->find("row_d1")), "draft-status-update unknown-draft-type");
    EXPECT_EQ(driver->text(driver->find("row_d2")), "draft-status-delete Account");

    // Tapping the row must open a detail screen through the list's own navigation.
    driver->tap(driver->find("row_d1"));
    EXPECT_EQ(driver->findComponents<DraftDetailView>().size(), 1u);
}

// A long queue on a phone's screen: the list builds the rows its window shows (each row 58 points and its
// separator), and scrolling to the end shows the last draft.
TEST_F(DeveloperToolsScreensTest, AQueueOfAThousandDraftsBuildsOnlyTheRowsItsWindowShows) {
    const auto views = std::make_shared<ravensel::ViewProviderService>();
    services.registry->add(ravensel::ViewProviderService::serviceIdentifier(), views);
    views->registerProvider(std::make_shared<DraftControlViewProvider>());
    for (int index = 0; index < 1000; ++index) services.draftManager->state.items.push_back(draftItem("d" + std::to_string(index)));
    d::Environment phone;
    // The viewport is what limits the number of rows built, so it has to be set before the screen
    // is hosted.
    phone.viewport = ui::Size{390, 844};
    show(d::component<DraftsListView>(draftsListNode(), services.api(), model()), phone);
    // Thirty rows of 58 points come to 1740, about twice the 844 points of the viewport, so the
    // list builds some rows beyond the visible ones but far fewer than a thousand.
    EXPECT_EQ(driver->findComponents<RVLRowView>().size(), 30u);
    EXPECT_EQ(driver->text(driver->findComponents<RVLRowView>().front()), "draft-status-update Account");
    // Far more than the content needs, as a thousand rows of 58 points come to 58,000 plus
    // separators. The scroll is expected to stop at the end.
    driver->scroll(driver->findAll(d::ElementKind::scrollView).front(), 1e7);
    EXPECT_NO_THROW(driver->find("row_d999"));
    // The first row must be gone, which shows that rows are dropped as the window moves and do not
    // pile up.
    EXPECT_TRUE(driver->findAll("row_d0").empty());
}

// ---- Draft detail ----

class DraftDetailTest : public DeveloperToolsScreensTest {
protected:
    // The list's root with a link to the detail, so that closing the detail pops back to the root.
    void open(const dastrel::DraftQueueItem& draft) {
        // Kept in a member because the link's closure captures `this` and reads the model when the
        // link is followed. The draft is captured by value and need not be in the queue.
        draftModel = model();
        show(d::navigationStack(d::navigationLink(d::text("open"), [this, draft] {
            return d::component<DraftDetailView>(draft, draftModel);
        })));
        driver->tap(driver->findText("open"));
        driver->settle();
    }
    bool detailShown() const { return !driver->findComponents<DraftDetailView>().empty(); }
    void chooseFromMenu(const std::string& identifier) {
        driver->tapToolbarItem(identifier);
        driver->settle();
    }

    std::shared_ptr<DraftModel> draftModel;
};

TEST_F(DraftDetailTest, TheHeaderShowsTargetOperationTypeAndTheErrorInRed) {
    // Neither target nor api name is set, so the header must fall back to its "no target" and "no
    // type" texts.
    auto failed = draftItem("d1", std::nullopt, std::nullopt, dastrel::DraftActionOperationType::delete_);
    failed.error = dastrel::DraftQueueItemError{400, {}, false, "Bad Request", "[{\"message\":\"bad\"}]"};
    open(failed);
    const auto shown = text();
    // Searching for one unbroken string checks the order as well as the content: target,
    // operation, type, then the error body as it was received.
    EXPECT_NE(shown.find("draft-item-no-target-id draft-status-delete draft-item-no-type [{\"message\":\"bad\"}]"),
              std::string::npos)
        << shown;
    EXPECT_EQ(driver->style(driver->findText("draft-item-error-label")).foreground,
              ui::Color::system(ui::SystemColor::red));
    EXPECT_EQ(driver->style(driver->findText("[{\"message\":\"bad\"}]")).foreground, ui::Color::system(ui::SystemColor::red));

    // Without a body the error label stays, but the type is followed directly by the raw section.
    // Neither "Bad Request" nor the status takes the place of the body.
    failed.error->bodyString.reset();
    open(failed);
    EXPECT_NO_THROW(driver->findText("draft-item-error-label"));
    EXPECT_NE(text().find("draft-item-no-type draft-details-section-raw"), std::string::npos) << text();
}

TEST_F(DraftDetailTest, CopyPutsBothSectionsIndentedAndTheOverlayHidesTwoSecondsAfterTheFirstCopy) {
    const auto draft = draftItem("d1");
    // The answer must be in the table before the screen opens, because the data service replies at
    // once and would otherwise fail the request.
    services.dataService->answers.emplace("getRecord", dastrel::AdapterResult::success(platform::foundation::JSON{{"Id", "001A"}}));
    open(draft);
    const auto record = platform::foundation::JSON{{"Id", "001A"}}.dump(2);
    EXPECT_EQ(driver->text(driver->find("draft-record-data")), record);

    chooseFromMenu("draft-details-copy");
    // The heading and the first line of each section start with four spaces; the later lines of
    // the JSON keep the indentation they were dumped with. A blank line parts the sections, and
    // nothing follows the record.
    EXPECT_EQ(scope.app().pasteboard().string(), "    draft-details-section-raw\n    " + asJson(draft) +
                                                     "\n\n    draft-details-section-record-data\n    " + record);
    EXPECT_TRUE(driver->findIfAny("draft-copied-confirmation"));
    // The first copy is at 0 s, the second at 1.5 s, and the check falls at 2.0 s. The overlay
    // must be gone by then, so the second copy may not restart the wait; a restart would keep it
    // up until 3.5 s.
    driver->advance(std::chrono::duration<double>(1.5));
    chooseFromMenu("draft-details-copy");
    driver->advance(std::chrono::duration<double>(0.5));
    driver->settle();
    EXPECT_FALSE(driver->findIfAny("draft-copied-confirmation"));
}

TEST_F(DraftDetailTest, CopyWithoutRecordDetailsEndsWithTheEmptyResultsText) {
    // This draft has no target and the table holds no answers, so the record section has nothing
    // to show.
    open(draftItem("d1", std::nullopt));
    chooseFromMenu("draft-details-copy");
    // The pasteboard may hold no string. Falling back to an empty one makes the check below fail
    // with a message instead of using an empty optional.
    const auto copied = scope.app().pasteboard().string().value_or("");
    EXPECT_TRUE(copied.ends_with("\n    empty-json-results")) << copied;
    // On screen a stencil stands where the record would be, while the copied text carries a
    // message instead.
    EXPECT_EQ(driver->findComponents<ravensel::QuorvaneListStencil>().size(), 1u);
}

TEST_F(DraftDetailTest, DeleteClosesTheScreenOnlyAfterASuccessfulRemoval) {
    // The queue really holds d1, so the last attempt below removes an existing draft.
    services.draftManager->state.items = {draftItem("d1")};
    open(draftItem("d1"));

    chooseFromMenu("button-delete-draft");
    // `at(0)` throws if no dialog is up, so a missing confirmation fails the test at this point.
    driver->choose(driver->presented().at(0), "button-cancel");
    driver->settle();
    EXPECT_TRUE(services.draftManager->removed.empty());
    EXPECT_TRUE(detailShown());

    services.draftManager->removeError = std::make_shared<platform::foundation::GenericError>("rejected");
    chooseFromMenu("button-delete-draft");
    driver->choose(driver->presented().at(0), "button-delete-draft");
    driver->settle();
    // A rejected removal keeps the screen open, so the draft stays in view, and the reason goes to
    // the log.
    EXPECT_TRUE(detailShown());
    EXPECT_EQ(testing::logsOf(DraftDetailView::kLogType), (std::vector<std::string>{"Could not remove draft item: rejected"}));

    // A null error lets removals succeed again. The same screen is used for the retry, so the
    // earlier failure must not block it.
    services.draftManager->removeError = nullptr;
    chooseFromMenu("button-delete-draft");
    driver->choose(driver->presented().at(0), "button-delete-draft");
    driver->settle();
    EXPECT_FALSE(detailShown());
    // The link belongs to the root screen. Finding it shows that the detail was popped and the
    // root is still there.
    EXPECT_NO_THROW(driver->findText("open")) << "closed once, back on the list";
    // Two entries for three dialogs: the cancelled one attempted nothing, while the rejected and
    // the successful one each recorded d1.
    EXPECT_EQ(services.draftManager->removed, (std::vector<std::string>{"d1", "d1"}));
}

// ---- Cache screens ----

TEST(CacheTTLInputTest, FieldsKeepAtMostFourDigits) {
    // Characters that are not ASCII digits are dropped, including the minus sign and the
    // Arabic-Indic digit in the last case. Longer input keeps its first four digits, and leading
    // zeros stay as typed.
    const std::pair<std::string, std::string> cases[] = {
        {"12a3", "123"}, {"12345", "1234"}, {"98765", "9876"}, {"-15", "15"}, {"0007", "0007"}, {"", ""}, {"٣4", "4"}};
    for (const auto& [typed, kept] : cases) EXPECT_EQ(CacheTTLView::sanitized(typed), kept) << typed;
    // The zeros that stay in the field do not affect the value. An empty field gives no value at
    // all rather than zero, so it can be told apart from a typed 0.
    EXPECT_EQ(CacheTTLView::seconds("0007"), 7);
    EXPECT_EQ(CacheTTLView::seconds(""), std::nullopt);
}

TEST_F(DeveloperToolsScreensTest, TheCacheLifetimeScreenSendsMillisecondsOfWhatWasTyped) {
    show(d::component<CacheTTLView>(node("testharness/cachettl"), DebugPluginModel::make(services.api())));
    const auto metadata = driver->find("ttl-metadata");
    EXPECT_EQ(driver->text(metadata), "");
    // With both fields empty the button sends nothing, not a lifetime of zero.
    driver->tap(driver->findText("update-ttl"));
    EXPECT_TRUE(services.dataService->ttlCalls.empty());

    // The first input leaves 123. Adding 45 makes 12345, which is cut to 1234, and 1234 seconds
    // are sent as 1234000 milliseconds. The record field is still empty, so one call is made.
    driver->type(metadata, "12a3");
    driver->type(metadata, "45");
    driver->tap(driver->findText("update-ttl"));
    EXPECT_EQ(services.dataService->ttlCalls, (std::vector<std::string>{"metadata 1234000"}));

    // Cleared so that the next check sees the calls of the second press alone.
    services.dataService->ttlCalls.clear();
    driver->replaceText(metadata, "0007");
    driver->replaceText(driver->find("ttl-recorddata"), "-15");
    driver->tap(driver->findText("update-ttl"));
    // 0007 is read as 7 seconds and -15 as 15, giving 7000 and 15000. The metadata lifetime is
    // sent before the record one.
    EXPECT_EQ(services.dataService->ttlCalls, (std::vector<std::string>{"metadata 7000", "record 15000"}));
}

TEST_F(DeveloperToolsScreensTest, EachClearCachesPressStartsOneReset) {
    // Atomic because the reset may be counted on another thread while the test polls the value.
    std::atomic<int> resets = 0;
    show(d::component<ClearCachesView>(node("testharness/clear_caches"),
                                       DebugPluginModel::make(services.api(), [&] { ++resets; })));
    // The second press does not wait for the first reset to finish. Both must count, so presses
    // may not be merged, and no dialog may ask for confirmation.
    driver->tap(driver->findText("clear-caches"));
    driver->tap(driver->findText("clear-caches"));
    EXPECT_TRUE(driver->presented().empty());
    // Waits for at most 2000 sleeps of a millisecond, about two seconds or a little more, and
    // stops as soon as both resets are in. A reset that fails to arrive shows up in the count
    // below, not as a hang.
    for (int spin = 0; spin < 2000 && resets < 2; ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(resets, 2);
}

// ---- Rebootstrap ----

TEST_F(DeveloperToolsScreensTest, RebootstrapWithoutServiceManagerOnlyAsksForTheRebuild) {
    int posts = 0;
    const auto token = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        outside::quorvanesdk::kQVNotificationUserDidSwitch, [&](const auto&) { ++posts; });
    // `api(false)` leaves the manager out. The model reports this in the log before any button is
    // pressed.
    show(d::component<RebootstrapView>(std::make_shared<VSDKModel>(services.api(false))));
    EXPECT_EQ(testing::logsOf(VSDKModel::kLogType), (std::vector<std::string>{"Gallowin is not available"}));
    driver->tap(driver->findText("button-rebootstrap"));
    // The rebuild is requested by posting a notification, and that must happen exactly once even
    // though there is no manager to work with.
    EXPECT_EQ(posts, 1);
    // The notification center outlives this test and the observer refers to a local counter, so
    // the observer has to be removed before the function returns.
    platform::foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace
}  // namespace tarvelle
